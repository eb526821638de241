#include "app/QtModals.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QShowEvent>
#include <QSpacerItem>
#include <QStringList>
#include <QStyle>
#include <QTimer>

#include "app/Activation.h"
#include "app/DroppedFiles.h"
#include "app/Placement.h"

namespace korimba {

namespace {

// Beside the title, a window manager's title bar holds the icon and up to
// three buttons: room for five title-bar heights, with their spacing.
constexpr int kTitleBarButtons = 5;

/// A message box as wide as its title needs, placed clear of the given
/// windows, that takes the keyboard when it opens.
class MessageBox final : public QMessageBox {
public:
    MessageBox(const MessageRequest& request, QWidget* parent)
        : QMessageBox(request.critical ? QMessageBox::Critical : QMessageBox::NoIcon,
                      QString::fromStdString(request.title), QString::fromStdString(request.text), QMessageBox::Ok,
                      parent),
          keep_clear_(request.keep_clear) {
        setObjectName(QStringLiteral("MessageBox"));
        setWindowModality(Qt::ApplicationModal);
        // The main window and its dialogs stay on top of others; a box that did
        // not could open hidden behind them.
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        // QMessageBox sizes itself to its text and leaves the title a fixed
        // margin, less than a title bar's buttons take; a spacer across the
        // bottom row makes its layout ask for the width the title needs.
        if (auto* grid = qobject_cast<QGridLayout*>(layout()))
            grid->addItem(new QSpacerItem(title_width(), 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(),
                          0, 1, grid->columnCount());
    }

    /// The width the title bar needs to show the whole title.
    int title_width() const {
        QFont title_font = QApplication::font("QMdiSubWindowTitleBar");
        title_font.setBold(true);  // title bars mostly draw it bold
        const QMargins frame = frame_margins(this, parentWidget());
        const int bar = qMax(frame.top(), style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
        return QFontMetrics(title_font).horizontalAdvance(windowTitle()) + kTitleBarButtons * bar;
    }

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);  // sizes the box
        if (event->spontaneous()) return;
        place_clear_of(this, frame_margins(this, parentWidget()), keep_clear_, parentWidget());
        // Also when the output followed a drop from another program.
        QTimer::singleShot(0, this, [this] { activate_or_alert(this); });
    }

private:
    QList<QRect> keep_clear_;
};

}  // namespace

void QtModals::message(QWidget* parent, const MessageRequest& request) {
    MessageBox box(request, parent);
    if (request.on_drop) forward_drops(&box, request.drop_context, request.on_drop);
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
