// The options dialog's window over the core's options model: its layout, the
// reactions of its controls, the browse button, OK and Cancel, and its
// lifecycle with the main window.
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/OptionsDialog.h"
#include "app/Twips.h"
#include "core/settings/OptionsModel.h"
#include "tests/app/AppFixture.h"
#include "tests/app/Clipping.h"

using namespace korimba;
using namespace korimba::testing;

namespace {

// Drives a started main window through the menu and real clicks and keys, then compares three
// places: the widgets on screen, the draft in session().options(), and the stored side, which is
// session().state() and the settings file. Each test builds its own AppFixture, writes a settings
// line first where it needs one, and only then starts the window, so no state passes between
// tests. A click changes the draft at once; OK carries it to the stored side, Cancel and Escape
// drop it. Answers for the save dialog are queued in machine.modals before the click that asks for
// them, and the requests and messages recorded there are checked afterwards.
QString q(const std::string& s) { return QString::fromStdString(s); }

// Searches the whole tree below the window, so controls inside the group boxes are found too.
// Gives null when no child has both the name and the type T; the callers use the result directly,
// so a renamed control ends in a crash rather than a failed check.
template <typename T = QWidget>
T* control(QWidget* window, const char* name) {
    return window->findChild<T*>(QString::fromLatin1(name));
}

/// Opens the options dialog from the menu and gives its window.
OptionsDialog* open_options(MainWindow& w) {
    // The dialog is read on the very next line, so this relies on the action's handler having run
    // by the time trigger() returns.
    w.findChild<QAction*>(QStringLiteral("optionsAction"))->trigger();
    return w.options_dialog();
}

/// Clicks a button, a tick box or an option as the user would.
void click(QWidget* widget) {
    // The cast gives null for a null widget as well as for one that is no button, so the check
    // below covers both.
    auto* button = qobject_cast<QAbstractButton*>(widget);
    // A failed QVERIFY returns from this helper alone. The calling test is marked as failed but
    // runs on with its next line.
    QVERIFY(button != nullptr);
    // QAbstractButton::click() does nothing on a disabled button, so tests must first enable a
    // control through the one it depends on.
    button->click();
}

// Reads the Disabled colour group because the path field is disabled in both states of the save
// place box; the Active group would not tell what is painted.
QColor field_background(OptionsDialog* dialog) {
    return control<QLineEdit>(dialog, "pathField")->palette().color(QPalette::Disabled, QPalette::Base);
}

}  // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data fills the table for
// the slot of the same name without that ending, which then runs once per row; renaming one
// without the other cuts the test off from its rows.
class OptionsDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layout_data();
    void layout();
    void nothing_clipped_data();
    void nothing_clipped();
    void keys_on_the_focused_control_data();
    void keys_on_the_focused_control();
    void opens_beside_the_main_window_and_the_question();
    void window_and_focus();
    void stored_settings_are_shown();
    void save_place_reaction();
    void quit_after_output_reaction_leaves_the_skip_tick();
    void format_options();
    void ok_writes_the_settings_and_closes();
    void ok_refused_stays_open_data();
    void ok_refused_stays_open();
    void cancel_drops_the_draft_data();
    void cancel_drops_the_draft();
    void browse_data();
    void browse();
    void browse_cancelled_keeps_the_field();
    void reopening_reads_the_file_again();
    void output_with_the_dialog_closed_builds_no_window_data();
    void output_with_the_dialog_closed_builds_no_window();
    void output_with_the_dialog_open_leaves_its_draft();
};

