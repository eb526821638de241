// The main window: its layout, the startup sequence, drops, the right-click
// menu, the always-on-top toggle, the status animation and the exit sequence.
#include <fcntl.h>
#include <unistd.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "app/Fonts.h"
#include "app/Twips.h"
#include "core/collection/DateTime.h"
#include "core/session/UserTexts.h"
#include "tests/app/AppFixture.h"
#include "tests/app/Clipping.h"
#include "tests/app/DropEvents.h"
#include "tests/support/GivenPathCases.h"

using namespace korimba;
using namespace korimba::testing;

namespace {

// Drives a real MainWindow on a temporary machine: AppFixture supplies the folders, the settings
// file and modals that record messages for the tests to read. A test lays out files and settings
// first, then starts the window, then acts through drops, forwarded arguments, menu actions or the
// session itself. It judges the result by the dialogs, the recorded messages and the playlist on
// disk. Work the window has put off needs events to run, so checks after a drop wait with QTRY
// macros or settle(). Child widgets are found by object name, so renaming one breaks the tests
// here.
QString q(const std::string& s) { return QString::fromStdString(s); }

/// Ticks the status timer once, as the timer itself would.
void tick(MainWindow& w) {
    auto* timer = w.findChild<QTimer*>(QStringLiteral("statusTimer"));
    // A failing QVERIFY returns from this helper and not from the test that called it; the test is
    // marked as failed but goes on.
    QVERIFY(timer != nullptr);
    // QTimer::timeout is a private signal that other code cannot emit, so it is invoked by name.
    // The direct connection runs the window's handler before tick returns, and it does so even
    // when the timer is stopped.
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection));
}

// Gives null when no label has this name; the callers use the result without a check, so a wrong
// name crashes the test.
QLabel* label(MainWindow& w, const char* name) { return w.findChild<QLabel*>(QString::fromLatin1(name)); }

QWidget* status_frame(MainWindow& w) { return w.findChild<QWidget*>(QStringLiteral("statusFrame")); }

}  // namespace

// Qt Test runs the private slots in the order of their declaration. Every test builds its own
// AppFixture and window, so neither files nor settings carry over from one to the next.
class MainWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void a_later_starts_message_keeps_clear_of_where_the_window_opened();
    void a_later_start_without_paths_brings_the_window_back();
    void layout_data();
    void layout();
    void window_and_fonts();
    void startup_first_run();
    void startup_desktop_ending_in_separator();
    void command_line_writes_and_quits_before_showing();
    void command_line_paths_resolve_in_working_folder();
    void command_line_of_missing_paths_writes_nothing_data();
    void command_line_of_missing_paths_writes_nothing();
    void missing_path_is_shown_cleaned();
    void empty_command_line_shows_nothing();
    void drop_targets_data();
    void drop_targets();
    void drop_keeps_the_order_of_the_list();
    void messages_keep_clear_of_the_windows();
    void drop_without_files_data();
    void drop_without_files();
    void menu_opens_during_a_long_search();
    void given_paths_give_their_entries();
    void drop_during_search_waits_for_the_batch_end();
    void forwarded_arguments_are_a_command_line();
    void menu_items();
    void right_click_opens_the_menu();
    void always_on_top_toggled_twice();
    void status_animation_cycle();
    void status_animation_leaves_other_text();
    void exit_sequence_data();
    void exit_sequence();
    void exit_during_search_stops_it();
};

// Rectangles are in twips, relative to each widget's parent. The status frame has the same
// rectangle as the drop frame, so it covers the hints once it is shown. At 96 DPI both are 1695 /
// 15 = 113 pixels wide, one more than the 112 of the window's client area.
void MainWindowTest::layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("drop frame") << "dropFrame" << QRect(0, 0, 1695, 855) << false;
    QTest::newRow("first hint line") << "dropHintFirstLine" << QRect(240, 240, 1335, 255) << false;
    QTest::newRow("second hint line") << "dropHintSecondLine" << QRect(360, 480, 1215, 255) << false;
    QTest::newRow("status frame") << "statusFrame" << QRect(0, 0, 1695, 855) << true;
    QTest::newRow("status label") << "statusLabel" << QRect(120, 360, 1455, 255) << true;
}

void MainWindowTest::layout() {
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    QFETCH(bool, hidden);
    AppFixture machine;
    auto w = machine.started();
    const qreal dpi = logical_dpi(w.get());
    auto* widget = w->findChild<QWidget*>(name);
    QVERIFY2(widget != nullptr, qPrintable(name));
    QCOMPARE(widget->geometry(), twips_rect(twips.x(), twips.y(), twips.width(), twips.height(), dpi));
    // isHidden() asks about the widget's own state. isVisible() would also be false just because a
    // parent is not shown, and could not tell the label's state from the frame's.
    QCOMPARE(widget->isHidden(), hidden);
}

