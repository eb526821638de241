// The main window: its layout, the startup sequence, drops, the right-click
// menu, the always-on-top toggle, the status animation and the exit sequence.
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
#include "core/output/OutputTexts.h"
#include "tests/app/AppFixture.h"
#include "tests/app/DropEvents.h"

using namespace korimba;
using namespace korimba::testing;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

/// Ticks Timer1 once, as the timer itself would.
void tick(Form1& w) {
    auto* timer = w.findChild<QTimer*>(QStringLiteral("Timer1"));
    QVERIFY(timer != nullptr);
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection));
}

QLabel* label(Form1& w, const char* name) { return w.findChild<QLabel*>(QString::fromLatin1(name)); }

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layout_data();
    void layout();
    void window_and_fonts();
    void startup_first_run();
    void startup_desktop_ending_in_separator();
    void command_line_writes_and_quits_before_showing();
    void command_line_paths_resolve_in_working_folder();
    void empty_command_line_shows_nothing();
    void drop_targets_data();
    void drop_targets();
    void drop_keeps_the_order_of_the_list();
    void drop_without_files_data();
    void drop_without_files();
    void drop_during_search_waits_for_the_intake_end();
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

void MainWindowTest::layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("Frame1") << "Frame1" << QRect(0, 0, 1695, 855) << false;
    QTest::newRow("Label1") << "Label1" << QRect(240, 240, 1335, 255) << false;
    QTest::newRow("Label2") << "Label2" << QRect(360, 480, 1215, 255) << false;
    QTest::newRow("Frame2") << "Frame2" << QRect(0, 0, 1695, 855) << true;
    QTest::newRow("Label3") << "Label3" << QRect(120, 360, 1455, 255) << true;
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
    QCOMPARE(widget->isHidden(), hidden);
}

void MainWindowTest::window_and_fonts() {
    AppFixture machine;
    auto w = machine.started();
    QCOMPARE(w->windowTitle(), QStringLiteral("m3u 作るぞ"));
    QCOMPARE(w->size(), twips_rect(0, 0, 1680, 915, logical_dpi(w.get())).size());
    QCOMPARE(w->minimumSize(), w->maximumSize());  // fixed border
    const Qt::WindowFlags flags = w->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!w->windowIcon().isNull());
    QCOMPARE(label(*w, "Label1")->text(), QStringLiteral("ここにファイルを"));
    QCOMPARE(label(*w, "Label2")->text(), QStringLiteral("落とすがいい"));
    QVERIFY(w->acceptDrops());

    // The status label: the design's Gothic face or a Japanese stand-in, 9 pt bold.
    const QFont font = label(*w, "Label3")->font();
    QVERIFY(font.bold());
    QCOMPARE(font.pointSize(), 9);
    const QString family = QFontInfo(font).family();
    QVERIFY2(gothic_families().contains(family), qPrintable(family));
    // Every text fits in its label.
    for (const char* name : {"Label1", "Label2"}) {
        QLabel* l = label(*w, name);
        QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->width(), name);
    }
    label(*w, "Label3")->setText(QStringLiteral("出力完了!!"));
    QVERIFY(label(*w, "Label3")->fontMetrics().horizontalAdvance(QStringLiteral("出力完了!!")) <=
            label(*w, "Label3")->width());
}

void MainWindowTest::startup_first_run() {
    AppFixture machine;
    AppEnvironment env = machine.environment();
    const platform::CivilTime now{2024, 3, 25, 2, 58, 18};
    env.now = [now] { return now; };
    Form1 w(machine.modals, machine.clipboard, env);
    QSignalSpy captions(&w, &QWidget::windowTitleChanged);
    w.startup({}, machine.root());

    const std::string default_file = machine.desktop() + "/Favorites.m3u";
    QCOMPARE(q(AppFixture::read(machine.settings_path())), q("0,\"" + default_file + "\",0,0,1\r\n"));
    QCOMPARE(q(w.state().desktop_path), q(machine.desktop()));
    QCOMPARE(q(w.state().default_file), q(default_file));
    QCOMPARE(w.state().save_place_flg, 0);
    QCOMPARE(w.state().auto_end_flg, 0);
    QCOMPARE(w.state().no_add_chk_flg, 0);
    QCOMPARE(w.state().out_type, static_cast<std::int16_t>(1));
    QCOMPARE(q(w.collection().Text3), q(threshold_text(now)));
    // The options dialog exists from startup, hidden, showing the stored path.
    QVERIFY(w.options().exists());
    QVERIFY(w.options_window() != nullptr);
    QVERIFY(!w.options_window()->isVisible());
    QCOMPARE(q(w.options().form().Text1()), q(default_file));
    QVERIFY(w.topmost());
    QVERIFY(!w.ended());
    QCOMPARE(w.windowTitle(), QStringLiteral("m3u 作るぞ"));
    QVERIFY(machine.modals.messages.empty());
    QVERIFY(!w.isVisible());  // shown only after the startup
}

