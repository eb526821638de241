// The about box: its texts, the icon and the sorted list of the supported
// types, opened from the menu at most once at a time.
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "app/Twips.h"
#include "core/collection/MediaTypes.h"
#include "tests/app/AppFixture.h"
#include "tests/app/Clipping.h"

using namespace korimba;
using namespace korimba::testing;

namespace {

// The window is opened through the menu's action, as a user would open it. trigger() emits at
// once, so about_box() can be read on the next line without waiting for the event loop.
AboutBox* open_about(MainWindow& w) {
    w.findChild<QAction*>(QStringLiteral("aboutAction"))->trigger();
    return w.about_box();
}

// The rows come back in the order the list shows them, so a caller can check the sorting as well
// as the contents.
QStringList items(QWidget* about) {
    QStringList texts;
    auto* list = about->findChild<QListWidget*>(QStringLiteral("typesList"));
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
}

}  // namespace

// Qt Test runs the private slots as tests and feeds a slot the rows of the function with the same
// name plus "_data". The tests build their own AppFixture, so no window or settings file carries
// over from one to the next.
class AboutBoxTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void contents();
    void layout_data();
    void layout();
    void at_most_one_open();
    void reopening_lists_each_type_once_data();
    void reopening_lists_each_type_once();
    void reopening_before_the_old_window_is_gone();
    void keys_on_ok_close_it_data();
    void keys_on_ok_close_it();
    void opens_beside_the_main_window_and_the_question_data();
    void opens_beside_the_main_window_and_the_question();
};