void MainWindowTest::window_and_fonts() {
    AppFixture machine;
    auto w = machine.started();
    QCOMPARE(w->objectName(), QStringLiteral("mainWindow"));
    QCOMPARE(w->windowTitle(), QStringLiteral("m3u 作るぞ"));
    // At 96 DPI this is 112 x 61 pixels.
    QCOMPARE(w->size(), twips_rect(0, 0, 1680, 915, logical_dpi(w.get())).size());
    QCOMPARE(w->minimumSize(), w->maximumSize());  // fixed border
    const Qt::WindowFlags flags = w->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!w->windowIcon().isNull());
    QCOMPARE(label(*w, "dropHintFirstLine")->text(), QStringLiteral("ここにファイルを"));
    QCOMPARE(label(*w, "dropHintSecondLine")->text(), QStringLiteral("落とすがいい"));
    QVERIFY(w->acceptDrops());

    // The status label: the design's Gothic face or a Japanese stand-in, 9 pt bold.
    QLabel* status = label(*w, "statusLabel");
    const QFont font = status->font();
    QVERIFY(font.bold());
    QCOMPARE(font.pointSize(), 9);
    // The matched family is checked, not the requested one, so a missing font that Qt silently
    // replaced by a face without Japanese is noticed.
    const QString family = QFontInfo(font).family();
    QVERIFY2(gothic_families().contains(family), qPrintable(family));
    // Every text shows whole, also the status texts.
    QVERIFY2(clipped_texts(w.get()).isEmpty(), qPrintable(clipped_texts(w.get()).join(QStringLiteral("; "))));
    // After the start the frame and its label are hidden, so both are shown before the longer
    // status texts are measured. The label is hidden in its own right and showing the frame alone
    // would not bring it up.
    status_frame(*w)->show();
    status->show();
    for (const QString& text : {QStringLiteral("出力完了!!"), QStringLiteral("検索中")}) {
        status->setText(text);
        QVERIFY2(clipped_texts(w.get()).isEmpty(), qPrintable(clipped_texts(w.get()).join(QStringLiteral("; "))));
    }
}

void MainWindowTest::startup_first_run() {
    AppFixture machine;
    SessionEnvironment env = machine.environment();
    const platform::CivilTime now{2024, 3, 25, 2, 58, 18};
    // A fixed clock makes the threshold a value that can be compared exactly; with the real time
    // it would move between the start and the check.
    env.now = [now] { return now; };
    MainWindow w(machine.modals, env);
    w.startup({}, machine.root());

    const std::string default_file = machine.desktop() + "/Favorites.m3u";
    // The start itself writes the settings file. Its third and fourth fields are quit after output
    // and skip the question, both 0 here; the tests below set them to 1 to get a batch that writes
    // without asking.
    QCOMPARE(q(AppFixture::read(machine.settings_path())), q("0,\"" + default_file + "\",0,0,1\r\n"));
    const ProgramState& state = w.session().state();
    QCOMPARE(q(state.desktop_path), q(machine.desktop()));
    QCOMPARE(q(state.default_file), q(default_file));
    QVERIFY(!state.use_save_path);
    QVERIFY(!state.quit_after_output);
    QVERIFY(!state.skip_add_question);
    QVERIFY(!state.browsed);
    QCOMPARE(state.format, OutputFormat::Playlist);
    // 1000 days before the start, same time of day: 2021-06-29 02:58:18.
    QCOMPARE(w.session().threshold(), threshold_before(now, 1000));
    // The same moment spelled out as a date, so that an error in threshold_before cannot hide
    // behind itself. The span crosses 29 February 2024: from 2021-06-29 it is 730 days to
    // 2023-06-29 and 270 more to 2024-03-25.
    QCOMPARE(w.session().threshold(), file_time_threshold(to_date_time({2021, 6, 29, 2, 58, 18})));
    // The options dialog exists from startup, hidden, showing the stored
    // path; a hidden dialog has no window.
    QVERIFY(w.session().options().exists());
    QVERIFY(!w.session().options().shown());
    QCOMPARE(q(w.session().options().path_text()), q(default_file));
    // The session's options exist apart from any widget: they hold the path text although no
    // OptionsDialog has been created yet.
    QVERIFY(w.options_dialog() == nullptr);
    QVERIFY(w.findChild<OptionsDialog*>() == nullptr);
    QVERIFY(w.topmost());
    QVERIFY(!w.ended());
    QCOMPARE(w.windowTitle(), QStringLiteral("m3u 作るぞ"));
    QVERIFY(machine.modals.messages.empty());
    QVERIFY(!w.isVisible());  // shown only after the startup
}

void MainWindowTest::startup_desktop_ending_in_separator() {
    AppFixture machine;
    SessionEnvironment env = machine.environment();
    const std::string desk = machine.desktop() + "/";
    // The lambda keeps its own copy of the path, so it does not depend on the local variable. The
    // folder's trailing separator must not lead to a doubled one in the default file.
    env.desktop_folder = [desk] { return desk; };
    MainWindow w(machine.modals, env);
    w.startup({}, machine.root());
    QCOMPARE(q(w.session().state().default_file), q(machine.desktop() + "/Favorites.m3u"));
}

