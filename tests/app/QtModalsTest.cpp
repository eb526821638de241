// The modal windows as a user meets them: the message box and the save-file
// dialog that QtModals opens, answered here from a timer while they wait.
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QLabel>
#include <QTranslator>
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
#include "app/QtTranslations.h"
#include "core/session/Notice.h"
#include "tests/app/Clipping.h"
#include "tests/app/DropEvents.h"

using namespace korimba;
using korimba::testing::clipped_texts;

namespace {

/// Runs `answer` on the modal window (other than `waiting_over`) once it is
/// open; a window that a failed check left open is closed, so that the test ends.
void when_open(std::function<void(QWidget*)> answer, const QWidget* waiting_over = nullptr) {
    // The calls under test block in a modal event loop, so the answer has to be in place
    // beforehand and run from inside that loop. The timer is on the heap because it must outlive
    // this function; it polls every 20 ms until a matching window is up.
    auto* timer = new QTimer;
    timer->setInterval(20);
    // The captures are copies, as this function has returned by the time the timer fires. What
    // `answer` itself captures by reference must live until the modal call returns.
    QObject::connect(timer, &QTimer::timeout, [timer, answer, waiting_over] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != waiting_over) {
            // Stopped before the answer runs: an answer may spin the event loop itself (waiting
            // for the window, or opening a second one), and a timer still ticking would then
            // answer the same window twice.
            timer->stop();
            timer->deleteLater();
            answer(modal);
            // QVERIFY and QCOMPARE return only from the lambda they stand in, so a failed check
            // leaves the window up and the caller blocked; rejecting it lets the modal call
            // return. An answer that already closed its window skips this.
            if (auto* dialog = qobject_cast<QDialog*>(modal); dialog != nullptr && dialog->isVisible())
                dialog->reject();
        }
    });
    timer->start();
}

// `folder` comes without its final slash, which is added here. `initial_name` may be a full path,
// as in save_dialog_opens_at_the_last_choice; left empty, the folder alone decides where the
// dialog opens.
SaveFileRequest request_in(const QString& folder, const std::string& initial_name = {}) {
    SaveFileRequest request;
    request.initial_folder = QFile::encodeName(folder + QLatin1Char('/')).toStdString();
    request.initial_name = initial_name;
    return request;
}

}  // namespace

// Qt Test runs the private slots in turn. One whose name ends in `_data` is not a test itself: it
// fills the table for the slot it is named after, which then runs once for each row.
class QtModalsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void message_box_data();
    void message_box();
    void message_box_takes_drops_of_files_for_the_main_window();
    void message_box_shows_its_title_and_text_data();
    void message_box_shows_its_title_and_text();
    void message_box_opens_clear_of_the_windows_data();
    void message_box_opens_clear_of_the_windows();
    void qt_translations_data();
    void qt_translations();
    void save_dialog_speaks_japanese();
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
        // Only the critical box carries an icon; the row with `false` expects none at all, not an
        // information icon.
        QCOMPARE(box->icon(), critical ? QMessageBox::Critical : QMessageBox::NoIcon);
        QCOMPARE(box->windowModality(), Qt::ApplicationModal);
        QVERIFY(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(box->buttons().size(), 1);
        // Set after the checks, so it tells that the answer ran to its end. Without it, a
        // message() that opened no window would pass unnoticed.
        seen = true;
        box->buttons().first()->click();
    });
    // Returns only once the click above has closed the box, so `seen` is settled on the next line.
    modals.message(nullptr, {"そのファイルは使用中です。", "警告", critical, {}});
    QVERIFY(seen);
}

void QtModalsTest::message_box_takes_drops_of_files_for_the_main_window() {
    QtModals modals;
    QObject window;  // stands for the main window, which the box holds still
    std::vector<std::vector<std::string>> taken;
    bool refused_text = false;
    when_open([&](QWidget* modal) {
        const auto text = testing::plain_text(QStringLiteral("no file"));
        // drop_on tells whether the drop was accepted. Plain text must be turned down, and the
        // result is kept here to be checked after the box has closed.
        refused_text = !testing::drop_on(modal, text.get());
        const auto files = testing::file_urls({"/music/a.mp3", "/music/b"});
        QVERIFY(testing::drop_on(modal, files.get()));
        qobject_cast<QMessageBox*>(modal)->buttons().first()->click();
    });
    MessageRequest request{"作ってやったぞ", "m3u 作成完了", false, {}};
    request.on_drop = [&](std::vector<std::string> paths) { taken.push_back(std::move(paths)); };
    request.drop_context = &window;
    modals.message(nullptr, request);
    // One more pass of the event loop before `taken` is read, so that a hand-over which was queued
    // rather than called directly counts too.
    QCoreApplication::processEvents();
    QVERIFY(refused_text);
    // Both paths must arrive in a single call and in their order: one outer entry with two paths,
    // not two entries with one each.
    QCOMPARE(taken, (std::vector<std::vector<std::string>>{{"/music/a.mp3", "/music/b"}}));
}

