#include "app/QtModals.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace korimba {

void QtModals::message(QWidget* parent, const MessageRequest& request) {
    QMessageBox box(request.critical ? QMessageBox::Critical : QMessageBox::NoIcon,
                    QString::fromStdString(request.title), QString::fromStdString(request.text),
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setWindowModality(Qt::ApplicationModal);
    // The main window and its dialogs stay on top of others; a box that did
    // not could open hidden behind them.
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.exec();
}

std::optional<std::string> QtModals::save_file_name(QWidget* parent, const SaveFileRequest& request) {
    QFileDialog dialog(parent, QString::fromStdString(request.title));
    dialog.setObjectName(QStringLiteral("SaveFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);  // a save dialog: the file need not exist yet
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwrite_prompt);
    dialog.setOption(QFileDialog::ReadOnly, false);
    QStringList filters;
    for (const auto& [description, pattern] : request.filters) {
        // The description already names the pattern; Qt reads the pattern
        // from the last parentheses, so it is given again only when missing.
        const QString text = QString::fromStdString(description);
        filters << (text.contains(QLatin1Char('('))
                        ? text
                        : text + QStringLiteral(" (") + QString::fromStdString(pattern) + QLatin1Char(')'));
    }
    dialog.setNameFilters(filters);
    if (!filters.isEmpty()) dialog.selectNameFilter(filters.front());
    if (!request.initial_name.empty()) {
        // An earlier choice: open in its folder with its name.
        dialog.selectFile(QFile::decodeName(QByteArray::fromStdString(request.initial_name)));
    } else {
        dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(request.initial_folder)));
    }
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
    return QFile::encodeName(chosen.front()).toStdString();
}

}  // namespace korimba