void MainWindowTest::startup_desktop_ending_in_separator() {
    AppFixture machine;
    AppEnvironment env = machine.environment();
    const std::string desk = machine.desktop() + "/";
    env.desktop_folder = [desk] { return desk; };
    Form1 w(machine.modals, machine.clipboard, env);
    w.startup({}, machine.root());
    QCOMPARE(q(w.state().default_file), q(machine.desktop() + "/Favorites.m3u"));
}

void MainWindowTest::command_line_writes_and_quits_before_showing() {
    AppFixture machine;
    const std::string a = machine.file("music/a.mp3");
    const std::string b = machine.file("music/sub/b.ogg");
    machine.file("music/notes.htm");
    machine.file("music/old.mp3", {}, 1200);  // written before the threshold
    const std::string c = machine.file("single/c.wav");
    machine.settings("0,\"" + machine.playlist() + "\",1,1,1");
    auto w = machine.window();
    QSignalSpy ended(w.get(), &Form1::program_ended);
    w->startup({machine.path("music"), c}, machine.root());

    QVERIFY(w->ended());
    QCOMPARE(ended.count(), 1);
    QVERIFY(!w->isVisible());
    QVERIFY(w->confirmation() == nullptr);
    QVERIFY(machine.modals.messages.empty());  // the automatic quit shows no message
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
    QCOMPARE(q(AppFixture::read(machine.playlist())), q(a + "\r\n\r\n"));
}

void MainWindowTest::empty_command_line_shows_nothing() {
    AppFixture machine;
    auto w = machine.started();
    QVERIFY(w->confirmation() == nullptr);
    QVERIFY(!AppFixture::exists(machine.playlist()));
    QVERIFY(w->collection().List1.empty());
}

void MainWindowTest::drop_targets_data() {
    QTest::addColumn<QString>("target");
    QTest::newRow("window") << "Form1";
    QTest::newRow("drop frame") << "Frame1";
    QTest::newRow("first label") << "Label1";
    QTest::newRow("second label") << "Label2";
}

void MainWindowTest::drop_targets() {
    QFETCH(QString, target);
    AppFixture machine;
    const std::string a = machine.file("music/a.mp3");
    const std::string b = machine.file("music/B.MP3");
    machine.file("music/cover.jpg");
    auto w = machine.started();
    QWidget* widget = target == QStringLiteral("Form1") ? w.get() : w->findChild<QWidget*>(target);
    QVERIFY(widget != nullptr);
    QSignalSpy captions(w.get(), &QWidget::windowTitleChanged);

    const auto data = file_urls({machine.path("music")});
    QVERIFY(drop_on(widget, data.get()));
    QTRY_VERIFY(w->confirmation() != nullptr);

    QCOMPARE(candidates(*w), (std::vector<std::string>{a, b}));  // the folder itself is cleaned away
    QVERIFY(w->confirmation()->isVisible());
    QVERIFY(!captions.isEmpty());
    QCOMPARE(captions.first().first().toString(), QStringLiteral("検索中"));
    QCOMPARE(w->windowTitle(), QStringLiteral("m3u 作るぞ"));
    // The intake end turns the status off before the confirmation.
    QVERIFY(!w->findChild<QTimer*>(QStringLiteral("Timer1"))->isActive());
    QVERIFY(w->findChild<QWidget*>(QStringLiteral("Frame2"))->isHidden());
}

void MainWindowTest::drop_keeps_the_order_of_the_list() {
    AppFixture machine;
    const std::string b = machine.file("two/b.mp3");
    const std::string a = machine.file("one/a.mp3");
    const std::string loose = machine.file("loose.wav");
    auto w = machine.started();
    const auto data = file_urls({machine.path("two"), loose, machine.path("one")});
    QVERIFY(drop_on(w.get(), data.get()));
    QTRY_VERIFY(w->confirmation() != nullptr);
    // Newest first: the paths were taken in in the order of the drop.
    QCOMPARE(std::vector<std::string>(w->collection().List1.begin(), w->collection().List1.end()),
             (std::vector<std::string>{machine.path("one"), loose, machine.path("two")}));
    QCOMPARE(candidates(*w), (std::vector<std::string>{loose, a, b}));
}

void MainWindowTest::drop_without_files_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("plain text") << "text";
    QTest::newRow("nothing") << "empty";
    QTest::newRow("remote address") << "remote";
}