// Positions and sizes are in twips, 1440 to the inch, so at 96 dpi 15 twips make one pixel: OK at
// (1800, 2640) sized 1335 by 375 becomes (120, 176) sized 89 by 25. An empty caption, as for the
// path field, means that no text is compared.
void OptionsDialogTest::layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("twips");
    QTest::newRow("OK") << "okButton"
                        << "OK" << QRect(1800, 2640, 1335, 375);
    QTest::newRow("Cancel") << "cancelButton"
                            << "Cancel" << QRect(3240, 2640, 1335, 375);
    QTest::newRow("settings frame") << "settingsFrame"
                                    << "設定" << QRect(120, 120, 4455, 2415);
    QTest::newRow("save place") << "savePlaceCheckBox"
                                << "保存場所指定" << QRect(240, 240, 2055, 375);
    QTest::newRow("path field") << "pathField"
                                << "" << QRect(120, 600, 3735, 270);
    QTest::newRow("browse") << "browseButton"
                            << "…" << QRect(3960, 600, 375, 255);
    QTest::newRow("quit after output") << "quitAfterOutputCheckBox"
                                       << "自動終了" << QRect(240, 960, 2175, 255);
    QTest::newRow("skip question") << "skipQuestionCheckBox"
                                   << "ファイルの追加確認をしない" << QRect(240, 1320, 2775, 255);
    QTest::newRow("format frame") << "formatFrame"
                                  << "出力ファイル形式" << QRect(120, 1680, 4215, 615);
    QTest::newRow("playlist") << "playlistRadioButton"
                              << "ﾌﾟﾚｲﾘｽﾄ形式(*.m3u)" << QRect(120, 240, 1935, 255);
    QTest::newRow("html") << "htmlRadioButton"
                          << "html形式(*.htm)" << QRect(2160, 240, 1815, 255);
}

void OptionsDialogTest::layout() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, twips);
    AppFixture machine;
    auto w = machine.started();
    OptionsDialog* dialog = open_options(*w);
    QVERIFY(dialog != nullptr);
    QWidget* widget = dialog->findChild<QWidget*>(name);
    QVERIFY(widget != nullptr);
    const qreal dpi = logical_dpi(dialog);
    // Inside a group box the twips count from its contents rectangle.
    const auto* frame = qobject_cast<const QGroupBox*>(widget->parentWidget());
    // The parent decides the origin. OK sits directly in the dialog, so its cast gives null and
    // the plain conversion applies; the html option sits in a group box, so its 2160, 240 is
    // measured from inside that frame.
    QCOMPARE(widget->geometry(), frame != nullptr
                                     ? twips_rect_in(frame, twips.x(), twips.y(), twips.width(), twips.height(), dpi)
                                     : twips_rect(twips.x(), twips.y(), twips.width(), twips.height(), dpi));
    // A group box keeps its caption in title and has no text property, so it needs its own branch.
    if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        QCOMPARE(box->title(), caption);
    } else if (!caption.isEmpty()) {
        // Reading text by property name lets one line serve push buttons, tick boxes and radio
        // buttons alike.
        QCOMPARE(widget->property("text").toString(), caption);
        // Nothing is cut off before the next control on its row.
        for (QWidget* other :
             widget->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (other != widget && other->y() == widget->y() && other->x() > widget->x())
                QVERIFY2(widget->x() + text_width_needed(widget) <= other->x(), qPrintable(name));
    }
}

void OptionsDialogTest::nothing_clipped_data() {
    QTest::addColumn<QString>("settings");
    // The settings line holds, in order: save place, path, quit after output, skip question,
    // format. In the last field 1 is the playlist and 0 is html, so this row is everything off
    // with the playlist format.
    QTest::newRow("as created") << "0,\"\",0,0,1";
    QTest::newRow("everything on, a long path") << "1,\"/srv/music/lists/a rather long folder name/Favorites.m3u\",1,1,0";
}

void OptionsDialogTest::nothing_clipped() {
    QFETCH(QString, settings);
    AppFixture machine;
    machine.settings(settings.toStdString());
    auto w = machine.started();
    OptionsDialog* dialog = open_options(*w);
    // Texts are measured once the window is really on screen, when its styles and sizes have been
    // applied.
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const QStringList clipped = clipped_texts(dialog);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
}

// The last three columns are the expected outcome: whether the settings file changed, whether the
// dialog is still open, and whether a save dialog was asked for. Three keys on three buttons give
// nine rows, and the two rows for other controls make eleven.
void OptionsDialogTest::keys_on_the_focused_control_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("browsed");
    const std::vector<std::pair<const char*, int>> keys = {
        {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}, {"Space", Qt::Key_Space}};
    for (const auto& [key_name, key] : keys) {
        QTest::addRow("OK, %s", key_name) << "okButton" << key << true << false << false;
        QTest::addRow("Cancel, %s", key_name) << "cancelButton" << key << false << false << false;
        QTest::addRow("browse, %s", key_name) << "browseButton" << key << false << true << true;
    }
    // No button is the default: Enter elsewhere presses none.
    QTest::addRow("tick box, Return") << "quitAfterOutputCheckBox" << static_cast<int>(Qt::Key_Return) << false
                                      << true << false;
    QTest::addRow("option, Enter") << "htmlRadioButton" << static_cast<int>(Qt::Key_Enter) << false << true
                                   << false;
}

