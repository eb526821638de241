// The app's helpers: the status animation's steps, twips, which drops
// carry files, the Gothic face and the icon.
#include <QFontInfo>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "app/AppIcon.h"
#include "app/DisplayChoice.h"
#include "app/DroppedFiles.h"
#include "app/Fonts.h"
#include "app/Placement.h"
#include "app/StartArguments.h"
#include "app/StatusAnimation.h"
#include "app/Twips.h"

using namespace korimba;

// Checks the app's helper functions directly, without a main window. Slots ending in _data fill a
// table with typed columns and named rows; Qt Test then runs the slot of the same name once per
// row, where QFETCH reads the columns back. A column's name and type therefore have to agree in
// both slots. The remaining slots build their input in place. The class has no fields, so no slot
// depends on what another one did before it.
class HelpersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void status_steps_data();
    void status_steps();
    void twips_data();
    void twips();
    void twips_rect_keeps_neighbours_flush();
    void clear_place_data();
    void clear_place();
    void which_drops_carry_files_data();
    void which_drops_carry_files();
    void gothic_face_is_installed();
    void icon();
    void start_arguments();
    void display_choice_data();
    void display_choice();
};

// The first three columns are the inputs of choose_display, the last two its expected answer.
// Where the user has named a platform, on_wayland follows that name and not the displays at hand:
// with both displays there, "wayland;xcb" gives true and "xcb" gives false.
void HelpersTest::display_choice_data() {
    QTest::addColumn<QString>("qpa");  // "-": unset
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("on_wayland");
    QTest::newRow("X11") << "-" << "-" << ":0" << "" << false;
    // XWayland reachable: the window runs there, where staying on top works.
    QTest::newRow("Wayland with XWayland") << "-" << "wayland-0" << ":0" << "xcb" << false;
    QTest::newRow("Wayland alone") << "-" << "wayland-0" << "-" << "" << true;
    QTest::newRow("empty values count as unset") << "" << "wayland-0" << "" << "" << true;
    QTest::newRow("the user's wayland") << "wayland" << "wayland-0" << ":0" << "" << true;
    QTest::newRow("the user's list") << "wayland;xcb" << "wayland-0" << ":0" << "" << true;
    QTest::newRow("the user's xcb") << "xcb" << "wayland-0" << ":0" << "" << false;
    QTest::newRow("offscreen") << "offscreen" << "-" << "-" << "" << false;
    QTest::newRow("nothing") << "-" << "-" << "-" << "" << false;
}

void HelpersTest::display_choice() {
    QFETCH(QString, qpa);
    QFETCH(QString, wayland);
    QFETCH(QString, x);
    QFETCH(QString, platform);
    QFETCH(bool, on_wayland);
    const auto value = [](const QString& v) { return v.toStdString(); };
    const std::string q = value(qpa), w = value(wayland), d = value(x);
    // Takes its argument by reference on purpose: c_str() points into q, w or d, which live until
    // the end of the test. With a parameter by value the pointer would dangle before
    // choose_display reads it.
    const auto or_null = [](const std::string& v) { return v == "-" ? nullptr : v.c_str(); };
    const DisplayChoice choice = choose_display(or_null(q), or_null(w), or_null(d));
    QCOMPARE(QString::fromStdString(choice.platform), platform);
    QCOMPARE(choice.on_wayland, on_wayland);
}

// The blanks are ideographic spaces (U+3000), as wide as a kanji, so the three visible steps are
// all three characters long. Each step's result is the next row's input, and the full text goes
// back to the empty one, which closes the cycle. A text outside the cycle has to come back
// unchanged.
void HelpersTest::status_steps_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("next");
    QTest::newRow("empty") << QString() << QStringLiteral("検\u3000\u3000");
    QTest::newRow("one") << QStringLiteral("検\u3000\u3000") << QStringLiteral("検索\u3000");
    QTest::newRow("two") << QStringLiteral("検索\u3000") << QStringLiteral("検索中");
    QTest::newRow("three") << QStringLiteral("検索中") << QString();
    QTest::newRow("done stays") << QStringLiteral("出力完了!!") << QStringLiteral("出力完了!!");
    QTest::newRow("ASCII blanks are no step") << QStringLiteral("検  ") << QStringLiteral("検  ");
}

void HelpersTest::status_steps() {
    QFETCH(QString, text);
    QFETCH(QString, next);
    QCOMPARE(next_status_text(text), next);
}