void AboutBoxTest::contents() {
    AppFixture machine;
    // The fixture is declared before the window on purpose: locals are destroyed in reverse order,
    // and the window's session environment holds a pointer to the fixture's clipboard.
    auto w = machine.started();
    AboutBox* about = open_about(*w);
    QVERIFY(about != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(about));
    QCOMPARE(about->objectName(), QStringLiteral("aboutBox"));
    QCOMPARE(about->windowTitle(), QStringLiteral("Korimba - バージョン情報"));
    QVERIFY(!about->isModal());
    QVERIFY(about->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(about->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!about->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!about->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // The Part's size, wider only by what the version needs in this face.
    const QSize part = twips_rect(0, 0, 5025, 1875, logical_dpi(about)).size();
    // With 1440 twips to the inch, 5025 by 1875 twips are 335 by 125 pixels at 96 dpi. The height
    // must match exactly, while the width has a lower bound and, when it is exceeded, the exact
    // value checked below.
    QCOMPARE(about->height(), part.height());
    QVERIFY(about->width() >= part.width());
    QLabel* version = about->findChild<QLabel*>(QStringLiteral("versionLabel"));
    // A wider window must end just where the version text ends. At 96 dpi the label starts at 3960
    // twips, or 264 pixels, so a text that needs 80 pixels makes the window 344 wide instead of
    // 335.
    if (about->width() > part.width()) QCOMPARE(about->width(), version->x() + version->sizeHint().width());
    QVERIFY2(clipped_texts(about).isEmpty(), qPrintable(clipped_texts(about).join(QStringLiteral("; "))));
    QCOMPARE(about->findChild<QLabel*>(QStringLiteral("productLabel"))->text(), QStringLiteral("Korimba"));
    // The macro is a string literal that the compiler joins to "Version ", so the expected text
    // follows the version set for the build.
    QCOMPARE(about->findChild<QLabel*>(QStringLiteral("versionLabel"))->text(), QStringLiteral("Version " KORIMBA_VERSION));
    QVERIFY(!about->findChild<QLabel*>(QStringLiteral("creditLabel"))->text().isEmpty());
    QCOMPARE(about->findChild<QGroupBox*>(QStringLiteral("typesFrame"))->title(), QStringLiteral("対応ﾌｧｲﾙ一覧"));
    const QPixmap icon = about->findChild<QLabel*>(QStringLiteral("iconLabel"))->pixmap();
    QVERIFY(!icon.isNull());
    // The device-independent size leaves out the pixmap's pixel ratio, so the check also holds on
    // a high-density screen. At 96 dpi, 480 twips are 32 pixels.
    QCOMPARE(icon.deviceIndependentSize().toSize(),
             QSize(twips_to_pixels(480, logical_dpi(about)), twips_to_pixels(480, logical_dpi(about))));
    QCOMPARE(about->focusWidget(), about->findChild<QWidget*>(QStringLiteral("okButton")));

    const QStringList list = items(about);
    // The number is fixed here and in two tests below; a type with a new pattern in kMediaTypes
    // changes all of them.
    QCOMPARE(list.size(), 33);
    QCOMPARE(list.first(), QStringLiteral("*.aif"));
    QCOMPARE(list.last(), QStringLiteral("*.wmv"));
    QStringList sorted = list;
    sorted.sort(Qt::CaseInsensitive);
    QCOMPARE(list, sorted);
    for (const auto& row : kMediaTypes) QVERIFY(list.contains(QString::fromUtf8(row.pattern.data(), row.pattern.size())));
}

// A row names a widget and gives its x, y, width and height in twips. At 96 dpi the OK button's
// 3840, 1440, 1095, 375 become 256, 96, 73, 25 pixels, and the rule's height of 15 becomes a
// single pixel.
void AboutBoxTest::layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    QTest::newRow("types frame") << "typesFrame" << QRect(120, 120, 1455, 1695);
    QTest::newRow("types list") << "typesList" << QRect(120, 240, 1215, 1320);
    QTest::newRow("product") << "productLabel" << QRect(2400, 120, 1455, 255);
    QTest::newRow("version") << "versionLabel" << QRect(3960, 120, 1095, 255);
    QTest::newRow("credit") << "creditLabel" << QRect(2520, 480, 2415, 255);
    QTest::newRow("OK") << "okButton" << QRect(3840, 1440, 1095, 375);
    QTest::newRow("rule") << "rule" << QRect(1680, 1320, 3240, 15);
}

void AboutBoxTest::layout() {
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    AppFixture machine;
    auto w = machine.started();
    AboutBox* about = open_about(*w);
    QWidget* widget = about->findChild<QWidget*>(name);
    QVERIFY(widget != nullptr);
    const qreal dpi = logical_dpi(about);
    // Inside a group box the twips count from its contents rectangle.
    const auto* frame = qobject_cast<const QGroupBox*>(widget->parentWidget());
    // The cast gives null for a widget whose parent is no group box; its twips then count from the
    // corner of the window itself.
    QCOMPARE(widget->geometry(), frame != nullptr
                                     ? twips_rect_in(frame, twips.x(), twips.y(), twips.width(), twips.height(), dpi)
                                     : twips_rect(twips.x(), twips.y(), twips.width(), twips.height(), dpi));
}

void AboutBoxTest::at_most_one_open() {
    AppFixture machine;
    auto w = machine.started();
    AboutBox* first = open_about(*w);
    QCOMPARE(open_about(*w), first);
    QCOMPARE(w->findChildren<AboutBox*>().size(), 1);
    // A list filled again by the second opening would show up here, with 66 rows instead of 33.
    QCOMPARE(items(first).size(), 33);
}

void AboutBoxTest::reopening_lists_each_type_once_data() {
    QTest::addColumn<bool>("close_button");
    QTest::newRow("OK") << false;
    QTest::newRow("close button") << true;
}

void AboutBoxTest::reopening_lists_each_type_once() {
    QFETCH(bool, close_button);
    AppFixture machine;
    auto w = machine.started();
    // A QPointer turns null when its object is destroyed, which lets the test watch the deletion
    // without touching a dead window.
    QPointer<AboutBox> first = open_about(*w);
    if (close_button) {
        first->close();
    } else {
        QTest::mouseClick(first->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
    }
    QTRY_VERIFY(first.isNull());  // closing destroys it
    QVERIFY(w->about_box() == nullptr);
    AboutBox* second = open_about(*w);
    QVERIFY(second != nullptr);
    const QStringList list = items(second);
    QCOMPARE(list.size(), 33);
    // The set drops duplicates, so equal counts prove the rows distinct. One type listed twice and
    // another left out would pass the size check above but fail here.
    QCOMPARE(QSet<QString>(list.begin(), list.end()).size(), 33);
}

void AboutBoxTest::reopening_before_the_old_window_is_gone() {
    // During a search the closed window's deletion waits for the search's
    // end; an opening in between must bring a window that stays.
    AppFixture machine;
    auto w = machine.started();
    QPointer<AboutBox> first = open_about(*w);
    first->close();
    QPointer<AboutBox> second = open_about(*w);
    QVERIFY(second != first);
    // This carries out the pending deletion at this point, after the second opening, which is the
    // order the test is about.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
    QVERIFY(!second.isNull());
    QVERIFY(second->isVisible());
    // The old window's destruction must not clear the main window's record of the new one.
    QCOMPARE(w->about_box(), second.data());
}

void AboutBoxTest::keys_on_ok_close_it_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << static_cast<int>(Qt::Key_Return);
    QTest::newRow("Enter") << static_cast<int>(Qt::Key_Enter);
    QTest::newRow("Space") << static_cast<int>(Qt::Key_Space);
}

void AboutBoxTest::keys_on_ok_close_it() {
    QFETCH(int, key);
    AppFixture machine;
    auto w = machine.started();
    QPointer<AboutBox> about = open_about(*w);
    // Focus and the default button depend on the window being active, so being exposed is not
    // enough here.
    QVERIFY(QTest::qWaitForWindowActive(about));
    auto* ok = about->findChild<QPushButton*>(QStringLiteral("okButton"));
    QCOMPARE(about->focusWidget(), ok);
    QVERIFY(ok->isDefault());  // drawn as the button the key presses
    // Key_Enter is the key of the numeric keypad, and a real press of it carries the keypad
    // modifier; Return and Space come without one.
    QTest::keyClick(ok, static_cast<Qt::Key>(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QTRY_VERIFY(about.isNull());
    QVERIFY(w->about_box() == nullptr);
}

void AboutBoxTest::opens_beside_the_main_window_and_the_question_data() {
    QTest::addColumn<bool>("question_open");
    QTest::newRow("the question closed") << false;
    QTest::newRow("the question open") << true;
}

void AboutBoxTest::opens_beside_the_main_window_and_the_question() {
    QFETCH(bool, question_open);
    AppFixture machine;
    auto w = machine.started();
    if (question_open) {
        w->ask_add_files();
        QVERIFY(QTest::qWaitForWindowExposed(w->add_files_dialog()));
    }
    AboutBox* about = open_about(*w);
    QVERIFY(QTest::qWaitForWindowExposed(about));
    // The frame geometry includes the title bar and borders, which are known once the window is on
    // screen; hence the wait before it.
    const QRect place = about->frameGeometry();
    QVERIFY(about->screen()->availableGeometry().contains(place));
    QVERIFY(!place.intersects(w->frameGeometry()));
    // Where the question is, or where it will open.
    QRect question(QPoint(0, 0), AddFilesDialog::client_size(logical_dpi(w.get())));
    question.moveCenter(w->screen()->availableGeometry().center());
    // An open question is measured with its real frame. The estimate above has the bare client
    // size, centred on the screen's available area.
    if (question_open) question = w->add_files_dialog()->frameGeometry();
    QVERIFY(!place.intersects(question));
}

QTEST_MAIN(AboutBoxTest)
#include "AboutBoxTest.moc"