// Settings with quit after output and skipped question let the whole run happen inside startup():
// search, write, end. The result can therefore be checked straight afterwards, with no events run
// in between.
void MainWindowTest::command_line_writes_and_quits_before_showing() {
    AppFixture machine;
    const std::string a = machine.file("music/a.mp3");
    const std::string b = machine.file("music/sub/b.ogg");
    machine.file("music/notes.htm");
    machine.file("music/old.mp3", {}, 1200);  // written before the threshold
    const std::string c = machine.file("single/c.wav");
    machine.settings("0,\"" + machine.playlist() + "\",1,1,1");
    auto w = machine.window();
    // Has to exist before startup(), since the signal is emitted during that call and a spy made
    // later would count 0.
    QSignalSpy ended(w.get(), &MainWindow::program_ended);
    w->startup({machine.path("music"), c}, machine.root());

    QVERIFY(w->ended());
    QCOMPARE(ended.count(), 1);
    QVERIFY(!w->isVisible());
    QVERIFY(w->add_files_dialog() == nullptr);
    QVERIFY(machine.modals.messages.empty());  // the automatic quit shows no message
    // Entries follow the order of the arguments, the subfolder's file after the folder's own. Each
    // ends in CR LF and one more CR LF closes the file. The .htm file and the old one are absent.
    QCOMPARE(q(AppFixture::read(machine.playlist())), q(a + "\r\n" + b + "\r\n" + c + "\r\n\r\n"));
}

void MainWindowTest::command_line_paths_resolve_in_working_folder() {
    AppFixture machine;
    const std::string a = machine.file("Music/a.mp3");
    machine.settings("0,\"" + machine.playlist() + "\",1,1,1");
    auto w = machine.window();
    // Relative, in other letter case, and one that does not exist.
    w->startup({"music", "missing"}, machine.root());
    QVERIFY(w->ended());
    // The entry carries the folder's spelling on disk, "Music", and not the "music" that was
    // typed. The names are resolved against the folder passed to startup(), not the test process's
    // own working folder.
    QCOMPARE(q(AppFixture::read(machine.playlist())), q(a + "\r\n\r\n"));
    // A path skipped among found ones is said on stderr only.
    QVERIFY(machine.modals.messages.empty());
}

// %1 takes the playlist's path. The rows vary the question and the quit, and the last one sends
// the same arguments to a window that is already running, because both ways in must leave the
// user's list alone.
void MainWindowTest::command_line_of_missing_paths_writes_nothing_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("handed_over");
    QTest::newRow("at start, question skipped") << "0,\"%1\",0,1,1" << false;
    QTest::newRow("at start, question skipped, quit after output") << "0,\"%1\",1,1,1" << false;
    QTest::newRow("at start, question asked") << "0,\"%1\",0,0,1" << false;
    QTest::newRow("handed over later, question skipped") << "0,\"%1\",0,1,1" << true;
}

void MainWindowTest::command_line_of_missing_paths_writes_nothing() {
    QFETCH(QString, settings);
    QFETCH(bool, handed_over);
    AppFixture machine;
    const std::string old = machine.file("Desktop/Favorites.m3u", "old\r\n");
    machine.settings(settings.arg(q(machine.playlist())).toStdString());
    const std::vector<std::string> args = {"missing", "also/missing"};
    auto w = machine.window();
    QSignalSpy ended(w.get(), &MainWindow::program_ended);
    if (handed_over) {
        // The running window starts without paths first; the arguments then arrive as a second
        // start would hand them over, as raw bytes together with that start's working folder.
        w->startup({}, machine.root());
        w->take_forwarded({QByteArray::fromStdString(args[0]), QByteArray::fromStdString(args[1])},
                          QByteArray::fromStdString(machine.root()));
    } else {
        w->startup(args, machine.root());
    }

    // An empty list written would have replaced the user's file.
    QCOMPARE(q(AppFixture::read(old)), QStringLiteral("old\r\n"));
    // Exactly one message covers both missing paths, and it has to name each of them.
    QCOMPARE(machine.modals.messages.size(), std::size_t{1});
    const MessageRequest& told = machine.modals.messages[0];
    QVERIFY2(q(told.text).startsWith(QStringLiteral("指定されたパスが見つかりません。")), told.text.c_str());
    for (const auto& arg : args) QVERIFY2(q(told.text).contains(q(arg)), told.text.c_str());
    QCOMPARE(q(told.title), QStringLiteral("Korimba"));
    QVERIFY(!told.critical);
    // The cast gives both sides the type QWidget*, which QCOMPARE needs. The message belongs to
    // the window even at the start, when the window has not been shown by startup().
    QCOMPARE(machine.modals.message_parents[0].data(), static_cast<QWidget*>(w.get()));
    // Holds for the row with quit after output as well: as nothing was written, the program stays.
    QVERIFY(!w->ended());
    QCOMPARE(ended.count(), 0);
    QVERIFY(w->add_files_dialog() == nullptr);
    QVERIFY(taken_paths(*w).empty());
    QVERIFY(candidates(*w).empty());
    QCOMPARE(w->windowTitle(), QStringLiteral("m3u 作るぞ"));
}