void QtModalsTest::message_box_shows_its_title_and_text_data() {
    // The kind travels as an int and is cast back in the test, which spares the enum a meta type
    // declaration.
    QTest::addColumn<int>("kind");
    // Read by position: 0 is the path, 1 the reason, 2 the word "read-only". An empty list leaves
    // the notice as constructed; any other list, even just "counts", also fills the counts and the
    // lists of problems.
    QTest::addColumn<QStringList>("details");
    using Kind = Notice::Kind;
    QTest::newRow("written") << static_cast<int>(Kind::Written) << QStringList();
    QTest::newRow("written, with what was left out") << static_cast<int>(Kind::Written) << QStringList{"counts"};
    QTest::newRow("in use") << static_cast<int>(Kind::InUse) << QStringList();
    QTest::newRow("no output path") << static_cast<int>(Kind::NoOutputPath) << QStringList();
    QTest::newRow("write failed") << static_cast<int>(Kind::WriteFailed)
                                  << QStringList{"/home/user/Desktop/Favorites.m3u", "No space left on device"};
    QTest::newRow("write failed, read-only") << static_cast<int>(Kind::WriteFailed)
                                             << QStringList{"/home/user/Desktop/Favorites.m3u", "Permission denied",
                                                            "read-only"};
    QTest::newRow("nothing to search") << static_cast<int>(Kind::NothingToSearch)
                                       << QStringList{"/home/user/no such folder"};
    QTest::newRow("settings problems") << static_cast<int>(Kind::SettingsProblems)
                                       << QStringList{"/opt/korimba/TOVEN.ini", "Permission denied"};
    QTest::newRow("options need a path") << static_cast<int>(Kind::OptionsNeedPath) << QStringList();
}

void QtModalsTest::message_box_shows_its_title_and_text() {
    QFETCH(int, kind);
    QFETCH(QStringList, details);
    Notice notice(static_cast<Notice::Kind>(kind));
    if (!details.isEmpty()) {
        // value() gives an empty string past the end of the list, so shorter rows are fine:
        // "counts" alone becomes the path, with an empty reason and `read_only` false.
        notice.path = details.value(0).toStdString();
        notice.reason = details.value(1).toStdString();
        notice.read_only = details.value(2) == QStringLiteral("read-only");
        notice.left_out = notice.skipped_paths = notice.unreadable_folders = 2;
        notice.unsearched.push_back({details.value(0).toStdString(), Unsearched::Why::Missing, 0, {}, true});
        SettingsProblem problem;
        problem.kind = SettingsProblem::Kind::CannotRead;
        problem.path = notice.path;
        problem.reason = notice.reason;
        notice.problems.push_back(problem);
    }
    QtModals modals;
    bool seen = false;
    when_open([&seen, &notice](QWidget* modal) {
        seen = true;
        QVERIFY(QTest::qWaitForWindowActive(modal));  // it has the keyboard
        QCOMPARE(modal->windowTitle(), QString::fromStdString(notice.title()));
        // Lists the texts that do not fit their widgets; an empty list means that all can be read,
        // and a failure prints the ones cut off.
        const QStringList clipped = clipped_texts(modal);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
        // Room for the whole title beside the title bar's icon and buttons.
        QFont title_font = QApplication::font("QMdiSubWindowTitleBar");
        title_font.setBold(true);
        const int bar = modal->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, modal);
        // The height of the title bar serves as the measure for its icon and buttons, four of them
        // in all. With a title 120 pixels wide and a bar 24 high, the box must be at least 120 + 4
        // * 24 = 216 wide.
        QVERIFY2(modal->width() >= QFontMetrics(title_font).horizontalAdvance(modal->windowTitle()) + 4 * bar,
                 qPrintable(QString::number(modal->width())));
        // Enter presses OK.
        QTest::keyClick(modal, Qt::Key_Return);
        // The key press has to close the box by itself; this is checked before when_open gets to
        // reject a window left open.
        QVERIFY(!modal->isVisible());
    });
    modals.message(nullptr, {notice.text(), notice.title(), notice.critical(), {}});
    QVERIFY(seen);
}

void QtModalsTest::message_box_opens_clear_of_the_windows_data() {
    QTest::addColumn<QList<QRect>>("keep_clear");
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QRect centre(QPoint(0, 0), QSize(260, 90));
    // moveCenter keeps the size. On an available area of 800 x 800 at the origin, `centre` spans
    // 270 to 529 across and 355 to 444 down, and `corner` 0 to 139 and 0 to 89. A box simply
    // centred on the screen would overlap `centre` in both rows.
    centre.moveCenter(screen.center());
    QRect corner(screen.topLeft(), QSize(140, 90));
    QTest::newRow("a window in the middle") << QList<QRect>{centre};
    QTest::newRow("one in the middle, one in the corner") << QList<QRect>{corner, centre};
}