void MainWindowTest::drop_without_files() {
    QFETCH(QString, kind);
    AppFixture machine;
    auto w = machine.started();
    std::unique_ptr<QMimeData> data;
    if (kind == QStringLiteral("text")) {
        data = plain_text(q(machine.path("music")));
    } else if (kind == QStringLiteral("empty")) {
        data = std::make_unique<QMimeData>();
    } else {
        data = std::make_unique<QMimeData>();
        data->setUrls({QUrl(QStringLiteral("https://example.invalid/a.mp3"))});
    }
    QSignalSpy captions(w.get(), &QWidget::windowTitleChanged);
    QVERIFY(drop_on(w.get(), data.get()));
    QTRY_VERIFY(w->confirmation() != nullptr);  // the intake end runs all the same
    QVERIFY(candidates(*w).empty());
    QVERIFY(w->collection().List1.empty());
    for (const auto& args : captions) QVERIFY(args.first().toString() != QStringLiteral("検索中"));
}

void MainWindowTest::drop_during_search_waits_for_the_intake_end() {
    AppFixture machine;
    const std::string a = machine.file("first/a.mp3");
    machine.file("first/x/y.txt");
    const std::string b = machine.file("second/b.mp3");
    machine.settings("0,\"" + machine.playlist() + "\",0,1,1");  // no confirmation, no quit
    auto w = machine.started();
    // The second drop is waiting when the first search starts: it arrives in
    // that search's first yield.
    const auto second = file_urls({machine.path("second")});
    QVERIFY(drop_on(w.get(), second.get()));
    w->intake().drop(std::vector<std::string>{machine.path("first")});
    settle();
    // Two batches, each written by its own intake end: the first output holds
    // the first drop, and the second replaced it with the second's. Had the
    // second run inside the first search, the first's files would be lost.
    QCOMPARE(machine.modals.take_texts(), (std::vector<std::string>{"作ってやったぞ", "作ってやったぞ"}));
    QCOMPARE(q(AppFixture::read(machine.playlist())), q(b + "\r\n\r\n"));
    QVERIFY(candidates(*w).empty());
    QCOMPARE(label(*w, "Label3")->text(), QStringLiteral("出力完了!!"));
}

void MainWindowTest::forwarded_arguments_are_a_command_line() {
    AppFixture machine;
    const std::string a = machine.file("Music/a.mp3");
    auto w = machine.started();
    w->take_forwarded({QByteArrayLiteral("MUSIC"), QByteArrayLiteral("nowhere")},
                      QByteArray::fromStdString(machine.root()));
    QVERIFY(w->confirmation() != nullptr);
    QCOMPARE(candidates(*w), (std::vector<std::string>{a}));
    QCOMPARE(std::vector<std::string>(w->collection().List1.begin(), w->collection().List1.end()),
             (std::vector<std::string>{machine.path("Music")}));
}