void OptionsDialogTest::keys_on_the_focused_control() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(bool, stored);
    QFETCH(bool, open);
    QFETCH(bool, browsed);
    AppFixture machine;
    // The ticked save place box enables the browse button, which could not take the focus
    // otherwise, and the filled path keeps OK from being refused for an empty field.
    machine.settings("1,\"" + machine.path("mine.m3u") + "\",0,0,1");
    const std::string before = AppFixture::read(machine.settings_path());
    auto w = machine.started();
    QPointer<OptionsDialog> dialog = open_options(*w);
    // Focus and key events depend on the active window, so the test waits for activation and not
    // just for the window to appear.
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    click(control(dialog, "quitAfterOutputCheckBox"));  // a change that only OK stores
    QWidget* target = control(dialog, focus.toLatin1().constData());
    // The tab reason makes this the same as arriving by keyboard, which is when a button might
    // start to present itself as the default.
    target->setFocus(Qt::TabFocusReason);
    QCOMPARE(dialog->focusWidget(), target);
    // No other button is drawn as the one the key presses.
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button != target) QVERIFY2(!button->isDefault(), qPrintable(button->objectName()));
    // No value means the user cancels the save dialog. The browse rows thus record a request
    // without changing the path, and the other rows leave the answer unused.
    machine.modals.set_next_save_answer(std::nullopt);
    const bool quit_before = w->session().state().quit_after_output;

    // Key_Enter is the key on the numeric keypad, and a real press of it carries the keypad
    // modifier; Return and Space carry none.
    QTest::keyClick(target, static_cast<Qt::Key>(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);

    QCOMPARE(machine.modals.save_requests.size(), std::size_t{browsed ? 1u : 0u});
    QCOMPARE(w->options_dialog() != nullptr, open);
    const std::string after = AppFixture::read(machine.settings_path());
    // The click on the quit box above makes the draft differ from the file, so OK must change the
    // third field from 0 to 1. Without that click OK could write the same line again and the
    // comparison would show nothing.
    QCOMPARE(after != before, stored);
    if (qobject_cast<QPushButton*>(target) == nullptr)
        QCOMPARE(w->session().state().quit_after_output, quit_before);  // Enter is no click on a tick box
}

// All three windows are compared by their frame geometry, which includes the title bar and
// borders. These are known only once a window is shown, hence the wait for exposure before the
// rectangles are read.
void OptionsDialogTest::opens_beside_the_main_window_and_the_question() {
    AppFixture machine;
    auto w = machine.started();
    w->ask_add_files();
    QVERIFY(QTest::qWaitForWindowExposed(w->add_files_dialog()));
    OptionsDialog* dialog = open_options(*w);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const QRect place = dialog->frameGeometry();
    // The available geometry leaves out space reserved by the desktop, such as a task bar, so the
    // whole frame must fit in what remains.
    QVERIFY(dialog->screen()->availableGeometry().contains(place));
    QVERIFY(!place.intersects(w->frameGeometry()));
    QVERIFY(!place.intersects(w->add_files_dialog()->frameGeometry()));
    // Opened again, it stays where it is.
    dialog->move(dialog->pos() + QPoint(5, 5));
    // Read back after the move instead of computed, so the comparison holds even if the window
    // system adjusts the position. The small shift tells staying put from being placed anew.
    const QPoint moved = dialog->pos();
    QCOMPARE(open_options(*w), dialog);
    QCOMPARE(dialog->pos(), moved);
}

