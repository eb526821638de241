// The add-files question: its window, its focus and tab order, and its three
// answers acting on the Session's lists.
#include <sys/file.h>
#include <sys/stat.h>

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/Twips.h"
#include "tests/app/AppFixture.h"
#include "tests/app/Clipping.h"
#include "tests/app/DropEvents.h"

using namespace korimba;
using namespace korimba::testing;

namespace {

// As a QString a text is printed readably, Japanese included, when a QCOMPARE fails.
QString q(const std::string& s) { return QString::fromStdString(s); }

// Looks a button up by its object name in whichever dialog is given, the options dialog too; null
// when there is no such button.
QPushButton* button(QWidget* dialog, const char* name) {
    return dialog->findChild<QPushButton*>(QString::fromLatin1(name));
}

/// Drops the folders and waits for the question.
AddFilesDialog* drop_and_ask(MainWindow& w, const std::vector<std::string>& paths) {
    // The drop is taken in by the event loop, not inside drop_on, so the question is polled for:
    // at most 100 waits of 10 ms, about a second. Null means that the drop was refused or that no
    // question came up in that time.
    const auto data = file_urls(paths);
    if (!drop_on(&w, data.get())) return nullptr;
    for (int i = 0; i < 100 && w.add_files_dialog() == nullptr; ++i) QTest::qWait(10);
    return w.add_files_dialog();
}

}  // namespace

// Qt Test runs each slot as a test; one with a partner ending in _data runs once for each row that
// partner adds. Tests of the dialog's own looks and keys build a bare AddFilesDialog, while those
// of what an answer does build an AppFixture, whose temporary folder keeps one test's files and
// settings away from the next.
class ConfirmationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void window();
    void layout_data();
    void layout();
    void focus_and_tab_order();
    void keys_press_the_focused_button_data();
    void keys_press_the_focused_button();
    void the_focused_button_is_drawn_as_the_one_return_presses();
    void stays_above_the_main_window_data();
    void stays_above_the_main_window();
    void buttons_report_their_answer_data();
    void buttons_report_their_answer();
    void answers_data();
    void answers();
    void second_drop_while_open_joins_the_list_data();
    void second_drop_while_open_joins_the_list();
    void drop_on_the_completion_message_is_taken_in_once_it_closes();
    void yes_then_another_drop_then_no_writes_both();
    void cancel_then_drop_starts_afresh();
    void escape_and_close_requests_leave_it_open();
    void drop_during_the_output_waits_for_it();
    void cancel_waiting_behind_no_does_not_empty_the_file();
    void skipped_when_the_settings_say_so();
    void playlist_in_use_writes_nothing();
    void failed_write_keeps_the_list_for_a_later_try();
    void read_only_playlist_is_kept_and_named();
    void a_cancelled_browse_leaves_the_stored_place();
};