void QtModalsTest::message_box_opens_clear_of_the_windows() {
    QFETCH(QList<QRect>, keep_clear);
    QtModals modals;
    QRect place;
    when_open([&place](QWidget* modal) {
        // The frame around the window is known only once it is on the screen, and frameGeometry()
        // must include it for the overlap check to mean anything.
        QVERIFY(QTest::qWaitForWindowExposed(modal));
        place = modal->frameGeometry();
        qobject_cast<QDialog*>(modal)->accept();
    });
    modals.message(nullptr, {"作ってやったぞ", "m3u 作成完了", false, keep_clear});
    // A QRect never assigned is empty and intersects nothing, so the loop below would pass even if
    // no box had opened.
    QVERIFY(!place.isEmpty());
    QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(place));
    for (const QRect& r : keep_clear) QVERIFY(!place.intersects(r));
}

void QtModalsTest::qt_translations_data() {
    QTest::addColumn<bool>("there");
    QTest::newRow("the system's") << true;
    QTest::newRow("a folder without them") << false;
}

void QtModalsTest::qt_translations() {
    QFETCH(bool, there);
    QTemporaryDir empty;
    QTranslator* translator = install_qt_translations(there ? system_qt_translations() : empty.path());
    QCOMPARE(translator != nullptr, there);
    // translate() finds a text by its context and exact source string, and returns the source
    // unchanged when there is no translation. Both are looked up while the translator is still
    // installed.
    const QString prompt = QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?");
    const QString look_in = QCoreApplication::translate("QFileDialog", "Look in:");
    // The caller owns the translator. It is taken out before the comparisons, so that a failure
    // there does not leave Japanese texts to the tests that follow.
    if (translator != nullptr) QCoreApplication::removeTranslator(translator);
    delete translator;
    // Japanese when installed, Qt's English otherwise.
    QCOMPARE(prompt.contains(QStringLiteral("既に存在")), there);
    QCOMPARE(look_in == QStringLiteral("Look in:"), !there);
}

void QtModalsTest::save_dialog_speaks_japanese() {
    QTranslator* translator = install_qt_translations();
    QVERIFY(translator != nullptr);
    QTemporaryDir desktop;
    // An empty file is enough: its name only has to be taken for the dialog to ask about replacing
    // it.
    QFile existing(desktop.filePath(QStringLiteral("Favorites.m3u")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    QtModals modals;
    QString look_in, accept, prompt;
    when_open([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog != nullptr);
        // These children are found by the object names that Qt's own file dialog gives them; a
        // native dialog would have none of them.
        look_in = dialog->findChild<QLabel*>(QStringLiteral("lookInLabel"))->text();
        accept = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->buttons().value(0)->text();
        // Choosing a file that exists asks before replacing it; "No" keeps the dialog open.
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("Favorites.m3u"));
        // Set up before accept(), which blocks while the question is open. Until that question
        // appears the file dialog is still the active modal window, hence `dialog` as the one to
        // pass over.
        when_open(
            [&prompt](QWidget* question) {
                auto* box = qobject_cast<QMessageBox*>(question);
                QVERIFY(box != nullptr);
                prompt = box->text();
                box->button(QMessageBox::No)->click();
            },
            dialog);
        // accept() is protected in QFileDialog but public in QDialog. Being virtual, the call
        // still runs the file dialog's own version, with its check for an existing file.
        static_cast<QDialog*>(dialog)->accept();
    });
    // After "No" the dialog is still open, so when_open rejects it and no name comes back.
    QVERIFY(!modals.save_file_name(nullptr, request_in(desktop.path())).has_value());
    QCoreApplication::removeTranslator(translator);
    delete translator;
    QCOMPARE(look_in, QStringLiteral("アドレス:"));  // "Look in:"
    QCOMPARE(accept, QStringLiteral("保存(&S)"));
    QVERIFY2(prompt.contains(QStringLiteral("既に存在")), qPrintable(prompt));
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
        // Canonical paths, because the temporary folder may be reached through a symbolic link.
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
    // The folder is resolved apart from the name: the chosen file does not exist, and
    // canonicalPath() gives an empty string for what is not there.
    QCOMPARE(QDir(QFileInfo(QString::fromStdString(*answer)).path()).canonicalPath(),
             QDir(desktop.path()).canonicalPath());
    // The name comes back as typed, with no ".m3u" added, although that filter is selected.
    QCOMPARE(QFileInfo(QString::fromStdString(*answer)).fileName(), QStringLiteral("new list"));
}

void QtModalsTest::save_dialog_opens_at_the_last_choice() {
    QTemporaryDir desktop;
    QTemporaryDir elsewhere;
    QtModals modals;
    // A full path in another folder than the request's `initial_folder`: the last choice must win
    // over it. The file is never created, so accepting raises no question about replacing it.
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
    // Cancelling must give an empty optional rather than an empty name.
    when_open([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    QVERIFY(!modals.save_file_name(nullptr, request_in(desktop.path())).has_value());
}

QTEST_MAIN(QtModalsTest)
#include "QtModalsTest.moc"
