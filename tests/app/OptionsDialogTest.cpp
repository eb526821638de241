// The options dialog's window over the core's options form: its layout, the
// reactions of its controls, the browse button, OK and Cancel, and its
// lifecycle with the main window.
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/Form3.h"
#include "app/Twips.h"
#include "core/settings/OptionsForm.h"
#include "tests/app/AppFixture.h"

using namespace korimba;
using namespace korimba::testing;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

template <typename T = QWidget>
T* control(QWidget* window, const char* name) {
    return window->findChild<T*>(QString::fromLatin1(name));
}

/// Opens the options dialog from the menu and gives its window.
Form3* open_options(Form1& w) {
    w.findChild<QAction*>(QStringLiteral("popup_mnu_opn"))->trigger();
    return w.options_window();
}

/// Clicks a button, a tick box or an option as the user would.
void click(QWidget* widget) {
    auto* button = qobject_cast<QAbstractButton*>(widget);
    QVERIFY(button != nullptr);
    button->click();
}

QColor field_background(Form3* dialog) {
    return control<QLineEdit>(dialog, "Text1")->palette().color(QPalette::Disabled, QPalette::Base);
}

}  // namespace

class OptionsDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layout_data();
    void layout();
    void window_and_focus();
    void stored_settings_are_shown();
    void save_place_reaction();
    void auto_end_reaction_leaves_the_skip_tick();
    void format_options();
    void ok_writes_the_settings_and_closes();
    void ok_with_empty_path_field_stays_open();
    void cancel_keeps_the_changes_but_not_the_file();
    void browse_data();
    void browse();
    void browse_cancelled_keeps_the_field();
    void reopening_reads_the_file_again();
    void output_after_closing_recreates_it_hidden();
};

void OptionsDialogTest::layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("twips");
    QTest::newRow("Command1") << "Command1"
                              << "OK" << QRect(1800, 2640, 1335, 375);
    QTest::newRow("Command2") << "Command2"
                              << "Cancel" << QRect(3240, 2640, 1335, 375);
    QTest::newRow("Frame1") << "Frame1"
                            << "設定" << QRect(120, 120, 4455, 2415);
    QTest::newRow("Check1") << "Check1"
                            << "保存場所指定" << QRect(240, 240, 2055, 375);
    QTest::newRow("Text1") << "Text1"
                           << "" << QRect(120, 600, 3735, 270);
    QTest::newRow("Command3") << "Command3"
                              << "…" << QRect(3960, 600, 375, 255);
    QTest::newRow("Check2") << "Check2"
                            << "自動終了" << QRect(240, 960, 2175, 255);
    QTest::newRow("Check3") << "Check3"
                            << "ファイルの追加確認をしない" << QRect(240, 1320, 2775, 255);
    QTest::newRow("Frame2") << "Frame2"
                            << "出力ファイル形式" << QRect(120, 1680, 4215, 615);
    QTest::newRow("Option1") << "Option1"
                             << "ﾌﾟﾚｲﾘｽﾄ形式(*.m3u)" << QRect(120, 240, 1935, 255);
    QTest::newRow("Option2") << "Option2"
                             << "html形式(*.htm)" << QRect(2160, 240, 1815, 255);
}

void OptionsDialogTest::layout() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, twips);
    AppFixture machine;
    auto w = machine.started();
    Form3* dialog = open_options(*w);
    QVERIFY(dialog != nullptr);
    QWidget* widget = dialog->findChild<QWidget*>(name);
    QVERIFY(widget != nullptr);
    const qreal dpi = logical_dpi(dialog);
    QCOMPARE(widget->geometry(), twips_rect(twips.x(), twips.y(), twips.width(), twips.height(), dpi));
    if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        QCOMPARE(box->title(), caption);
    } else if (!caption.isEmpty()) {
        QCOMPARE(widget->property("text").toString(), caption);
        // Nothing is cut off: the caption ends inside its container and before
        // the next control on its row.
        int limit = widget->parentWidget()->width();
        for (QWidget* other :
             widget->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (other != widget && other->y() == widget->y() && other->x() > widget->x())
                limit = qMin(limit, other->x());
        const int needed = qobject_cast<QPushButton*>(widget) != nullptr
                               ? widget->fontMetrics().horizontalAdvance(caption) + 8
                               : widget->sizeHint().width();
        QVERIFY2(widget->x() + needed <= limit, qPrintable(name));
    }
}

