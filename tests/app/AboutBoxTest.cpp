// The about box: its texts, the icon and the sorted list of the supported
// types, opened from the menu at most once at a time.
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "app/Twips.h"
#include "core/collection/MediaTypes.h"
#include "tests/app/AppFixture.h"

using namespace korimba;
using namespace korimba::testing;

namespace {

frmOptions* open_about(Form1& w) {
    w.findChild<QAction*>(QStringLiteral("popup_mnu_help_ver"))->trigger();
    return w.about_box();
}

QStringList items(QWidget* about) {
    QStringList texts;
    auto* list = about->findChild<QListWidget*>(QStringLiteral("List1"));
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
}

}  // namespace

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
};

void AboutBoxTest::contents() {
    AppFixture machine;
    auto w = machine.started();
    frmOptions* about = open_about(*w);
    QVERIFY(about != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(about));
    QCOMPARE(about->windowTitle(), QStringLiteral("Korimba - バージョン情報"));
    QVERIFY(!about->isModal());
    QVERIFY(about->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(about->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!about->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!about->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(about->size(), twips_rect(0, 0, 5025, 1875, logical_dpi(about)).size());
    QCOMPARE(about->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Korimba"));
    QCOMPARE(about->findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("Version 1.20"));
    QVERIFY(!about->findChild<QLabel*>(QStringLiteral("Label3"))->text().isEmpty());
    const QPixmap icon = about->findChild<QLabel*>(QStringLiteral("Picture1"))->pixmap();
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.size(),
             QSize(twips_to_pixels(480, logical_dpi(about)), twips_to_pixels(480, logical_dpi(about))));
    QCOMPARE(about->focusWidget(), about->findChild<QWidget*>(QStringLiteral("cmdOK")));

    const QStringList list = items(about);
    QCOMPARE(list.size(), 33);
    QCOMPARE(list.first(), QStringLiteral("*.aif"));
    QCOMPARE(list.last(), QStringLiteral("*.wmv"));
    QStringList sorted = list;
    sorted.sort(Qt::CaseInsensitive);
    QCOMPARE(list, sorted);
    for (const auto& pattern : search_patterns()) QVERIFY(list.contains(QString::fromStdString(pattern)));
}

void AboutBoxTest::layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    QTest::newRow("Frame1") << "Frame1" << QRect(120, 120, 1455, 1695);
    QTest::newRow("List1") << "List1" << QRect(120, 240, 1215, 1320);
    QTest::newRow("Label1") << "Label1" << QRect(2400, 120, 1455, 255);
    QTest::newRow("Label2") << "Label2" << QRect(3960, 120, 1095, 255);
    QTest::newRow("Label3") << "Label3" << QRect(2520, 480, 2415, 255);
    QTest::newRow("cmdOK") << "cmdOK" << QRect(3840, 1440, 1095, 375);
}

void AboutBoxTest::layout() {
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    AppFixture machine;
    auto w = machine.started();
    frmOptions* about = open_about(*w);
    QWidget* widget = about->findChild<QWidget*>(name);
    QVERIFY(widget != nullptr);
    QCOMPARE(widget->geometry(),
             twips_rect(twips.x(), twips.y(), twips.width(), twips.height(), logical_dpi(about)));
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        // Nothing is cut off: the text fits in the label and in the window.
        const int width = label->fontMetrics().horizontalAdvance(label->text());
        QVERIFY2(width <= label->width(), qPrintable(name));
        QVERIFY2(label->x() + width <= about->width(), qPrintable(name));
    }
}

void AboutBoxTest::at_most_one_open() {
    AppFixture machine;
    auto w = machine.started();
    frmOptions* first = open_about(*w);
    QCOMPARE(open_about(*w), first);
    QCOMPARE(w->findChildren<frmOptions*>().size(), 1);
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
    QPointer<frmOptions> first = open_about(*w);
    if (close_button) {
        first->close();
    } else {
        QTest::mouseClick(first->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    }
    QTRY_VERIFY(first.isNull());  // closing destroys it
    QVERIFY(w->about_box() == nullptr);
    frmOptions* second = open_about(*w);
    QVERIFY(second != nullptr);
    const QStringList list = items(second);
    QCOMPARE(list.size(), 33);
    QCOMPARE(QSet<QString>(list.begin(), list.end()).size(), 33);
}

void AboutBoxTest::reopening_before_the_old_window_is_gone() {
    // During a search the closed window's deletion waits for the search's
    // end; an opening in between must bring a window that stays.
    AppFixture machine;
    auto w = machine.started();
    QPointer<frmOptions> first = open_about(*w);
    first->close();
    QPointer<frmOptions> second = open_about(*w);
    QVERIFY(second != first);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
    QVERIFY(!second.isNull());
    QVERIFY(second->isVisible());
    QCOMPARE(w->about_box(), second.data());
}

QTEST_MAIN(AboutBoxTest)
#include "AboutBoxTest.moc"