void ConfirmationTest::window() {
    AddFilesDialog dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("addFilesDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("ファイル追加確認"));
    // The main window has to go on taking drops while the question is open, which a modal dialog
    // would prevent.
    QVERIFY(!dialog.isModal());
    const Qt::WindowFlags flags = dialog.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    // This hint turns off the title bar's default set of buttons, so that the ones tested below
    // can be missing.
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    // Sizes are given in twips, 1440 to the inch. At 96 dpi a pixel is 15 twips, and 3720 by 930
    // comes to 248 by 62 pixels.
    QCOMPARE(dialog.size(), twips_rect(0, 0, 3720, 930, logical_dpi(nullptr)).size());
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("questionLabel"))->text(),
             QStringLiteral("ファイルを追加しますか？"));
    // A bare dialog that has not been shown has no default button; the default follows the focus
    // once the window is active, which a later test looks at.
    for (const char* name : {"yesButton", "noButton", "cancelButton"})
        QVERIFY2(!button(&dialog, name)->isDefault(), name);

    dialog.show_centred(nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // What fits depends on the fonts of the machine the test runs on, so it is measured rather
    // than assumed; on a failure the message names each control that is cut off.
    const QStringList clipped = clipped_texts(&dialog);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
    // Centred but for the window frame, whose size is known only once shown.
    const QPoint offset = dialog.frameGeometry().center() - dialog.screen()->availableGeometry().center();
    // The Manhattan length adds the two distances: 10 across and 6 down still pass, 10 and 7 do
    // not.
    QVERIFY2(offset.manhattanLength() <= 16,
             qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
}

// The places are in twips as well: at 96 dpi the question lies at 56,8 and is 153 by 17 pixels.
// The three buttons share one size and stand 105 twips apart, with the same 105 left at the right
// edge of the 3720 wide dialog.
void ConfirmationTest::layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("twips");
    QTest::newRow("question") << "questionLabel"
                              << "ファイルを追加しますか？" << QRect(840, 120, 2295, 255);
    QTest::newRow("はい") << "yesButton"
                        << "はい" << QRect(120, 480, 1095, 375);
    QTest::newRow("いいえ") << "noButton"
                         << "いいえ" << QRect(1320, 480, 1095, 375);
    QTest::newRow("キャンセル") << "cancelButton"
                           << "キャンセル" << QRect(2520, 480, 1095, 375);
}

void ConfirmationTest::layout() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, twips);
    AddFilesDialog dialog;
    // Looked up as a plain QWidget, since the rows name a label as well as buttons.
    QWidget* widget = dialog.findChild<QWidget*>(name);
    QVERIFY(widget != nullptr);
    QCOMPARE(widget->geometry(),
             twips_rect(twips.x(), twips.y(), twips.width(), twips.height(), logical_dpi(nullptr)));
    // Both QLabel and QPushButton have a "text" property, so one line reads either.
    QCOMPARE(widget->property("text").toString(), caption);
}

// いいえ has the focus at first although it stands in the middle. Tab then goes back to はい and from
// there to キャンセル, so the tab order is the order on the screen, entered at its second place.
void ConfirmationTest::focus_and_tab_order() {
    AddFilesDialog dialog;
    dialog.show_centred(nullptr);
    // The focus can be relied on only once the window is active, so being exposed is not enough
    // here.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(dialog.focusWidget(), button(&dialog, "noButton"));
    // Each key goes to the widget that has the focus at that moment, so a wrong first step makes
    // the second fail too.
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
    QCOMPARE(dialog.focusWidget(), button(&dialog, "yesButton"));
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
    QCOMPARE(dialog.focusWidget(), button(&dialog, "cancelButton"));
}

// Three buttons times three keys make nine rows, named like "はい, Return". The answer travels as an
// int, so the enum needs no registration as a meta type.
void ConfirmationTest::keys_press_the_focused_button_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("answer");
    const std::vector<std::tuple<const char*, const char*, AddFilesAnswer>> buttons = {
        {"はい", "yesButton", AddFilesAnswer::Yes},
        {"いいえ", "noButton", AddFilesAnswer::No},
        {"キャンセル", "cancelButton", AddFilesAnswer::Cancel}};
    const std::vector<std::pair<const char*, int>> keys = {
        {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}, {"Space", Qt::Key_Space}};
    for (const auto& [caption, name, answer] : buttons)
        for (const auto& [key_name, key] : keys)
            QTest::addRow("%s, %s", caption, key_name) << name << key << static_cast<int>(answer);
}