void OptionsDialogTest::window_and_focus() {
    AppFixture machine;
    auto w = machine.started();
    OptionsDialog* dialog = open_options(*w);
    QVERIFY(dialog != nullptr);
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QCOMPARE(dialog->objectName(), QStringLiteral("optionsDialog"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Korimba - オプション"));
    QVERIFY(!dialog->isModal());
    // At 96 dpi this is 312 by 208 pixels. The size is that of the contents without the window
    // frame.
    QCOMPARE(dialog->size(), twips_rect(0, 0, 4680, 3120, logical_dpi(dialog)).size());
    const Qt::WindowFlags flags = dialog->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(dialog->focusWidget(), control(dialog, "okButton"));
    // Each key goes to whichever control has the focus at that moment, so the steps follow the
    // real tab chain: OK, Cancel, then the save place box.
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
    QCOMPARE(dialog->focusWidget(), control(dialog, "cancelButton"));
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
    QCOMPARE(dialog->focusWidget(), control(dialog, "savePlaceCheckBox"));
    // The main window goes on working: the dialog blocks nothing.
    QVERIFY(!QApplication::activeModalWidget());

    // Opening it again brings no second window.
    QCOMPARE(open_options(*w), dialog);
    // findChildren also finds hidden windows, so a second dialog left behind unseen would raise
    // the count.
    QCOMPARE(w->findChildren<OptionsDialog*>().size(), 1);
}

void OptionsDialogTest::stored_settings_are_shown() {
    AppFixture machine;
    // Every flag differs from the defaults seen in the other tests: save place, quit and skip are
    // on, and the final 0 selects html. A field that was not loaded would therefore show.
    machine.settings("1,\"/srv/lists/my list.m3u\",1,1,0");
    auto w = machine.started();
    OptionsDialog* dialog = open_options(*w);
    QCOMPARE(control<QLineEdit>(dialog, "pathField")->text(), QStringLiteral("/srv/lists/my list.m3u"));
    QVERIFY(!control(dialog, "pathField")->isEnabled());
    QVERIFY(control<QCheckBox>(dialog, "savePlaceCheckBox")->isChecked());
    QVERIFY(control<QCheckBox>(dialog, "quitAfterOutputCheckBox")->isChecked());
    QVERIFY(control<QCheckBox>(dialog, "skipQuestionCheckBox")->isChecked());
    QVERIFY(control(dialog, "skipQuestionCheckBox")->isEnabled());
    QVERIFY(control(dialog, "browseButton")->isEnabled());
    QVERIFY(!control<QRadioButton>(dialog, "playlistRadioButton")->isChecked());
    QVERIFY(control<QRadioButton>(dialog, "htmlRadioButton")->isChecked());
    // With the box ticked, the disabled field is painted in the normal input colour. The expected
    // colour comes from the application's Active group, not its Disabled one.
    QCOMPARE(field_background(dialog), QGuiApplication::palette().color(QPalette::Active, QPalette::Base));
    QCOMPARE(w->session().state().format, OutputFormat::HtmlList);
}

// Without a settings line from the test the box starts unticked, with browse disabled and the
// field in the button colour. Ticking and unticking must lead back to exactly that state.
void OptionsDialogTest::save_place_reaction() {
    AppFixture machine;
    auto w = machine.started();
    OptionsDialog* dialog = open_options(*w);
    const QPalette& system = QGuiApplication::palette();
    QVERIFY(!control(dialog, "browseButton")->isEnabled());
    QCOMPARE(field_background(dialog), system.color(QPalette::Active, QPalette::Button));

    click(control(dialog, "savePlaceCheckBox"));
    QVERIFY(!w->session().state().use_save_path);  // the draft only, until OK
    // The draft changes with the click while the stored flag checked above stays off; the pair
    // shows that the click reached the model and went no further.
    QVERIFY(w->session().options().save_to_chosen_place());
    QVERIFY(control(dialog, "browseButton")->isEnabled());
    QCOMPARE(field_background(dialog), system.color(QPalette::Active, QPalette::Base));
    QVERIFY(!control(dialog, "pathField")->isEnabled());  // never typed into, ticked or not

    click(control(dialog, "savePlaceCheckBox"));
    QVERIFY(!w->session().state().use_save_path);
    QVERIFY(!control(dialog, "browseButton")->isEnabled());
    QCOMPARE(field_background(dialog), system.color(QPalette::Active, QPalette::Button));
}

// Unticking quit disables the skip box but keeps its tick, and OK stores that tick even though the
// box is disabled.
void OptionsDialogTest::quit_after_output_reaction_leaves_the_skip_tick() {
    AppFixture machine;
    auto w = machine.started();
    // A reference, not a copy, so the checks further down read the values as OK has left them.
    const ProgramState& state = w->session().state();
    OptionsDialog* dialog = open_options(*w);
    QVERIFY(!control(dialog, "skipQuestionCheckBox")->isEnabled());
    click(control(dialog, "quitAfterOutputCheckBox"));
    QVERIFY(control(dialog, "skipQuestionCheckBox")->isEnabled());
    // This must follow the click on the quit box, since the skip box is disabled until then and
    // would ignore it.
    click(control(dialog, "skipQuestionCheckBox"));
    QVERIFY(!state.skip_add_question);  // the draft only, until OK
    click(control(dialog, "quitAfterOutputCheckBox"));
    QVERIFY(!control(dialog, "skipQuestionCheckBox")->isEnabled());
    QVERIFY(control<QCheckBox>(dialog, "skipQuestionCheckBox")->isChecked());
    click(control(dialog, "okButton"));
    QVERIFY(!state.quit_after_output);
    QVERIFY(state.skip_add_question);
}

// Goes to html, back to the playlist and to html again, so that each option is seen to clear the
// other. The stored format stays Playlist until OK.
void OptionsDialogTest::format_options() {
    AppFixture machine;
    auto w = machine.started();
    OptionsDialog* dialog = open_options(*w);
    QVERIFY(control<QRadioButton>(dialog, "playlistRadioButton")->isChecked());
    click(control(dialog, "htmlRadioButton"));
    QCOMPARE(w->session().options().format(), std::optional<OutputFormat>(OutputFormat::HtmlList));
    QVERIFY(!control<QRadioButton>(dialog, "playlistRadioButton")->isChecked());
    click(control(dialog, "playlistRadioButton"));
    QVERIFY(!control<QRadioButton>(dialog, "htmlRadioButton")->isChecked());
    click(control(dialog, "htmlRadioButton"));
    QCOMPARE(w->session().state().format, OutputFormat::Playlist);  // the draft only, until OK
    click(control(dialog, "okButton"));
    QCOMPARE(w->session().state().format, OutputFormat::HtmlList);
}

void OptionsDialogTest::ok_writes_the_settings_and_closes() {
    AppFixture machine;
    auto w = machine.started();
    QPointer<OptionsDialog> dialog = open_options(*w);
    click(control(dialog, "quitAfterOutputCheckBox"));
    click(control(dialog, "htmlRadioButton"));
    click(control(dialog, "okButton"));
    // The path is written even though save place is off: the line holds the field's text, here the
    // default playlist. The two clicks account for quit 1 and format 0, and the line ends in CR
    // LF.
    QCOMPARE(q(AppFixture::read(machine.settings_path())), q("0,\"" + machine.playlist() + "\",1,0,0\r\n"));
    QVERIFY(!w->session().options().exists());
    QVERIFY(w->options_dialog() == nullptr);
    // options_dialog() is null at once, but the window object is destroyed later from the event
    // loop. QTRY_VERIFY keeps that loop running until the QPointer clears.
    QTRY_VERIFY(dialog.isNull());
    QVERIFY(machine.modals.messages.empty());
}

// In the first row nothing is browsed, so the save place box stays unticked, and OK is still
// refused for the empty field. The second row starts from a valid path and brings the quote in
// through the browse button.
void OptionsDialogTest::ok_refused_stays_open_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("browsed");
    QTest::addColumn<QString>("text_start");
    QTest::addColumn<QString>("title");
    QTest::newRow("empty path field") << "0,\"\",0,0,1" << ""
                                      << "保存場所を指定してください"
                                      << "保存場所を指定してください";
    // The settings line cannot hold a double quote.
    QTest::newRow("path the settings cannot hold") << "0,\"%1\",0,0,1" << "/x/a\"b"
                                                   << "保存場所のパスに二重引用符"
                                                   << "Korimba - オプション";
}

void OptionsDialogTest::ok_refused_stays_open() {
    QFETCH(QString, settings);
    QFETCH(QString, browsed);
    QFETCH(QString, text_start);
    QFETCH(QString, title);
    AppFixture machine;
    // %1 is replaced by the default playlist's path. The first row has no such marker, so its text
    // passes through unchanged.
    machine.settings(settings.arg(q(machine.playlist())).toStdString());
    auto w = machine.started();
    OptionsDialog* dialog = open_options(*w);
    if (!browsed.isEmpty()) {
        // The box has to be ticked first, because it enables the browse button.
        click(control(dialog, "savePlaceCheckBox"));
        machine.modals.set_next_save_answer(browsed.toStdString());
        click(control(dialog, "browseButton"));
    } else {
        QCOMPARE(control<QLineEdit>(dialog, "pathField")->text(), QString());
    }
    // Taken after browsing, so the later comparison is with what the user last saw and not with
    // the stored path.
    const QString field = control<QLineEdit>(dialog, "pathField")->text();
    const std::string before = AppFixture::read(machine.settings_path());
    click(control(dialog, "okButton"));
    QCOMPARE(machine.modals.messages.size(), std::size_t{1});
    // Only the start is compared, which leaves the rest of the message free to change.
    QVERIFY2(q(machine.modals.messages[0].text).startsWith(text_start), machine.modals.messages[0].text.c_str());
    QCOMPARE(q(machine.modals.messages[0].title), title);
    QVERIFY(!machine.modals.messages[0].critical);
    // Over the dialog, so that the dialog on top does not hide it.
    QCOMPARE(machine.modals.message_parents[0].data(), static_cast<QWidget*>(dialog));
    // Nothing stored; the dialog stays with what the user chose.
    QCOMPARE(w->options_dialog(), dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(control<QLineEdit>(dialog, "pathField")->text(), field);
    // The tick must survive the refusal: on in the row that browsed, off in the row that did not.
    QCOMPARE(control<QCheckBox>(dialog, "savePlaceCheckBox")->isChecked(), !browsed.isEmpty());
    QCOMPARE(q(AppFixture::read(machine.settings_path())), q(before));
}

void OptionsDialogTest::cancel_drops_the_draft_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel") << false;
    QTest::newRow("Escape") << true;
}

// Both ways out must leave the same result: draft gone, file and state untouched, no message, and
// a reopened dialog that shows neither tick.
void OptionsDialogTest::cancel_drops_the_draft() {
    QFETCH(bool, escape);
    AppFixture machine;
    auto w = machine.started();
    const ProgramState& state = w->session().state();
    const std::string before = AppFixture::read(machine.settings_path());
    QPointer<OptionsDialog> dialog = open_options(*w);
    click(control(dialog, "quitAfterOutputCheckBox"));
    // Works only after the click above, which enables this box. In the other order the skip check
    // after reopening would prove nothing.
    click(control(dialog, "skipQuestionCheckBox"));
    if (escape) {
        QTest::keyClick(dialog, Qt::Key_Escape);
    } else {
        click(control(dialog, "cancelButton"));
    }
    QVERIFY(!w->session().options().exists());
    QVERIFY(w->options_dialog() == nullptr);
    // Waiting for the old window to go makes sure the dialog opened below is a new one and not the
    // cancelled one.
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(q(AppFixture::read(machine.settings_path())), q(before));
    QVERIFY(machine.modals.messages.empty());
    QVERIFY(!state.quit_after_output);
    QVERIFY(!state.skip_add_question);
    dialog = open_options(*w);
    QVERIFY(!control<QCheckBox>(dialog, "quitAfterOutputCheckBox")->isChecked());
    QVERIFY(!control<QCheckBox>(dialog, "skipQuestionCheckBox")->isChecked());
    QVERIFY(!state.quit_after_output);
}

// An m3u ending counts in any case and is kept as typed. Anything else gets .m3u added and not
// swapped in, so /x/a.htm becomes /x/a.htm.m3u.
void OptionsDialogTest::browse_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("chosen_file");
    QTest::newRow("no ending") << "/x/list"
                               << "/x/list.m3u";
    QTest::newRow("capital ending kept") << "/x/a.M3U"
                                         << "/x/a.M3U";
    QTest::newRow("other ending") << "/x/a.htm"
                                  << "/x/a.htm.m3u";
}