void OptionsDialogTest::window_and_focus() {
    AppFixture machine;
    auto w = machine.started();
    Form3* dialog = open_options(*w);
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Korimba - オプション"));
    QVERIFY(!dialog->isModal());
    QCOMPARE(dialog->size(), twips_rect(0, 0, 4680, 3120, logical_dpi(dialog)).size());
    const Qt::WindowFlags flags = dialog->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(dialog->focusWidget(), control(dialog, "Command1"));
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
    QCOMPARE(dialog->focusWidget(), control(dialog, "Command2"));
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
    QCOMPARE(dialog->focusWidget(), control(dialog, "Check1"));
    // The main window goes on working: the dialog blocks nothing.
    QVERIFY(!QApplication::activeModalWidget());

    // Opening it again brings no second window.
    QCOMPARE(open_options(*w), dialog);
    QCOMPARE(w->findChildren<Form3*>().size(), 1);
}

void OptionsDialogTest::stored_settings_are_shown() {
    AppFixture machine;
    machine.settings("1,\"/srv/lists/my list.m3u\",1,1,0");
    auto w = machine.started();
    Form3* dialog = open_options(*w);
    QCOMPARE(control<QLineEdit>(dialog, "Text1")->text(), QStringLiteral("/srv/lists/my list.m3u"));
    QVERIFY(!control(dialog, "Text1")->isEnabled());
    QVERIFY(control<QCheckBox>(dialog, "Check1")->isChecked());
    QVERIFY(control<QCheckBox>(dialog, "Check2")->isChecked());
    QVERIFY(control<QCheckBox>(dialog, "Check3")->isChecked());
    QVERIFY(control(dialog, "Check3")->isEnabled());
    QVERIFY(control(dialog, "Command3")->isEnabled());
    QVERIFY(!control<QRadioButton>(dialog, "Option1")->isChecked());
    QVERIFY(control<QRadioButton>(dialog, "Option2")->isChecked());
    QCOMPARE(field_background(dialog), QGuiApplication::palette().color(QPalette::Active, QPalette::Base));
}

void OptionsDialogTest::save_place_reaction() {
    AppFixture machine;
    auto w = machine.started();
    Form3* dialog = open_options(*w);
    const QPalette& system = QGuiApplication::palette();
    QVERIFY(!control(dialog, "Command3")->isEnabled());
    QCOMPARE(field_background(dialog), system.color(QPalette::Active, QPalette::Button));

    click(control(dialog, "Check1"));
    QCOMPARE(w->state().save_place_flg, 1);
    QVERIFY(control(dialog, "Command3")->isEnabled());
    QCOMPARE(field_background(dialog), system.color(QPalette::Active, QPalette::Base));
    QVERIFY(!control(dialog, "Text1")->isEnabled());  // never typed into, ticked or not

    click(control(dialog, "Check1"));
    QCOMPARE(w->state().save_place_flg, 0);
    QVERIFY(!control(dialog, "Command3")->isEnabled());
    QCOMPARE(field_background(dialog), system.color(QPalette::Active, QPalette::Button));
}

void OptionsDialogTest::auto_end_reaction_leaves_the_skip_tick() {
    AppFixture machine;
    auto w = machine.started();
    Form3* dialog = open_options(*w);
    QVERIFY(!control(dialog, "Check3")->isEnabled());
    click(control(dialog, "Check2"));
    QCOMPARE(w->state().auto_end_flg, 1);
    QVERIFY(control(dialog, "Check3")->isEnabled());
    click(control(dialog, "Check3"));
    QCOMPARE(w->state().no_add_chk_flg, 1);
    click(control(dialog, "Check2"));
    QCOMPARE(w->state().auto_end_flg, 0);
    QVERIFY(!control(dialog, "Check3")->isEnabled());
    QVERIFY(control<QCheckBox>(dialog, "Check3")->isChecked());
    QCOMPARE(w->state().no_add_chk_flg, 1);
}