void ConfirmationTest::keys_press_the_focused_button() {
    QFETCH(QString, name);
    QFETCH(int, key);
    QFETCH(int, answer);
    AddFilesDialog dialog;
    dialog.show_centred(nullptr);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // Collected in a list, so that a key reporting its answer twice fails as surely as one
    // reporting none.
    std::vector<AddFilesAnswer> answers;
    QObject::connect(&dialog, &AddFilesDialog::answered, [&answers](AddFilesAnswer a) { answers.push_back(a); });
    QPushButton* target = button(&dialog, name.toLatin1().constData());
    target->setFocus(Qt::TabFocusReason);
    // Key_Enter is the key of the number pad, and Qt marks its events with the keypad modifier;
    // Key_Return is the main one and comes without.
    QTest::keyClick(target, static_cast<Qt::Key>(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(answers, (std::vector<AddFilesAnswer>{static_cast<AddFilesAnswer>(answer)}));
}

// The focused button is drawn as the default one from the start (before any
// Tab), and it alone: no other button becomes the default when the focus
// moves or the dialog loses the keyboard.
void ConfirmationTest::the_focused_button_is_drawn_as_the_one_return_presses() {
    AppFixture machine;
    machine.file("one/a.mp3");
    auto w = machine.started();
    AddFilesDialog* dialog = drop_and_ask(*w, {machine.path("one")});
    QVERIFY(dialog != nullptr);
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    // Looks at all three buttons each time, so a second default button is noticed as well; a null
    // `focused` means that none may be the default.
    const auto drawn_default = [dialog](const char* focused, const char* when) {
        for (const char* name : {"yesButton", "noButton", "cancelButton"})
            QVERIFY2(button(dialog, name)->isDefault() == (focused != nullptr && qstrcmp(name, focused) == 0),
                     qPrintable(QStringLiteral("%1 %2").arg(name, when)));
    };
    drawn_default("noButton", "when the question opens");
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);  // to はい
    drawn_default("yesButton", "after a Tab");
    // Another window takes the keyboard: nothing is drawn as the default then.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    // Becoming inactive reaches the dialog as an event of its own, possibly after the main window
    // is active, so this is polled before the exact check.
    QTRY_VERIFY(!dialog->isActiveWindow() && !button(dialog, "yesButton")->isDefault());
    drawn_default(nullptr, "while the main window is active");
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QTRY_VERIFY(button(dialog, "yesButton")->isDefault());
    drawn_default("yesButton", "once active again");
    // The focus outlives the time in the background: it is still on はい, where the Tab put it, and
    // has not gone back to いいえ.
    QCOMPARE(dialog->focusWidget(), button(dialog, "yesButton"));
}

// The two rows differ in which window exists on the screen first: a question asked before the main
// window is shown has to end up above it just as one asked later does.
void ConfirmationTest::stays_above_the_main_window_data() {
    QTest::addColumn<bool>("from_the_command_line");
    QTest::newRow("asked after a drop") << false;
    QTest::newRow("asked by the command line, before the window shows") << true;
}

void ConfirmationTest::stays_above_the_main_window() {
    QFETCH(bool, from_the_command_line);
    AppFixture machine;
    const std::string a = machine.file("one/a.mp3");
    std::unique_ptr<MainWindow> w;
    if (from_the_command_line) {
        w = machine.window();
        w->startup({machine.path("one")}, machine.root());
        // No waiting here: the question for paths on the command line is up by the time startup
        // returns.
        QVERIFY(w->add_files_dialog() != nullptr);
        w->show_centred();  // after the question, as the program does
    } else {
        w = machine.started();
        QVERIFY(drop_and_ask(*w, {machine.path("one")}) != nullptr);
    }
    AddFilesDialog* dialog = w->add_files_dialog();
    QVERIFY(dialog != nullptr);
    // Owned by the main window, which the window manager keeps it above.
    QVERIFY(dialog->windowHandle() != nullptr);
    // The transient parent is the relation the window manager goes by, so it is compared directly
    // instead of the stacking on the screen.
    QCOMPARE(dialog->windowHandle()->transientParent(), w->windowHandle());
    // It has the keyboard: Return alone answers いいえ.
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(dialog));
    QCOMPARE(QApplication::focusWidget(), button(dialog, "noButton"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The file is read right after the key, so the answer has to be carried out within the key
    // press. Each path ends in CR LF, and one empty line closes the list.
    QCOMPARE(q(AppFixture::read(machine.playlist())), q(a + "\r\n\r\n"));
}

void ConfirmationTest::buttons_report_their_answer_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("answer");
    QTest::newRow("はい") << "yesButton" << static_cast<int>(AddFilesAnswer::Yes);
    QTest::newRow("いいえ") << "noButton" << static_cast<int>(AddFilesAnswer::No);
    QTest::newRow("キャンセル") << "cancelButton" << static_cast<int>(AddFilesAnswer::Cancel);
}

void ConfirmationTest::buttons_report_their_answer() {
    QFETCH(QString, name);
    QFETCH(int, answer);
    AddFilesDialog dialog;
    dialog.show_centred(nullptr);
    // click() needs no keyboard focus, so an exposed window is enough here, unlike in the test of
    // the keys.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    std::vector<AddFilesAnswer> answers;
    QObject::connect(&dialog, &AddFilesDialog::answered, [&answers](AddFilesAnswer a) { answers.push_back(a); });
    button(&dialog, name.toLatin1().constData())->click();
    QCOMPARE(answers, (std::vector<AddFilesAnswer>{static_cast<AddFilesAnswer>(answer)}));
    // Only reported: the receiver acts, then closes it.
    QVERIFY(dialog.isVisible());
}

// No row has both flags set: a list that was written is emptied. The case of a list kept because
// its writing failed has its own test below.
void ConfirmationTest::answers_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("candidates_kept");
    QTest::newRow("はい: keep the candidates, write nothing") << "yesButton" << false << true;
    QTest::newRow("いいえ: write now") << "noButton" << true << false;
    QTest::newRow("キャンセル: throw them away") << "cancelButton" << false << false;
}