// A twip is 1/1440 inch, so pixels are twips * dpi / 1440: 1680 * 96 / 1440 = 112 and 1680 * 144 /
// 1440 = 168. All rows divide without remainder, so none of them pins how a fraction is rounded.
void HelpersTest::twips_data() {
    QTest::addColumn<int>("twips");
    QTest::addColumn<qreal>("dpi");
    QTest::addColumn<int>("pixels");
    QTest::newRow("client width at 96") << 1680 << 96.0 << 112;
    QTest::newRow("client height at 96") << 915 << 96.0 << 61;
    QTest::newRow("client width at 120") << 1680 << 120.0 << 140;
    QTest::newRow("client width at 144") << 1680 << 144.0 << 168;
    QTest::newRow("one pixel") << 15 << 96.0 << 1;
    QTest::newRow("zero") << 0 << 144.0 << 0;
}

void HelpersTest::twips() {
    QFETCH(int, twips);
    QFETCH(qreal, dpi);
    QFETCH(int, pixels);
    QCOMPARE(twips_to_pixels(twips, dpi), pixels);
}

void HelpersTest::twips_rect_keeps_neighbours_flush() {
    // Two buttons side by side at 120 DPI: the edges meet where they should.
    const QRect a = twips_rect(120, 480, 1095, 375, 120.0);
    // Starts at 120 + 1095 = 1215 twips, the right edge of the first. At 120 DPI that edge is
    // 101.25 pixels, and the width alone 91.25, so position and width are both fractions and
    // careless rounding could open a gap or an overlap.
    const QRect b = twips_rect(1215, 480, 1095, 375, 120.0);
    // Uses x() + width() because QRect::right() is one less than the true edge.
    QCOMPARE(a.x() + a.width(), b.x());
}

// Expected places follow from the first rectangle in keep_clear. Below the main window: y = 370 +
// 60 + 8 = 438 and x = 500 - 150 = 350, centred on it. At the screen's foot that would end past
// 800, so the frame goes right, x = 450 + 100 + 8 = 558, with y held at 800 - 200 = 600. In the
// corner it goes above, y = 700 - 8 - 200 = 492, with x held at 1000 - 300 = 700.
void HelpersTest::clear_place_data() {
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QList<QRect>>("keep_clear");
    QTest::addColumn<QRect>("place");  // for a frame of 300 x 200
    const QRect screen(0, 0, 1000, 800);
    const QRect main(450, 370, 100, 60);
    QTest::newRow("nothing to keep clear: centred") << screen << QList<QRect>{} << QRect(350, 300, 300, 200);
    QTest::newRow("below the main window, 8 pixels apart") << screen << QList<QRect>{main} << QRect(350, 438, 300, 200);
    QTest::newRow("right of it at the screen's foot")
        << screen << QList<QRect>{QRect(450, 700, 100, 60)} << QRect(558, 600, 300, 200);
    QTest::newRow("above it in the corner") << screen << QList<QRect>{QRect(880, 700, 100, 60)}
                                            << QRect(700, 492, 300, 200);
    // Below the main window, y = 438 would run into the question, which reaches down to 459. Above
    // it, y = 370 - 208 = 162 ends at 362, short of the question's top at 369.
    QTest::newRow("clear of the question over it too")
        << screen << QList<QRect>{main, QRect(370, 369, 260, 90)} << QRect(350, 162, 300, 200);
    // The options dialog and the about box fill the screen above and below.
    QTest::newRow("clear of the most important ones, if not of all")
        << screen << QList<QRect>{main, QRect(0, 0, 1000, 365), QRect(0, 435, 1000, 365)}
        << QRect(350, 438, 300, 200);
    // No place is free here. At y = 100, the lowest that still fits the screen, the frame covers
    // 300 x 150 of the rectangle.
    QTest::newRow("screen too small: the least covered")
        << QRect(0, 0, 400, 300) << QList<QRect>{QRect(50, 50, 300, 200)} << QRect(50, 100, 300, 200);
}

void HelpersTest::clear_place() {
    QFETCH(QRect, available);
    QFETCH(QList<QRect>, keep_clear);
    QFETCH(QRect, place);
    // The qualified name is needed: inside this class a plain clear_place finds the slot, which
    // hides the function.
    QCOMPARE(korimba::clear_place(QSize(300, 200), keep_clear, available), place);
}