void OptionsDialogTest::browse() {
    QFETCH(QString, chosen);
    QFETCH(QString, chosen_file);
    AppFixture machine;
    auto w = machine.started();
    const ProgramState& state = w->session().state();
    OptionsDialog* dialog = open_options(*w);
    click(control(dialog, "savePlaceCheckBox"));
    // The answer is queued before the click because the request is made and answered within it.
    machine.modals.set_next_save_answer(chosen.toStdString());
    click(control(dialog, "browseButton"));

    QCOMPARE(machine.modals.save_requests.size(), std::size_t{1});
    const SaveFileRequest& request = machine.modals.save_requests[0];
    QCOMPARE(q(request.title), QStringLiteral("名前を付けて保存"));
    QCOMPARE(request.filters.size(), std::size_t{2});
    QCOMPARE(q(request.filters[0].first), QStringLiteral("m3uファイル(*.m3u)"));
    QCOMPARE(q(request.filters[0].second), QStringLiteral("*.m3u"));
    QCOMPARE(q(request.filters[1].first), QStringLiteral("すべてのファイル(*.*)"));
    QCOMPARE(q(request.initial_folder), q(machine.desktop() + "/"));
    QCOMPARE(q(request.initial_name), q(machine.playlist()));  // on the path field's file
    QVERIFY(request.overwrite_prompt);
    // Over the dialog, so that the dialog on top does not hide it.
    QCOMPARE(machine.modals.save_parents[0].data(), static_cast<QWidget*>(dialog));

    QVERIFY(!state.browsed);  // the draft only, until OK
    QCOMPARE(control<QLineEdit>(dialog, "pathField")->text(), chosen_file);
    // The draft keeps the name as the user gave it, while the field shows it with the ending:
    // /x/list here against /x/list.m3u there.
    QCOMPARE(q(w->session().options().browse_name()), chosen);
    click(control(dialog, "okButton"));
    QVERIFY(state.browsed);
    QCOMPARE(q(state.chosen_file), chosen_file);

    // The next browse opens on the file chosen, also after closing and reopening.
    dialog = open_options(*w);
    machine.modals.set_next_save_answer(chosen.toStdString());
    click(control(dialog, "browseButton"));
    QCOMPARE(machine.modals.save_requests.size(), std::size_t{2});
    // The first request opened on the default playlist. This one must open on the completed name,
    // which OK stored; the stored tick also leaves browse enabled in the reopened dialog.
    QCOMPARE(q(machine.modals.save_requests[1].initial_name), chosen_file);
    QVERIFY(!machine.modals.unexpected_save_dialog);
}