void ConfirmationTest::answers() {
    QFETCH(QString, answer);
    QFETCH(bool, written);
    QFETCH(bool, candidates_kept);
    AppFixture machine;
    const std::string a = machine.file("music/a.mp3");
    const std::string b = machine.file("music/b.wma");
    auto w = machine.started();
    AddFilesDialog* dialog = drop_and_ask(*w, {machine.path("music")});
    QVERIFY(dialog != nullptr);
    // Becomes null by itself when the dialog is destroyed, while `dialog` would be left pointing
    // at freed memory.
    QPointer<AddFilesDialog> watch = dialog;

    button(dialog, answer.toLatin1().constData())->click();

    // The main window lets go of the dialog within the click, but its destruction may need the
    // event loop; that is why the next check is polled and this one is not.
    QVERIFY(w->add_files_dialog() == nullptr);
    QTRY_VERIFY(watch.isNull());  // closing destroys it
    // Holds for all three answers: even はい, which keeps the candidates, starts a new count of the
    // paths taken in.
    QVERIFY(taken_paths(*w).empty());
    const std::vector<std::string> kept =
        candidates_kept ? std::vector<std::string>{a, b} : std::vector<std::string>{};
    QCOMPARE(candidates(*w), kept);
    QCOMPARE(AppFixture::exists(machine.playlist()), written);
    if (written) {
        // Two entries, in the order of the candidate list, and the count in the message below
        // agrees with them.
        QCOMPARE(q(AppFixture::read(machine.playlist())), q(a + "\r\n" + b + "\r\n\r\n"));
        QCOMPARE(machine.modals.messages.size(), std::size_t{1});
        // The message says where the file went.
        QCOMPARE(q(machine.modals.messages[0].text), q("作ってやったぞ\n" + machine.playlist() + "\n2 件の項目を書き出しました。"));
        QCOMPARE(q(machine.modals.messages[0].title), QStringLiteral("m3u 作成完了"));
        QVERIFY(!machine.modals.messages[0].critical);
        QVERIFY(!machine.clipboard.content.has_value());  // emptied after a playlist
    } else {
        // A completion message belongs to a written file; keeping or dropping the list goes
        // without one.
        QVERIFY(machine.modals.messages.empty());
    }
}

