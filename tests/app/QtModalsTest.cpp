// The modal windows as a user meets them: the message box and the save-file
// dialog that QtModals opens, answered here from a timer while they wait.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/QtModals.h"

using namespace korimba;

namespace {

/// Runs `answer` on the modal window once it is open; a window that a failed
/// check left open is closed, so that the test ends.
void when_open(std::function<void(QWidget*)> answer) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            answer(modal);
            if (auto* dialog = qobject_cast<QDialog*>(modal); dialog != nullptr && dialog->isVisible())
                dialog->reject();
        }
    });
    timer->start();
}

SaveFileRequest request_in(const QString& folder, const std::string& initial_name = {}) {
    SaveFileRequest request;
    request.initial_folder = QFile::encodeName(folder + QLatin1Char('/')).toStdString();
    request.initial_name = initial_name;
    return request;
}

}  // namespace

class QtModalsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void message_box_data();
    void message_box();
    void save_dialog_offers_a_new_file();
    void save_dialog_opens_at_the_last_choice();
    void save_dialog_cancelled();
};

void QtModalsTest::message_box_data() {
    QTest::addColumn<bool>("critical");
    QTest::newRow("completion") << false;
    QTest::newRow("in use") << true;
}

void QtModalsTest::message_box() {
    QFETCH(bool, critical);
    QtModals modals;
    bool seen = false;
    when_open([&seen, critical](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box != nullptr);
        QCOMPARE(box->text(), QStringLiteral("そのファイルは使用中です。"));
        QCOMPARE(box->windowTitle(), QStringLiteral("警告"));
        QCOMPARE(box->icon(), critical ? QMessageBox::Critical : QMessageBox::NoIcon);
        QCOMPARE(box->windowModality(), Qt::ApplicationModal);
        QVERIFY(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(box->buttons().size(), 1);
        seen = true;
        box->buttons().first()->click();
    });
    modals.message(nullptr, {"そのファイルは使用中です。", "警告", critical});
    QVERIFY(seen);
}

void QtModalsTest::save_dialog_offers_a_new_file() {
    QTemporaryDir desktop;
    QtModals modals;
    const QString chosen = desktop.path() + QStringLiteral("/new list");
    when_open([&desktop, &chosen](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("名前を付けて保存"));
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile);
        QVERIFY(!dialog->testOption(QFileDialog::DontConfirmOverwrite));
        QCOMPARE(dialog->nameFilters(),
                 (QStringList{QStringLiteral("m3uファイル(*.m3u)"), QStringLiteral("すべてのファイル(*.*)")}));
        QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("m3uファイル(*.m3u)"));
        QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(desktop.path()).canonicalPath());
        // Typed as the user would: a file that does not exist yet. (selectFile
        // with a missing file depends on the folder model having loaded.)
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name != nullptr);
        name->setText(QFileInfo(chosen).fileName());
        static_cast<QDialog*>(dialog)->accept();
    });
    const auto answer = modals.save_file_name(nullptr, request_in(desktop.path()));
    QVERIFY(answer.has_value());
    QCOMPARE(QDir(QFileInfo(QString::fromStdString(*answer)).path()).canonicalPath(),
             QDir(desktop.path()).canonicalPath());
    QCOMPARE(QFileInfo(QString::fromStdString(*answer)).fileName(), QStringLiteral("new list"));
}

void QtModalsTest::save_dialog_opens_at_the_last_choice() {
    QTemporaryDir desktop;
    QTemporaryDir elsewhere;
    QtModals modals;
    const std::string last = QFile::encodeName(elsewhere.path() + QStringLiteral("/mine.m3u")).toStdString();
    when_open([&elsewhere](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog != nullptr);
        QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(elsewhere.path()).canonicalPath());
        QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(), QStringLiteral("mine.m3u"));
        static_cast<QDialog*>(dialog)->accept();
    });
    const auto answer = modals.save_file_name(nullptr, request_in(desktop.path(), last));
    QVERIFY(answer.has_value());
    QCOMPARE(QFileInfo(QString::fromStdString(*answer)).fileName(), QStringLiteral("mine.m3u"));
}

void QtModalsTest::save_dialog_cancelled() {
    QTemporaryDir desktop;
    QtModals modals;
    when_open([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    QVERIFY(!modals.save_file_name(nullptr, request_in(desktop.path())).has_value());
}

QTEST_MAIN(QtModalsTest)
#include "QtModalsTest.moc"