void MainWindowTest::missing_path_is_shown_cleaned() {
    AppFixture machine;
    machine.settings("0,\"" + machine.playlist() + "\",0,1,1");
    auto w = machine.window();
    // The literal is split after \x9B because a hex escape takes all hex digits that follow and
    // would swallow the "31". The escape byte becomes one "?", the two bytes C2 9B, which encode a
    // single control character, also become one, and the stray FF a third. The kanji is valid
    // UTF-8 and stays.
    w->startup({"gone\x1b[2J\xC2\x9B" "31m\xFF曲.mp3"}, machine.root());
    QCOMPARE(machine.modals.messages.size(), std::size_t{1});
    QCOMPARE(q(machine.modals.messages[0].text),
             q("指定されたパスが見つかりません。\ngone?[2J?31m?曲.mp3\n何も書き出していません。"));
}

void MainWindowTest::empty_command_line_shows_nothing() {
    AppFixture machine;
    auto w = machine.started();
    QVERIFY(w->add_files_dialog() == nullptr);
    // A start without paths must not write even an empty playlist.
    QVERIFY(!AppFixture::exists(machine.playlist()));
    QVERIFY(taken_paths(*w).empty());
    QVERIFY(machine.modals.messages.empty());
}

// The hint labels and the frame cover much of the window, so a drop usually lands on one of them;
// each has to work like the window itself.
void MainWindowTest::drop_targets_data() {
    QTest::addColumn<QString>("target");
    QTest::newRow("window") << "mainWindow";
    QTest::newRow("drop frame") << "dropFrame";
    QTest::newRow("first hint line") << "dropHintFirstLine";
    QTest::newRow("second hint line") << "dropHintSecondLine";
}

void MainWindowTest::drop_targets() {
    QFETCH(QString, target);
    AppFixture machine;
    const std::string a = machine.file("music/a.mp3");
    const std::string b = machine.file("music/B.MP3");
    machine.file("music/cover.jpg");
    auto w = machine.started();
    // findChild searches below the window and does not find the window itself, so that row needs
    // its own branch.
    QWidget* widget = target == w->objectName() ? w.get() : w->findChild<QWidget*>(target);
    QVERIFY(widget != nullptr);
    // Records the captions from before the drop: the searching caption is gone again by the time
    // the dialog can be checked.
    QSignalSpy captions(w.get(), &QWidget::windowTitleChanged);

    const auto data = file_urls({machine.path("music")});
    QVERIFY(drop_on(widget, data.get()));
    // The drop event is answered before the search has opened the dialog, so this runs events
    // until it appears.
    QTRY_VERIFY(w->add_files_dialog() != nullptr);

    // B.MP3 shows that the extension counts in either letter case, while cover.jpg is left out.
    QCOMPARE(candidates(*w), (std::vector<std::string>{a, b}));  // the folder itself is cleaned away
    QVERIFY(w->add_files_dialog()->isVisible());
    QVERIFY(!captions.isEmpty());
    QCOMPARE(captions.first().first().toString(), QStringLiteral("検索中"));
    QCOMPARE(w->windowTitle(), QStringLiteral("m3u 作るぞ"));
    // The batch end turns the status off before the question.
    QVERIFY(!w->findChild<QTimer*>(QStringLiteral("statusTimer"))->isActive());
    QVERIFY(status_frame(*w)->isHidden());
}

void MainWindowTest::messages_keep_clear_of_the_windows() {
    AppFixture machine;
    machine.file("one/a.mp3");
    machine.settings("0,\"" + machine.playlist() + "\",0,1,1");  // no question: written at once
    auto w = machine.started();
    const auto data = file_urls({machine.path("one")});
    QVERIFY(drop_on(w.get(), data.get()));
    QTRY_COMPARE(machine.modals.messages.size(), std::size_t{1});
    const QList<QRect> keep_clear = machine.modals.messages[0].keep_clear;
    // The whole frame with title bar and border counts, not just the client area.
    QVERIFY(keep_clear.contains(w->frameGeometry()));
    // And where the question opens, centred, though it is not open.
    const QPoint centre = w->screen()->availableGeometry().center();
    // Looks for a rectangle over the middle of the screen that is at least as wide as the
    // question's client area. The width test keeps a narrower rectangle that also covers the
    // middle from passing for it.
    QVERIFY(std::any_of(keep_clear.begin(), keep_clear.end(), [&](const QRect& r) {
        return r.contains(centre) && r.width() >= AddFilesDialog::client_size(logical_dpi(w.get())).width();
    }));
}

void MainWindowTest::drop_keeps_the_order_of_the_list() {
    AppFixture machine;
    const std::string b = machine.file("two/b.mp3");
    const std::string a = machine.file("one/a.mp3");
    const std::string loose = machine.file("loose.wav");
    auto w = machine.started();
    const auto data = file_urls({machine.path("two"), loose, machine.path("one")});
    QVERIFY(drop_on(w.get(), data.get()));
    QTRY_VERIFY(w->add_files_dialog() != nullptr);
    // Newest first: the paths were taken in in the order of the drop.
    QCOMPARE(taken_paths(*w), (std::vector<std::string>{machine.path("one"), loose, machine.path("two")}));
    // The folder dropped last is the current one, although a loose file came between the two.
    QCOMPARE(q(w->session().current_folder()), q(machine.path("one")));
    // The candidates do not follow the drop: the loose file comes first, then the file of "one",
    // then that of "two".
    QCOMPARE(candidates(*w), (std::vector<std::string>{loose, a, b}));
}