void OptionsDialogTest::format_options() {
    AppFixture machine;
    auto w = machine.started();
    Form3* dialog = open_options(*w);
    QVERIFY(control<QRadioButton>(dialog, "Option1")->isChecked());
    click(control(dialog, "Option2"));
    QCOMPARE(w->state().out_type, static_cast<std::int16_t>(0));
    QVERIFY(!control<QRadioButton>(dialog, "Option1")->isChecked());
    click(control(dialog, "Option1"));
    QCOMPARE(w->state().out_type, static_cast<std::int16_t>(1));
    QVERIFY(!control<QRadioButton>(dialog, "Option2")->isChecked());
}

void OptionsDialogTest::ok_writes_the_settings_and_closes() {
    AppFixture machine;
    auto w = machine.started();
    QPointer<Form3> dialog = open_options(*w);
    click(control(dialog, "Check2"));
    click(control(dialog, "Option2"));
    click(control(dialog, "Command1"));
    QCOMPARE(q(AppFixture::read(machine.settings_path())), q("0,\"" + machine.playlist() + "\",1,0,0\r\n"));
    QVERIFY(!w->options().exists());
    QVERIFY(w->options_window() == nullptr);
    QTRY_VERIFY(dialog.isNull());
    QVERIFY(machine.modals.messages.empty());
}

void OptionsDialogTest::ok_with_empty_path_field_stays_open() {
    AppFixture machine;
    machine.settings("0,\"\",0,0,1");
    auto w = machine.started();
    Form3* dialog = open_options(*w);
    QCOMPARE(control<QLineEdit>(dialog, "Text1")->text(), QString());
    const std::string before = AppFixture::read(machine.settings_path());
    click(control(dialog, "Command1"));
    QCOMPARE(machine.modals.messages.size(), std::size_t{1});
    QCOMPARE(q(machine.modals.messages[0].text), QStringLiteral("保存場所を指定してください"));
    QCOMPARE(q(machine.modals.messages[0].title), QStringLiteral("保存場所を指定してください"));
    QVERIFY(!machine.modals.messages[0].critical);
    QCOMPARE(w->options_window(), dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(q(AppFixture::read(machine.settings_path())), q(before));
}

void OptionsDialogTest::cancel_keeps_the_changes_but_not_the_file() {
    AppFixture machine;
    auto w = machine.started();
    const std::string before = AppFixture::read(machine.settings_path());
    Form3* dialog = open_options(*w);
    click(control(dialog, "Check2"));
    click(control(dialog, "Check3"));
    click(control(dialog, "Command2"));
    QVERIFY(!w->options().exists());
    QCOMPARE(q(AppFixture::read(machine.settings_path())), q(before));
    // In force until the settings are read again ...
    QCOMPARE(w->state().auto_end_flg, 1);
    QCOMPARE(w->state().no_add_chk_flg, 1);
    // ... which the next opening does.
    dialog = open_options(*w);
    QVERIFY(!control<QCheckBox>(dialog, "Check2")->isChecked());
    QVERIFY(!control<QCheckBox>(dialog, "Check3")->isChecked());
    QCOMPARE(w->state().auto_end_flg, 0);
}

void OptionsDialogTest::browse_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("select_file");
    QTest::newRow("no ending") << "/x/list"
                               << "/x/list.m3u";
    QTest::newRow("capital ending kept") << "/x/a.M3U"
                                         << "/x/a.M3U";
    QTest::newRow("other ending") << "/x/a.htm"
                                  << "/x/a.htm.m3u";
}