void ConfirmationTest::second_drop_while_open_joins_the_list_data() {
    QTest::addColumn<bool>("on_the_question");
    QTest::newRow("on the main window") << false;
    // Centred over the main window it covers it: the question takes the drop.
    QTest::newRow("on the question") << true;
}

void ConfirmationTest::second_drop_while_open_joins_the_list() {
    QFETCH(bool, on_the_question);
    AppFixture machine;
    const std::string a = machine.file("one/a.mp3");
    const std::string b = machine.file("two/b.mp3");
    auto w = machine.started();
    AddFilesDialog* first = drop_and_ask(*w, {machine.path("one")});
    QVERIFY(first != nullptr);
    const auto data = file_urls({machine.path("two")});
    // The two arms are pointers to unrelated dialog and window classes, so one is cast to their
    // common base to give the conditional a type.
    QVERIFY(drop_on(on_the_question ? static_cast<QWidget*>(first) : w.get(), data.get()));
    const auto text = plain_text(QStringLiteral("not a file"));
    // Something that is no file is refused even by a question that accepts files.
    QVERIFY(!drop_on(first, text.get()));
    QTRY_COMPARE(candidates(*w).size(), std::size_t{2});
    // Gives a second question, if one were on its way, the chance to appear before the checks
    // below.
    settle();
    QCOMPARE(w->add_files_dialog(), first);  // the one dialog stays open
    QVERIFY(first->isVisible());
    // Counts the children of the main window, hidden ones included, so a second dialog that was
    // made but not shown would be found too.
    QCOMPARE(w->findChildren<AddFilesDialog*>().size(), 1);
    QCOMPARE(candidates(*w), (std::vector<std::string>{a, b}));
}

void ConfirmationTest::drop_on_the_completion_message_is_taken_in_once_it_closes() {
    AppFixture machine;
    const std::string a = machine.file("one/a.mp3");
    const std::string b = machine.file("two/b.mp3");
    auto w = machine.started();
    bool dropped = false;
    // Called while the completion message is open, which puts the drop right between the writing
    // and the end of the output step.
    machine.modals.while_open = [&](const MessageRequest& request) {
        // Drops once only, so that a further message could not start another round.
        if (dropped || !request.on_drop) return;
        dropped = true;
        request.on_drop({machine.path("two")});  // what the box hands on
        QVERIFY(candidates(*w).empty());  // the step has written; the drop waits for its end
    };
    button(drop_and_ask(*w, {machine.path("one")}), "noButton")->click();
    settle();
    QVERIFY(dropped);
    QCOMPARE(q(AppFixture::read(machine.playlist())), q(a + "\r\n\r\n"));
    // Taken in after the message: a collection of its own, with its own question.
    QTRY_VERIFY(w->add_files_dialog() != nullptr);
    // Only b is left: a was written and cleared before the drop was taken in.
    QCOMPARE(candidates(*w), (std::vector<std::string>{b}));
}

// はい puts nothing on the disk and leaves a among the candidates. The next drop adds b behind it,
// and いいえ then writes both in that order.
void ConfirmationTest::yes_then_another_drop_then_no_writes_both() {
    AppFixture machine;
    const std::string a = machine.file("one/a.mp3");
    const std::string b = machine.file("two/b.mp3");
    auto w = machine.started();
    button(drop_and_ask(*w, {machine.path("one")}), "yesButton")->click();
    QVERIFY(!AppFixture::exists(machine.playlist()));
    AddFilesDialog* again = drop_and_ask(*w, {machine.path("two")});
    QVERIFY(again != nullptr);
    button(again, "noButton")->click();
    QCOMPARE(q(AppFixture::read(machine.playlist())), q(a + "\r\n" + b + "\r\n\r\n"));
}