// The last three kinds carry a URI list, the same format as real files do, so the format alone
// cannot decide; the scheme of the addresses has to.
void MainWindowTest::drop_without_files_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("plain text") << "text";
    QTest::newRow("nothing") << "empty";
    QTest::newRow("remote address") << "remote";
    QTest::newRow("network share") << "smb";
    QTest::newRow("recent files") << "recent";
}

// A drop that carries no local file is refused: with the question skipped,
// taking it would write an empty list over the user's playlist.
void MainWindowTest::drop_without_files() {
    QFETCH(QString, kind);
    AppFixture machine;
    machine.settings("0,\"" + machine.playlist() + "\",0,1,1");
    machine.file("Desktop/Favorites.m3u", "the user's list\r\n");
    auto w = machine.started();
    std::unique_ptr<QMimeData> data;
    if (kind == QStringLiteral("text")) {
        data = plain_text(q(machine.path("music")));
    } else if (kind == QStringLiteral("empty")) {
        data = std::make_unique<QMimeData>();
    } else {
        data = std::make_unique<QMimeData>();
        // Set as raw bytes in the form a file manager sends, each address ending in CR LF.
        const char* uri = kind == QStringLiteral("remote") ? "https://example.invalid/a.mp3\r\n"
                          : kind == QStringLiteral("smb")  ? "smb://server/share/a.mp3\r\n"
                                                           : "recent:///0123456789abcdef\r\n";
        data->setData(QStringLiteral("text/uri-list"), uri);
    }
    QSignalSpy captions(w.get(), &QWidget::windowTitleChanged);
    // drop_on sends the drop even when the enter event was refused. A window system would not, so
    // here the drop handler has to refuse for itself as well, or the playlist check below fails.
    QVERIFY(!drop_on(w.get(), data.get()));
    // Lets anything that was queued by mistake run before the checks; without this they could pass
    // too early.
    settle();
    QVERIFY(w->add_files_dialog() == nullptr);
    QVERIFY(machine.modals.messages.empty());
    QCOMPARE(q(AppFixture::read(machine.playlist())), QStringLiteral("the user's list\r\n"));
    QVERIFY(candidates(*w).empty());
    // No change of caption means that no search was even begun.
    QVERIFY(captions.isEmpty());
}

// The same table of given paths as korimba-cli's, through the window's second
// start and, for the name that is not UTF-8, a drop.
void MainWindowTest::given_paths_give_their_entries() {
    AppFixture machine;
    const std::string root = machine.path("given");
    QDir().mkpath(q(root));
    make_given_path_tree(root);
    machine.settings("0,\"" + machine.playlist() + "\",0,1,1");
    auto w = machine.started();
    // One window serves all cases in turn. With the question skipped each batch writes the
    // playlist anew, so after settle() the file holds the entries of the current case alone.
    for (const auto& c : given_path_cases()) {
        QList<QByteArray> args;
        for (const auto& g : c.given) args << QByteArray::fromStdString(g);
        w->take_forwarded(args, QByteArray::fromStdString(root));
        settle();
        // Both sides are compared relative to the tree, and the expected entries are sorted, so a
        // case states which files belong in the list.
        QCOMPARE(playlist_entries(AppFixture::read(machine.playlist()), root), sorted_entries(c));
    }
    QMimeData data;
    // Built by hand with %E9, as a QString cannot hold that lone byte. The entry has to come out
    // with the byte E9 unchanged.
    data.setData(QStringLiteral("text/uri-list"), QByteArray::fromStdString("file://" + root + "/lat%E9.wav\r\n"));
    QVERIFY(drop_on(w.get(), &data));
    settle();
    QCOMPARE(playlist_entries(AppFixture::read(machine.playlist()), root), std::vector<std::string>{"lat\xE9.wav"});
    ::unlink((root + "/lat\xE9.wav").c_str());  // a name QTemporaryDir cannot remove
}

void MainWindowTest::drop_during_search_waits_for_the_batch_end() {
    AppFixture machine;
    machine.file("first/a.mp3");
    machine.file("first/x/y.txt");
    const std::string b = machine.file("second/b.mp3");
    machine.settings("0,\"" + machine.playlist() + "\",0,1,1");  // no question, no quit
    auto w = machine.started();
    // The second drop is waiting when the first search starts: it arrives in
    // that search's first let_events_run.
    const auto second = file_urls({machine.path("second")});
    // Accepting this drop just queues it, while take_drop below starts its search at once. The
    // drop sent first is thus handled second.
    QVERIFY(drop_on(w.get(), second.get()));
    w->session().take_drop(std::vector<std::string>{machine.path("first")});
    settle();
    // A folder this small is searched before the window runs events: the
    // second drop arrives in the output step's events. Two batches, each
    // written by its own batch end: the first output holds the first drop,
    // and the second replaced it with the second's, as a drop after the
    // output would. Had the second run inside the first step, the first's
    // files would be lost.
    const std::string done = "作ってやったぞ\n" + machine.playlist() + "\n1 件の項目を書き出しました。";
    // Both batches write one item, since y.txt is not counted, and so both messages read the same.
    // Two of them prove that neither drop was lost or merged into the other.
    QCOMPARE(machine.modals.take_texts(), (std::vector<std::string>{done, done}));
    // The file holds the second batch alone, because an output replaces the list and does not
    // append to it.
    QCOMPARE(q(AppFixture::read(machine.playlist())), q(b + "\r\n\r\n"));
    QVERIFY(candidates(*w).empty());
    QCOMPARE(label(*w, "statusLabel")->text(), QStringLiteral("出力完了!!"));
}