// The expected paths are bytes, not QString, because a file name need not be valid UTF-8. The row
// with %E9 has to yield the single byte E9, which a trip through QString would not preserve.
void HelpersTest::which_drops_carry_files_data() {
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QByteArray>("uri_list");  // raw, as a file manager sends it
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QByteArray>>("paths");
    const QUrl a = QUrl::fromLocalFile(QStringLiteral("/music/b folder/a.mp3"));
    const QUrl b = QUrl::fromLocalFile(QStringLiteral("/music/曲/b.ogg"));
    const QUrl web(QStringLiteral("https://example.invalid/c.mp3"));
    QTest::newRow("files in their order")
        << QList<QUrl>{b, a} << QByteArray() << QString()
        << QList<QByteArray>{"/music/\xE6\x9B\xB2/b.ogg", "/music/b folder/a.mp3"};
    QTest::newRow("remote addresses left out")
        << QList<QUrl>{web, a} << QByteArray() << QString() << QList<QByteArray>{"/music/b folder/a.mp3"};
    QTest::newRow("a name that is not UTF-8, byte for byte")
        << QList<QUrl>{} << QByteArray("file:///music/lat%E9.wav\r\n") << QString()
        << QList<QByteArray>{"/music/lat\xE9.wav"};
    QTest::newRow("only remote") << QList<QUrl>{web} << QByteArray() << QString() << QList<QByteArray>{};
    QTest::newRow("a network share") << QList<QUrl>{} << QByteArray("smb://server/share/a.mp3\r\n") << QString()
                                     << QList<QByteArray>{};
    QTest::newRow("text") << QList<QUrl>{} << QByteArray() << QStringLiteral("/music/a.mp3") << QList<QByteArray>{};
    QTest::newRow("nothing") << QList<QUrl>{} << QByteArray() << QString() << QList<QByteArray>{};
}

// No row fills more than one of the three inputs. That matters for the first two, since setUrls
// and setData both write text/uri-list and the later call would replace the earlier one's data.
void HelpersTest::which_drops_carry_files() {
    QFETCH(QList<QUrl>, urls);
    QFETCH(QByteArray, uri_list);
    QFETCH(QString, text);
    QFETCH(QList<QByteArray>, paths);
    QMimeData data;
    if (!urls.isEmpty()) data.setUrls(urls);
    if (!uri_list.isEmpty()) data.setData(QStringLiteral("text/uri-list"), uri_list);
    if (!text.isEmpty()) data.setText(text);
    QList<QByteArray> got;
    for (const auto& f : dropped_files(&data)) got << QByteArray::fromStdString(f);
    QCOMPARE(got, paths);
    // A drop without any data object has to give an empty list too.
    QVERIFY(dropped_files(nullptr).empty());
}

void HelpersTest::gothic_face_is_installed() {
    // Without a Japanese face the windows would show empty boxes.
    const QFont font = gothic_font(9, true);
    // QFontInfo names the family that was really matched, whereas QFont::family() would repeat the
    // one asked for even if it is not installed.
    const QString family = QFontInfo(font).family();
    QVERIFY2(gothic_families().contains(family), qPrintable(family));
    QVERIFY(QFontMetrics(font).inFont(QChar(0x691C)));  // 検
}

void HelpersTest::icon() {
    const QIcon icon = app_icon();
    QVERIFY(!icon.isNull());
    // The requested sizes have to come back exactly, since QIcon may return a smaller pixmap when
    // it has no image large enough.
    for (const int size : {16, 32, 48, 256}) {
        const QImage image = icon.pixmap(size, size).toImage();
        QCOMPARE(image.size(), QSize(size, size));
        // Drawn, not blank: the centre is opaque.
        QVERIFY(qAlpha(image.pixel(size / 2, size / 2)) > 200);
    }
}

// The program's own options never reach the running window as paths.
void HelpersTest::start_arguments() {
    using Action = StartArguments::Action;
    struct Case {
        std::vector<std::string> args;
        Action action;
        std::vector<std::string> paths;
        std::string error;
    };
    // A lone "-" counts as a path, and after "--" everything does, even "--help". Options are
    // recognised behind paths as well. The error text replaces the escape byte 1B by "?", so a
    // hostile argument cannot send control sequences to the terminal.
    const Case cases[] = {
        {{}, Action::Run, {}, {}},
        {{"music", "-", "a.mp3"}, Action::Run, {"music", "-", "a.mp3"}, {}},
        {{"--help"}, Action::Help, {}, {}},
        {{"music", "-h"}, Action::Help, {}, {}},
        {{"--version", "music"}, Action::Version, {}, {}},
        {{"music", "--bogus"}, Action::BadUsage, {}, "unknown option '--bogus'"},
        {{"-x\x1b[2J"}, Action::BadUsage, {}, "unknown option '-x?[2J'"},
        {{"--", "--help", "-x"}, Action::Run, {"--help", "-x"}, {}},
    };
    for (const Case& c : cases) {
        const StartArguments start = read_start_arguments(c.args);
        // Names the failing case by its first argument. The check for an empty list has to come
        // first, because front() on an empty vector is undefined.
        const QString what = QString::fromStdString(c.args.empty() ? std::string("(none)") : c.args.front());
        QVERIFY2(start.action == c.action, qPrintable(what));
        // Paths are compared for Run alone; for the other actions the table makes no promise about
        // them.
        if (c.action == Action::Run) QVERIFY2(start.paths == c.paths, qPrintable(what));
        QCOMPARE(QString::fromStdString(start.error), QString::fromStdString(c.error));
    }
}

// The .moc file has to be included after this, as the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(HelpersTest)
#include "HelpersTest.moc"