// Cancelling the save dialog must leave no trace in the field, in the draft's browse name or in
// the stored state.
void OptionsDialogTest::browse_cancelled_keeps_the_field() {
    AppFixture machine;
    auto w = machine.started();
    const ProgramState& state = w->session().state();
    OptionsDialog* dialog = open_options(*w);
    click(control(dialog, "savePlaceCheckBox"));
    const QString before = control<QLineEdit>(dialog, "pathField")->text();
    machine.modals.set_next_save_answer(std::nullopt);
    click(control(dialog, "browseButton"));
    QCOMPARE(control<QLineEdit>(dialog, "pathField")->text(), before);
    QVERIFY(!state.browsed);
    QVERIFY(w->session().options().browse_name().empty());
    QVERIFY(state.chosen_file.empty());
}

void OptionsDialogTest::reopening_reads_the_file_again() {
    AppFixture machine;
    auto w = machine.started();
    OptionsDialog* dialog = open_options(*w);
    click(control(dialog, "quitAfterOutputCheckBox"));
    machine.settings("1,\"/elsewhere/x.m3u\",0,0,1");  // changed behind the dialog's back
    // The menu action on an open dialog keeps the window but loads the settings file again, so the
    // draft is replaced by what the file says now.
    QCOMPARE(open_options(*w), dialog);
    QVERIFY(!control<QCheckBox>(dialog, "quitAfterOutputCheckBox")->isChecked());  // the unsaved click is undone
    QVERIFY(control<QCheckBox>(dialog, "savePlaceCheckBox")->isChecked());
    QCOMPARE(control<QLineEdit>(dialog, "pathField")->text(), QStringLiteral("/elsewhere/x.m3u"));
}