void MainWindowTest::forwarded_arguments_are_a_command_line() {
    AppFixture machine;
    const std::string a = machine.file("Music/a.mp3");
    auto w = machine.started();
    // The first name differs from the folder in letter case and still finds it; taken_paths below
    // then shows the spelling on disk.
    w->take_forwarded({QByteArrayLiteral("MUSIC"), QByteArrayLiteral("nowhere")},
                      QByteArray::fromStdString(machine.root()));
    // No waiting here, unlike after a drop: take_forwarded has finished the search and opened the
    // question when it returns.
    QVERIFY(w->add_files_dialog() != nullptr);
    QCOMPARE(candidates(*w), (std::vector<std::string>{a}));
    QCOMPARE(taken_paths(*w), (std::vector<std::string>{machine.path("Music")}));
    QVERIFY(machine.modals.messages.empty());  // the skipped path is said on stderr only
}

void MainWindowTest::menu_items() {
    AppFixture machine;
    auto w = machine.started();
    QMenu* menu = w->popup_menu();
    QCOMPARE(menu->objectName(), QStringLiteral("popupMenu"));
    QCOMPARE(menu->title(), QStringLiteral("ポップアップ"));
    struct Item {
        QString name, caption;
        bool visible, separator;
    };
    // The order is that of the menu, and the checks after the loop rely on it: position 0 is the
    // always-on-top entry and position 6 the help submenu. The playlist editor and the separator
    // after it exist but are hidden.
    const std::vector<Item> expected = {
        {"alwaysOnTopAction", "常に手前に表示", true, false},
        {"separatorAfterAlwaysOnTop", "", true, true},
        {"optionsAction", "オプション", true, false},
        {"separatorAfterOptions", "", true, true},
        {"playlistEditorAction", "プレイリスト エディタ", false, false},
        {"separatorAfterPlaylistEditor", "", false, true},
        {"", "ヘルプ", true, false},
        {"separatorBeforeQuit", "", true, true},
        {"quitAction", "終了", true, false},
    };
    const QList<QAction*> actions = menu->actions();
    // Comes before the loop so that a missing entry ends the test here and does not let the index
    // run past the list.
    QCOMPARE(actions.size(), static_cast<qsizetype>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QAction* action = actions[static_cast<qsizetype>(i)];
        // An entry without a name in the table is the submenu's; its object name is checked
        // further down on the menu itself.
        if (!expected[i].name.isEmpty()) QCOMPARE(action->objectName(), expected[i].name);
        QCOMPARE(action->text(), expected[i].caption);
        QCOMPARE(action->isVisible(), expected[i].visible);
        QCOMPARE(action->isSeparator(), expected[i].separator);
    }
    QVERIFY(actions[0]->isCheckable());
    QVERIFY(actions[0]->isChecked());
    QMenu* help = actions[6]->menu();
    QVERIFY(help != nullptr);
    QCOMPARE(help->objectName(), QStringLiteral("helpMenu"));
    QCOMPARE(help->actions().size(), 1);
    QCOMPARE(help->actions().first()->objectName(), QStringLiteral("aboutAction"));
    QCOMPARE(help->actions().first()->text(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
}

void MainWindowTest::right_click_opens_the_menu() {
    AppFixture machine;
    auto w = machine.started();
    for (const char* name : {"dropHintFirstLine", "dropHintSecondLine", "dropFrame"}) {
        QWidget* target = w->findChild<QWidget*>(QString::fromLatin1(name));
        // The event carries the point twice: in the widget's own coordinates and on the screen. It
        // goes to the child, where a real click would arrive, not straight to the window.
        QContextMenuEvent event(QContextMenuEvent::Mouse, target->rect().center(),
                                target->mapToGlobal(target->rect().center()));
        QCoreApplication::sendEvent(target, &event);
        QTRY_VERIFY2(w->popup_menu()->isVisible(), name);
        // Closed before the next round, otherwise the menu still open from this widget would
        // satisfy the check for the next one.
        w->popup_menu()->hide();
    }
    QVERIFY(w->add_files_dialog() == nullptr);
}

// The search runs off the window's thread: the window answers meanwhile, and
// what was found joins the list in batches while the search still runs.
void MainWindowTest::menu_opens_during_a_long_search() {
    AppFixture machine;
    const std::string library = machine.path("library");
    // 1000 folders of 100 empty files make 100000 entries, enough that the search is still running
    // when the window next handles events.
    for (int folder = 0; folder < 1000; ++folder) {
        const std::string dir = library + "/" + std::to_string(folder);
        QDir().mkpath(q(dir));
        for (int file = 0; file < 100; ++file) {
            const int fd = ::open((dir + "/" + std::to_string(file) + ".mp3").c_str(), O_CREAT | O_WRONLY, 0644);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
    }
    auto w = machine.started();
    // Written by the lambda below through references. They stay valid because take_drop does not
    // return before the search is over, so the timer fires while these locals exist.
    bool menu_seen = false, busy = false, animated = false;
    // Queued before the search starts, so it fires as soon as the search lets events run. It
    // records what it sees, as a failing QVERIFY inside the lambda would leave only the lambda.
    QTimer::singleShot(0, w.get(), [&] {
        busy = w->session().busy();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), w->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(w.get(), &event);
        menu_seen = w->popup_menu()->isVisible();
        animated = w->findChild<QTimer*>(QStringLiteral("statusTimer"))->isActive();
        // An open popup would otherwise remain over the window while the rest of the search runs.
        w->popup_menu()->hide();
    });
    w->session().take_drop({library});
    // Checked first: if the timer had fired after the search, or not at all, the other flags would
    // say nothing about a running search.
    QVERIFY2(busy, "the menu came after the search");
    QVERIFY(menu_seen);
    QVERIFY(animated);
    QVERIFY(w->add_files_dialog() != nullptr);
    // All files are there, so neither the batches nor the menu opened in between lost or doubled
    // an entry.
    QCOMPARE(candidates(*w).size(), std::size_t{100000});
}

void MainWindowTest::always_on_top_toggled_twice() {
    AppFixture machine;
    auto w = machine.started();
    QAction* on_top = w->findChild<QAction*>(QStringLiteral("alwaysOnTopAction"));
    // Changing a widget's window flags hides it in Qt, and showing it again may move it.
    // Visibility and geometry are therefore checked after each toggle.
    const QRect before = w->geometry();

    on_top->trigger();  // checked: to the bottom, no longer topmost
    QVERIFY(!on_top->isChecked());
    QVERIFY(!w->topmost());
    QVERIFY(!w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(w->isVisible());
    QCOMPARE(w->geometry(), before);

    on_top->trigger();  // unchecked: topmost again
    QVERIFY(on_top->isChecked());
    QVERIFY(w->topmost());
    QVERIFY(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The flag is checked on the QWindow too, since that is what the window system is told; the
    // widget's own flags could be right while the shown window still has the old ones.
    QVERIFY(w->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(w->isVisible());
    QCOMPARE(w->geometry(), before);

    // Set other than from the menu, the check mark follows.
    w->set_always_on_top(false);
    QVERIFY(!on_top->isChecked());
    QVERIFY(!w->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    w->set_always_on_top(true);
    QVERIFY(on_top->isChecked());
    QVERIFY(w->topmost());
}

void MainWindowTest::status_animation_cycle() {
    AppFixture machine;
    auto w = machine.started();
    // As a batch leaves it: caption "検索中", the timer on, the frame hidden, the label empty.
    w->show_caption(kCaptionSearching);
    // Turns the timer on but leaves the frame hidden; the first tick is what brings it up.
    w->show_status(StatusDisplay::Searching);
    auto* timer = w->findChild<QTimer*>(QStringLiteral("statusTimer"));
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 400);
    QWidget* frame = status_frame(*w);
    QLabel* status = label(*w, "statusLabel");
    QVERIFY(frame->isHidden());
    // The first tick shows the frame with the label still empty, and the steps begin with the
    // second. The fifth tick returns to the empty text, so a full cycle is covered.
    const QStringList expected = {QString(), QStringLiteral("検\u3000\u3000"), QStringLiteral("検索\u3000"),
                                  QStringLiteral("検索中"), QString()};
    for (const QString& text : expected) {
        // No events run inside this loop, so the real 400 ms timer cannot add a step of its own
        // between tick and comparison.
        tick(*w);
        QCOMPARE(status->text(), text);
        QVERIFY(!frame->isHidden());
        QVERIFY(!status->isHidden());
    }
    w->show_status(StatusDisplay::Resting);
    QVERIFY(!timer->isActive());
    QVERIFY(frame->isHidden());
    QVERIFY(status->isHidden());
}

void MainWindowTest::status_animation_leaves_other_text() {
    AppFixture machine;
    auto w = machine.started();
    auto* timer = w->findChild<QTimer*>(QStringLiteral("statusTimer"));
    w->show_status(StatusDisplay::Searching);
    // Brings the frame up first. The finished text is meant for a frame that is already showing,
    // and the checks below rely on it being there.
    tick(*w);
    QVERIFY(!status_frame(*w)->isHidden());
    // Written: the animation stops, and the label says so while the frame is up.
    w->show_status(StatusDisplay::Written);
    QVERIFY(!timer->isActive());
    QCOMPARE(label(*w, "statusLabel")->text(), QStringLiteral("出力完了!!"));
    // The timer is stopped, but tick calls its handler all the same. This stands for a late
    // timeout and shows that the finished text is not stepped on.
    tick(*w);
    tick(*w);
    QCOMPARE(label(*w, "statusLabel")->text(), QStringLiteral("出力完了!!"));
    QVERIFY(!status_frame(*w)->isHidden());
    w->show_status(StatusDisplay::Resting);
    QVERIFY(status_frame(*w)->isHidden());
}

void MainWindowTest::exit_sequence_data() {
    QTest::addColumn<bool>("close_box");
    QTest::newRow("menu 終了") << false;
    QTest::newRow("close box") << true;
}

void MainWindowTest::exit_sequence() {
    QFETCH(bool, close_box);
    AppFixture machine;
    auto w = machine.started();
    QSignalSpy ended(w.get(), &MainWindow::program_ended);
    // An empty folder still leads to the question, which gives the test an open dialog without any
    // media files.
    QDir().mkpath(q(machine.path("empty")));
    const auto nothing = file_urls({machine.path("empty")});
    QVERIFY(drop_on(w.get(), nothing.get()));
    QTRY_VERIFY(w->add_files_dialog() != nullptr);
    w->findChild<QAction*>(QStringLiteral("optionsAction"))->trigger();
    w->findChild<QAction*>(QStringLiteral("aboutAction"))->trigger();
    // QPointer turns null when its widget is deleted. A plain pointer would dangle after the exit,
    // which may either hide or destroy these windows.
    QPointer<QWidget> question = w->add_files_dialog();
    QPointer<QWidget> options = w->options_dialog();
    QPointer<QWidget> about = w->about_box();
    QVERIFY(question && options && about);
    QVERIFY(options->isVisible() && about->isVisible());

    if (close_box) {
        w->close();
    } else {
        w->findChild<QAction*>(QStringLiteral("quitAction"))->trigger();
    }
    QVERIFY(w->ended());
    QCOMPARE(ended.count(), 1);
    QVERIFY(!w->isVisible());
    // The session's options have to go as well, not just the dialog that shows them.
    QVERIFY(!w->session().options().exists());
    QVERIFY(w->options_dialog() == nullptr);
    QVERIFY(question.isNull() || !question->isVisible());
    QVERIFY(options.isNull() || !options->isVisible());
    QVERIFY(about.isNull() || !about->isVisible());

    // Both ways in turn still end the program once.
    w->close();
    // The menu action outlives the end of the program, since the MainWindow object itself is still
    // owned by w. Using it again must not emit program_ended a second time.
    w->findChild<QAction*>(QStringLiteral("quitAction"))->trigger();
    QCOMPARE(ended.count(), 1);
    // Runs what the exit has left queued while the window and the fixture still exist.
    settle();
}

void MainWindowTest::exit_during_search_stops_it() {
    AppFixture machine;
    for (int i = 0; i < 20; ++i) machine.file("tree/d" + std::to_string(i) + "/a.mp3");
    // The skipped question matters: a batch that went on after the quit would write the playlist
    // at once, and the check for the file would catch it.
    machine.settings("0,\"" + machine.playlist() + "\",0,1,1");
    auto w = machine.started();
    QSignalSpy ended(w.get(), &MainWindow::program_ended);
    // Waiting when the search starts, so it runs in the search's first let_events_run.
    QMetaObject::invokeMethod(
        w.get(), [&w] { w->findChild<QAction*>(QStringLiteral("quitAction"))->trigger(); },
        Qt::QueuedConnection);
    // Returns after the quit has been handled, so the checks follow without waiting. The queued
    // lambda has run by then, and its reference to w was valid throughout.
    w->session().take_drop(std::vector<std::string>{machine.path("tree")});
    QCOMPARE(ended.count(), 1);
    QVERIFY(w->ended());
    QVERIFY(w->session().ended());
    QVERIFY(machine.modals.messages.empty());
    QVERIFY(!AppFixture::exists(machine.playlist()));  // the stopped batch wrote nothing
    QVERIFY(w->add_files_dialog() == nullptr);
    settle();
}

void MainWindowTest::a_later_start_without_paths_brings_the_window_back() {
    AppFixture machine;
    auto w = machine.started();
    w->show_centred();
    // The window has to be on screen before it is minimized, or there is no state to come back
    // from.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->showMinimized();
    // The window system changes the state in its own time, so both the minimizing and the return
    // are waited for.
    QTRY_VERIFY(w->isMinimized());
    w->take_forwarded({}, QByteArray::fromStdString(machine.root()));
    QTRY_VERIFY(!w->isMinimized());
    QVERIFY(w->isVisible());
    QVERIFY(machine.modals.messages.empty());
    // An empty list of arguments is a request to show the window and must not start a search.
    QVERIFY(!w->session().busy());
}

void MainWindowTest::a_later_starts_message_keeps_clear_of_where_the_window_opened() {
    AppFixture machine;
    auto w = machine.started();
    w->show_centred();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // The later start knows only where a window opens: that covers the running one.
    const QRect opening = MainWindow::opening_rect();
    QVERIFY2(opening.contains(w->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                             .arg(w->geometry().x())
                                                             .arg(w->geometry().y())
                                                             .arg(w->geometry().width())
                                                             .arg(w->geometry().height())));
}

// Supplies main(), which creates the application object before any test makes a window.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