void ConfirmationTest::cancel_then_drop_starts_afresh() {
    AppFixture machine;
    machine.file("one/a.mp3");
    const std::string b = machine.file("two/b.mp3");
    auto w = machine.started();
    button(drop_and_ask(*w, {machine.path("one")}), "cancelButton")->click();
    button(drop_and_ask(*w, {machine.path("two")}), "noButton")->click();
    // The path of a is missing from the file: キャンセル threw it away, and nothing of the first batch
    // came along with the second.
    QCOMPARE(q(AppFixture::read(machine.playlist())), q(b + "\r\n\r\n"));
}

void ConfirmationTest::escape_and_close_requests_leave_it_open() {
    AppFixture machine;
    const std::string a = machine.file("one/a.mp3");
    auto w = machine.started();
    AddFilesDialog* dialog = drop_and_ask(*w, {machine.path("one")});
    QVERIFY(dialog != nullptr);
    // Esc is none of its answers, and it has no close box: neither Esc nor a
    // close request from the window system closes it, so the collection the
    // user still sees is the one the next answer acts on.
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
    // Sent to the dialog itself as well, so that the result does not hang on how the focused
    // button treats the key.
    QTest::keyClick(dialog, Qt::Key_Escape);
    // close() returns false when the window has turned the close event down.
    QVERIFY(!dialog->close());
    settle();
    QCOMPARE(w->add_files_dialog(), dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(candidates(*w), (std::vector<std::string>{a}));
    QVERIFY(!AppFixture::exists(machine.playlist()));
    // The refused requests must not have blocked the dialog: one of its own answers still closes
    // it and clears the list.
    button(dialog, "cancelButton")->click();
    QTRY_VERIFY(w->add_files_dialog() == nullptr);
    QVERIFY(candidates(*w).empty());
}

// The user changes their mind while the window is busy: "いいえ" and then
// "キャンセル" wait in the event queue. The キャンセル runs during the output
// step's event pass, but it cannot change what the step writes.
void ConfirmationTest::cancel_waiting_behind_no_does_not_empty_the_file() {
    AppFixture machine;
    const std::string a = machine.file("one/a.mp3");
    auto w = machine.started();
    AddFilesDialog* dialog = drop_and_ask(*w, {machine.path("one")});
    QVERIFY(dialog != nullptr);
    QPushButton* no = button(dialog, "noButton");
    QPushButton* cancel = button(dialog, "cancelButton");
    // The キャンセル is already waiting when いいえ is handled.
    QTimer::singleShot(0, cancel, &QPushButton::click);
    // click() handles いいえ before it returns. The timer can fire only when events are run, so the
    // キャンセル comes in during the output step or after it, never before.
    no->click();
    settle();
    QTRY_VERIFY(w->add_files_dialog() == nullptr);
    QCOMPARE(q(AppFixture::read(machine.playlist())), q(a + "\r\n\r\n"));
    // Exactly one message, counting one entry: the late キャンセル neither changed the count nor
    // brought a message of its own.
    QCOMPARE(machine.modals.take_texts(), (std::vector<std::string>{"作ってやったぞ\n" + machine.playlist() + "\n1 件の項目を書き出しました。"}));
    QVERIFY(candidates(*w).empty());
}

void ConfirmationTest::drop_during_the_output_waits_for_it() {
    AppFixture machine;
    const std::string a = machine.file("one/a.mp3");
    const std::string b = machine.file("two/b.mp3");
    auto w = machine.started();
    AddFilesDialog* first = drop_and_ask(*w, {machine.path("one")});
    QVERIFY(first != nullptr);
    // The output step runs the waiting events once; the drop is delivered then, not before.
    const auto data = file_urls({machine.path("two")});
    QVERIFY(drop_on(w.get(), data.get()));
    // The drop on the line above is still waiting when the answer is given, so いいえ acts on a list
    // that holds a alone.
    button(first, "noButton")->click();

    QCOMPARE(q(AppFixture::read(machine.playlist())), q(a + "\r\n\r\n"));
    settle();
    // Taken in afterwards, with a question of its own.
    QTRY_VERIFY(w->add_files_dialog() != nullptr);
    QVERIFY(w->add_files_dialog() != first);
    // b is neither lost nor written with the first list: it waits as the sole candidate for the
    // new question's answer.
    QCOMPARE(candidates(*w), (std::vector<std::string>{b}));
}

void ConfirmationTest::skipped_when_the_settings_say_so() {
    AppFixture machine;
    const std::string a = machine.file("one/a.mp3");
    // The line differs from that of the other tests in its first and fourth values; with it the
    // drop leads straight to the output.
    machine.settings("0,\"" + machine.playlist() + "\",0,1,1");
    auto w = machine.started();
    const auto data = file_urls({machine.path("one")});
    QVERIFY(drop_on(w.get(), data.get()));
    // There is no question to wait for, so the message serves as the sign that the file is
    // written.
    QTRY_COMPARE(machine.modals.messages.size(), std::size_t{1});
    QVERIFY(w->add_files_dialog() == nullptr);
    QCOMPARE(q(AppFixture::read(machine.playlist())), q(a + "\r\n\r\n"));
}

void ConfirmationTest::playlist_in_use_writes_nothing() {
    AppFixture machine;
    machine.file("one/a.mp3");
    const std::string old = machine.file("Desktop/Favorites.m3u", "old\r\n");
    auto w = machine.started();
    const int fd = ::open(old.c_str(), O_RDONLY);
    QVERIFY(fd >= 0);
    // A flock belongs to the opened file, not to the process, so the lock gets in the way of
    // another open made by this same program. Closing `fd` gives it up.
    QVERIFY(::flock(fd, LOCK_EX) == 0);  // as another program holding it would
    // A mark to find again: had the failed output emptied the clipboard, the comparison at the end
    // would show it.
    machine.clipboard.content = "kept";

    button(drop_and_ask(*w, {machine.path("one")}), "noButton")->click();
    ::close(fd);

    QCOMPARE(machine.modals.messages.size(), std::size_t{1});
    QCOMPARE(q(machine.modals.messages[0].text), QStringLiteral("そのファイルは使用中です。"));
    QCOMPARE(q(machine.modals.messages[0].title), QStringLiteral("警告"));
    QVERIFY(machine.modals.messages[0].critical);
    QCOMPARE(q(AppFixture::read(old)), QStringLiteral("old\r\n"));
    // A file in use costs the list, unlike the failures in the next two tests, which keep it for
    // another try.
    QVERIFY(candidates(*w).empty());
    QCOMPARE(q(machine.clipboard.content.value_or("")), QStringLiteral("kept"));
    // isHidden asks for the frame's own state, so the check does not pass merely because a window
    // around it is not visible.
    QVERIFY(w->findChild<QWidget*>(QStringLiteral("statusFrame"))->isHidden());
}

void ConfirmationTest::failed_write_keeps_the_list_for_a_later_try() {
    AppFixture machine;
    const std::string a = machine.file("one/a.mp3");
    const std::string target = machine.path("lists/x.m3u");  // its folder does not exist yet
    machine.settings("1,\"" + target + "\",0,0,1");
    auto w = machine.started();
    button(drop_and_ask(*w, {machine.path("one")}), "noButton")->click();

    QCOMPARE(machine.modals.messages.size(), std::size_t{1});
    const MessageRequest failure = machine.modals.messages[0];
    QCOMPARE(q(failure.title), QStringLiteral("m3u 作成失敗"));
    QVERIFY2(q(failure.text).contains(q(target)), failure.text.c_str());  // it names the file
    // A failed write is told as an ordinary message; the file in use above is told as a critical
    // one.
    QVERIFY(!failure.critical);
    QVERIFY(!AppFixture::exists(target));
    // The list outlives the failure, which is what lets the second half of the test write it.
    QCOMPARE(candidates(*w), (std::vector<std::string>{a}));
    QCOMPARE(w->windowTitle(), QStringLiteral("m3u 作るぞ"));
    QVERIFY(w->findChild<QWidget*>(QStringLiteral("statusFrame"))->isHidden());

    // With the folder made, the next batch's "いいえ" writes what was kept.
    QDir().mkpath(q(machine.path("lists")));
    // The dropped folder is empty, so it adds no candidate, yet the question comes up all the same
    // and its いいえ acts on the a kept from before.
    const auto nothing_new = file_urls({machine.path("lists")});
    QVERIFY(drop_on(w.get(), nothing_new.get()));
    QTRY_VERIFY(w->add_files_dialog() != nullptr);
    button(w->add_files_dialog(), "noButton")->click();
    // a stands in the file once: keeping it after the failure and asking again has not doubled it.
    QCOMPARE(q(AppFixture::read(target)), q(a + "\r\n\r\n"));
}

void ConfirmationTest::read_only_playlist_is_kept_and_named() {
    AppFixture machine;
    const std::string a = machine.file("one/a.mp3");
    const std::string target = machine.file("lists/x.m3u", "old\r\n");
    // Takes the write permission from everybody, the owner included, while the file can still be
    // read back below.
    QCOMPARE(::chmod(target.c_str(), 0444), 0);
    machine.settings("1,\"" + target + "\",0,0,1");
    auto w = machine.started();
    button(drop_and_ask(*w, {machine.path("one")}), "noButton")->click();

    QCOMPARE(machine.modals.messages.size(), std::size_t{1});
    const MessageRequest failure = machine.modals.messages[0];
    QCOMPARE(q(failure.title), QStringLiteral("m3u 作成失敗"));
    // The whole text is compared, since it promises two things that the checks below confirm: the
    // old file is untouched and the list is still there.
    QCOMPARE(q(failure.text), QStringLiteral("ファイルは読み取り専用のため書き込みませんでした。\n") + q(target) +
                                  QStringLiteral("\n元のファイルはそのままです。リストは消していません。"));
    QVERIFY(!failure.critical);
    QCOMPARE(q(AppFixture::read(target)), QStringLiteral("old\r\n"));
    QCOMPARE(candidates(*w), (std::vector<std::string>{a}));
}

void ConfirmationTest::a_cancelled_browse_leaves_the_stored_place() {
    // The designated place on, a browse cancelled before any file was chosen, then OK.
    AppFixture machine;
    const std::string a = machine.file("one/a.mp3");
    machine.settings("1,\"" + machine.path("x.m3u") + "\",0,0,1");
    auto w = machine.started();
    w->findChild<QAction*>(QStringLiteral("optionsAction"))->trigger();
    QVERIFY(w->options_dialog() != nullptr);
    // An empty optional stands for a cancelled save dialog. It has to be set before the click,
    // because the browse button asks for its answer while the click is handled.
    machine.modals.set_next_save_answer(std::nullopt);
    button(w->options_dialog(), "browseButton")->click();
    button(w->options_dialog(), "okButton")->click();
    // The OK must not take the cancelled browse for a chosen place.
    QVERIFY(!w->session().state().browsed);
    button(drop_and_ask(*w, {machine.path("one")}), "noButton")->click();
    // The path in the message is the one from the settings line, not the playlist on the desktop.
    QCOMPARE(machine.modals.take_texts(), (std::vector<std::string>{"作ってやったぞ\n" + machine.path("x.m3u") + "\n1 件の項目を書き出しました。"}));
    QVERIFY(candidates(*w).empty());
    QCOMPARE(q(AppFixture::read(machine.path("x.m3u"))), q(a + "\r\n\r\n"));
}

// Supplies main() with a QApplication and runs the slots. The .moc file is included below because
// the class with Q_OBJECT is declared in a .cpp file, and its meta-object code has to be compiled
// along with it.
QTEST_MAIN(ConfirmationTest)
#include "ConfirmationTest.moc"