// The column names the button that closes the dialog before the output; empty means it was never
// opened.
void OptionsDialogTest::output_with_the_dialog_closed_builds_no_window_data() {
    QTest::addColumn<QString>("closed_by");
    QTest::newRow("never opened") << "";
    QTest::newRow("Cancel") << "cancelButton";
    QTest::newRow("OK") << "okButton";
}

void OptionsDialogTest::output_with_the_dialog_closed_builds_no_window() {
    QFETCH(QString, closed_by);
    AppFixture machine;
    machine.file("one/a.mp3");
    // Save place is on, so the output goes to lists/x.m3u. The skip flag in the fourth field is on
    // as well, and quit is off, so the program stays open to be examined afterwards.
    machine.settings("1,\"" + machine.path("lists/x.m3u") + "\",0,1,1");
    // Made beforehand so that the list can be written into this folder.
    QDir().mkpath(q(machine.path("lists")));
    auto w = machine.started();
    if (!closed_by.isEmpty()) {
        QPointer<OptionsDialog> dialog = open_options(*w);
        QVERIFY(dialog != nullptr);
        click(control(dialog, closed_by.toLatin1().constData()));
        QVERIFY(!w->session().options().exists());
        QTRY_VERIFY(dialog.isNull());  // a closed window is deleted later
    }

    w->session().take_drop(std::vector<std::string>{machine.path("one")});
    settle();

    // The output went to the stored place; its path field step touched the
    // dialog (a closed one is created again, hidden and unticked, and shows
    // the desktop's Favorites.m3u; the one of the startup stays ticked and
    // shows the chosen file, none yet), but a hidden dialog has no window.
    QVERIFY(AppFixture::exists(machine.path("lists/x.m3u")));
    const OptionsModel& options = w->session().options();
    QVERIFY(options.exists());
    QVERIFY(!options.shown());
    const bool recreated = !closed_by.isEmpty();
    // Never opened: the box is ticked and the path empty. Closed by either button: the box is
    // unticked and the path is the default playlist.
    QCOMPARE(options.save_to_chosen_place(), !recreated);
    QCOMPARE(q(options.path_text()), recreated ? q(machine.playlist()) : QString());
    QVERIFY(w->options_dialog() == nullptr);
    // A direct search of the children, because options_dialog() being null would not rule out a
    // window that exists unseen.
    QVERIFY(w->findChild<OptionsDialog*>() == nullptr);
    // Compares the full list of messages, so an extra one fails too. The single mp3 gives the
    // count of 1.
    QCOMPARE(machine.modals.take_texts(), (std::vector<std::string>{"作ってやったぞ\n" + machine.path("lists/x.m3u") + "\n1 件の項目を書き出しました。"}));

    // Opened afterwards, it shows the stored settings again.
    OptionsDialog* dialog = open_options(*w);
    QVERIFY(dialog != nullptr);
    QVERIFY(dialog->isVisible());
    QVERIFY(control<QCheckBox>(dialog, "savePlaceCheckBox")->isChecked());
    QCOMPARE(control<QLineEdit>(dialog, "pathField")->text(), q(machine.path("lists/x.m3u")));
}

void OptionsDialogTest::output_with_the_dialog_open_leaves_its_draft() {
    // A shown dialog holds the user's draft: the output step leaves its path field alone.
    AppFixture machine;
    machine.file("one/a.mp3");
    // Save place is off, so the output goes to the default playlist and not to the path shown. The
    // two differ, so a field overwritten by the output step would be noticed.
    machine.settings("0,\"/elsewhere/x.m3u\",0,1,1");
    auto w = machine.started();
    OptionsDialog* dialog = open_options(*w);
    QCOMPARE(control<QLineEdit>(dialog, "pathField")->text(), QStringLiteral("/elsewhere/x.m3u"));
    w->session().take_drop(std::vector<std::string>{machine.path("one")});
    QVERIFY(AppFixture::exists(machine.playlist()));
    QCOMPARE(w->options_dialog(), dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(control<QLineEdit>(dialog, "pathField")->text(), QStringLiteral("/elsewhere/x.m3u"));
}

// Supplies main(), creates the application object the widgets need and runs the slots. The moc
// include after it is required because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_MAIN(OptionsDialogTest)
#include "OptionsDialogTest.moc"