void OptionsDialogTest::browse() {
    QFETCH(QString, chosen);
    QFETCH(QString, select_file);
    AppFixture machine;
    auto w = machine.started();
    Form3* dialog = open_options(*w);
    click(control(dialog, "Check1"));
    machine.modals.set_next_save_answer(chosen.toStdString());
    click(control(dialog, "Command3"));

    QCOMPARE(machine.modals.save_requests.size(), std::size_t{1});
    const SaveFileRequest& request = machine.modals.save_requests[0];
    QCOMPARE(q(request.title), QStringLiteral("名前を付けて保存"));
    QCOMPARE(request.filters.size(), std::size_t{2});
    QCOMPARE(q(request.filters[0].first), QStringLiteral("m3uファイル(*.m3u)"));
    QCOMPARE(q(request.filters[0].second), QStringLiteral("*.m3u"));
    QCOMPARE(q(request.filters[1].first), QStringLiteral("すべてのファイル(*.*)"));
    QCOMPARE(q(request.initial_folder), q(machine.desktop() + "/"));
    QVERIFY(request.initial_name.empty());
    QVERIFY(request.overwrite_prompt);

    QCOMPARE(w->state().select_flg, static_cast<std::int16_t>(-1));
    QCOMPARE(q(w->state().select_file), select_file);
    QCOMPARE(control<QLineEdit>(dialog, "Text1")->text(), select_file);
    QCOMPARE(q(w->options().browse_name()), chosen);

    // The next browse opens at the file chosen, also after closing and reopening.
    click(control(dialog, "Command2"));
    dialog = open_options(*w);
    click(control(dialog, "Check1"));
    machine.modals.set_next_save_answer(chosen.toStdString());
    click(control(dialog, "Command3"));
    QCOMPARE(machine.modals.save_requests.size(), std::size_t{2});
    QCOMPARE(q(machine.modals.save_requests[1].initial_name), chosen);
    QVERIFY(!machine.modals.unexpected_save_dialog);
}

void OptionsDialogTest::browse_cancelled_keeps_the_field() {
    AppFixture machine;
    auto w = machine.started();
    Form3* dialog = open_options(*w);
    click(control(dialog, "Check1"));
    const QString before = control<QLineEdit>(dialog, "Text1")->text();
    machine.modals.set_next_save_answer(std::nullopt);
    click(control(dialog, "Command3"));
    QCOMPARE(control<QLineEdit>(dialog, "Text1")->text(), before);
    QCOMPARE(w->state().select_flg, static_cast<std::int16_t>(-1));
    QVERIFY(w->options().browse_name().empty());
    QVERIFY(w->state().select_file.empty());
}

void OptionsDialogTest::reopening_reads_the_file_again() {
    AppFixture machine;
    auto w = machine.started();
    Form3* dialog = open_options(*w);
    click(control(dialog, "Check2"));
    machine.settings("1,\"/elsewhere/x.m3u\",0,0,1");  // changed behind the dialog's back
    QCOMPARE(open_options(*w), dialog);
    QVERIFY(!control<QCheckBox>(dialog, "Check2")->isChecked());  // the unsaved click is undone
    QVERIFY(control<QCheckBox>(dialog, "Check1")->isChecked());
    QCOMPARE(control<QLineEdit>(dialog, "Text1")->text(), QStringLiteral("/elsewhere/x.m3u"));
}

void OptionsDialogTest::output_after_closing_recreates_it_hidden() {
    AppFixture machine;
    machine.file("one/a.mp3");
    machine.settings("1,\"" + machine.path("lists/x.m3u") + "\",0,1,1");
    QDir().mkpath(q(machine.path("lists")));
    auto w = machine.started();
    click(control(open_options(*w), "Command2"));
    QVERIFY(!w->options().exists());

    w->intake().drop(std::vector<std::string>{machine.path("one")});

    // The output went to the stored place; its path field step created the
    // dialog again, hidden and unticked, with the desktop's Favorites.m3u.
    QVERIFY(AppFixture::exists(machine.path("lists/x.m3u")));
    QVERIFY(w->options().exists());
    QVERIFY(w->options_window() != nullptr);
    QVERIFY(!w->options_window()->isVisible());
    QVERIFY(!control<QCheckBox>(w->options_window(), "Check1")->isChecked());
    QCOMPARE(control<QLineEdit>(w->options_window(), "Text1")->text(), q(machine.playlist()));
}

QTEST_MAIN(OptionsDialogTest)
#include "OptionsDialogTest.moc"