void MainWindowTest::menu_items() {
    AppFixture machine;
    auto w = machine.started();
    QMenu* menu = w->popup_menu();
    QCOMPARE(menu->objectName(), QStringLiteral("popup_mnu"));
    QCOMPARE(menu->title(), QStringLiteral("ポップアップ"));
    struct Item {
        QString name, caption;
        bool visible, separator;
    };
    const std::vector<Item> expected = {
        {"popup_mnu_mae", "常に手前に表示", true, false},
        {"popup_mnu_bou01", "", true, true},
        {"popup_mnu_opn", "オプション", true, false},
        {"popup_mnu_bou04", "", true, true},
        {"popup_mnu_edit", "プレイリスト エディタ", false, false},
        {"popup_mnu_bou02", "", false, true},
        {"", "ヘルプ", true, false},
        {"popup_mnu_bou03", "", true, true},
        {"popup_mnu_end", "終了", true, false},
    };
    const QList<QAction*> actions = menu->actions();
    QCOMPARE(actions.size(), static_cast<qsizetype>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QAction* action = actions[static_cast<qsizetype>(i)];
        if (!expected[i].name.isEmpty()) QCOMPARE(action->objectName(), expected[i].name);
        QCOMPARE(action->text(), expected[i].caption);
        QCOMPARE(action->isVisible(), expected[i].visible);
        QCOMPARE(action->isSeparator(), expected[i].separator);
    }
    QVERIFY(actions[0]->isCheckable());
    QVERIFY(actions[0]->isChecked());
    QMenu* help = actions[6]->menu();
    QVERIFY(help != nullptr);
    QCOMPARE(help->objectName(), QStringLiteral("popup_mnu_help"));
    QCOMPARE(help->actions().size(), 1);
    QCOMPARE(help->actions().first()->objectName(), QStringLiteral("popup_mnu_help_ver"));
    QCOMPARE(help->actions().first()->text(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
}

void MainWindowTest::right_click_opens_the_menu() {
    AppFixture machine;
    auto w = machine.started();
    for (const char* name : {"Label1", "Label2", "Frame1"}) {
        QWidget* target = w->findChild<QWidget*>(QString::fromLatin1(name));
        QContextMenuEvent event(QContextMenuEvent::Mouse, target->rect().center(),
                                target->mapToGlobal(target->rect().center()));
        QCoreApplication::sendEvent(target, &event);
        QTRY_VERIFY2(w->popup_menu()->isVisible(), name);
        w->popup_menu()->hide();
    }
    QVERIFY(w->confirmation() == nullptr);
}

void MainWindowTest::always_on_top_toggled_twice() {
    AppFixture machine;
    auto w = machine.started();
    QAction* mae = w->findChild<QAction*>(QStringLiteral("popup_mnu_mae"));
    const QRect before = w->geometry();

    mae->trigger();  // checked: to the bottom, no longer topmost
    QVERIFY(!mae->isChecked());
    QVERIFY(!w->topmost());
    QVERIFY(!w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(w->isVisible());
    QCOMPARE(w->geometry(), before);

    mae->trigger();  // unchecked: topmost again
    QVERIFY(mae->isChecked());
    QVERIFY(w->topmost());
    QVERIFY(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(w->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(w->isVisible());
    QCOMPARE(w->geometry(), before);
}

void MainWindowTest::status_animation_cycle() {
    AppFixture machine;
    auto w = machine.started();
    // As the intake leaves it: caption "検索中", Timer1 on, Frame2 hidden, Label3 empty.
    w->set_caption(kCaptionSearching);
    w->set_timer_enabled(true);
    QWidget* frame2 = w->findChild<QWidget*>(QStringLiteral("Frame2"));
    QLabel* label3 = label(*w, "Label3");
    QVERIFY(frame2->isHidden());
    const QStringList expected = {QString(), QStringLiteral("検\u3000\u3000"), QStringLiteral("検索\u3000"),
                                  QStringLiteral("検索中"), QString()};
    for (const QString& text : expected) {
        tick(*w);
        QCOMPARE(label3->text(), text);
        QVERIFY(!frame2->isHidden());
        QVERIFY(!label3->isHidden());
    }
    w->set_timer_enabled(false);
}

void MainWindowTest::status_animation_leaves_other_text() {
    AppFixture machine;
    auto w = machine.started();
    w->set_timer_enabled(true);
    w->set_status_text(kDoneStatus);
    tick(*w);
    tick(*w);
    QCOMPARE(label(*w, "Label3")->text(), QStringLiteral("出力完了!!"));
    w->set_timer_enabled(false);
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
    QSignalSpy ended(w.get(), &Form1::program_ended);
    const auto text = plain_text(QStringLiteral("x"));
    QVERIFY(drop_on(w.get(), text.get()));
    QTRY_VERIFY(w->confirmation() != nullptr);
    w->findChild<QAction*>(QStringLiteral("popup_mnu_opn"))->trigger();
    w->findChild<QAction*>(QStringLiteral("popup_mnu_help_ver"))->trigger();
    QPointer<QWidget> confirmation = w->confirmation();
    QPointer<QWidget> options = w->options_window();
    QPointer<QWidget> about = w->about_box();
    QVERIFY(confirmation && options && about);
    QVERIFY(options->isVisible() && about->isVisible());

    if (close_box) {
        w->close();
    } else {
        w->findChild<QAction*>(QStringLiteral("popup_mnu_end"))->trigger();
    }
    QVERIFY(w->ended());
    QCOMPARE(ended.count(), 1);
    QVERIFY(!w->isVisible());
    QVERIFY(!w->options().exists());
    QVERIFY(confirmation.isNull() || !confirmation->isVisible());
    QVERIFY(options.isNull() || !options->isVisible());
    QVERIFY(about.isNull() || !about->isVisible());

    // Both ways in turn still end the program once.
    w->close();
    w->findChild<QAction*>(QStringLiteral("popup_mnu_end"))->trigger();
    QCOMPARE(ended.count(), 1);
    settle();
}

void MainWindowTest::exit_during_search_stops_it() {
    AppFixture machine;
    for (int i = 0; i < 20; ++i) machine.file("tree/d" + std::to_string(i) + "/a.mp3");
    machine.settings("0,\"" + machine.playlist() + "\",0,1,1");
    auto w = machine.started();
    QSignalSpy ended(w.get(), &Form1::program_ended);
    // Waiting when the search starts, so it runs in the search's first yield.
    QMetaObject::invokeMethod(
        w.get(), [&w] { w->findChild<QAction*>(QStringLiteral("popup_mnu_end"))->trigger(); },
        Qt::QueuedConnection);
    w->intake().drop(std::vector<std::string>{machine.path("tree")});
    QCOMPARE(ended.count(), 1);
    QVERIFY(w->ended());
    QVERIFY(machine.modals.messages.empty());
    QVERIFY(!AppFixture::exists(machine.playlist()));  // the stopped batch wrote nothing
    QVERIFY(w->confirmation() == nullptr);
    settle();
}

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
