// The app's helpers: the status animation's steps, twips, which drops
// carry files, the Gothic face and the icon.
#include <QFontInfo>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "app/AppIcon.h"
#include "app/DroppedFiles.h"
#include "app/Fonts.h"
#include "app/StatusAnimation.h"
#include "app/Twips.h"

using namespace korimba;

class HelpersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void status_steps_data();
    void status_steps();
    void twips_data();
    void twips();
    void twips_rect_keeps_neighbours_flush();
    void which_drops_carry_files_data();
    void which_drops_carry_files();
    void gothic_face_is_installed();
    void icon();
};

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
    const QRect b = twips_rect(1215, 480, 1095, 375, 120.0);
    QCOMPARE(a.x() + a.width(), b.x());
}

void HelpersTest::which_drops_carry_files_data() {
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("is_list");
    QTest::addColumn<QStringList>("paths");
    const QUrl a = QUrl::fromLocalFile(QStringLiteral("/music/b folder/a.mp3"));
    const QUrl b = QUrl::fromLocalFile(QStringLiteral("/music/曲/b.ogg"));
    const QUrl web(QStringLiteral("https://example.invalid/c.mp3"));
    QTest::newRow("files in their order")
        << QList<QUrl>{b, a} << QString() << true << QStringList{"/music/曲/b.ogg", "/music/b folder/a.mp3"};
    QTest::newRow("remote addresses left out")
        << QList<QUrl>{web, a} << QString() << true << QStringList{"/music/b folder/a.mp3"};
    QTest::newRow("only remote") << QList<QUrl>{web} << QString() << false << QStringList{};
    QTest::newRow("text") << QList<QUrl>{} << QStringLiteral("/music/a.mp3") << false << QStringList{};
    QTest::newRow("nothing") << QList<QUrl>{} << QString() << false << QStringList{};
}

void HelpersTest::which_drops_carry_files() {
    QFETCH(QList<QUrl>, urls);
    QFETCH(QString, text);
    QFETCH(bool, is_list);
    QFETCH(QStringList, paths);
    QMimeData data;
    if (!urls.isEmpty()) data.setUrls(urls);
    if (!text.isEmpty()) data.setText(text);
    const auto files = dropped_files(&data);
    QCOMPARE(files.has_value(), is_list);
    if (files) {
        QStringList got;
        for (const auto& f : *files) got << QString::fromStdString(f);
        QCOMPARE(got, paths);
    }
    QVERIFY(!dropped_files(nullptr).has_value());
}

void HelpersTest::gothic_face_is_installed() {
    // Without a Japanese face the windows would show empty boxes.
    const QFont font = gothic_font(9, true);
    const QString family = QFontInfo(font).family();
    QVERIFY2(gothic_families().contains(family), qPrintable(family));
    QVERIFY(QFontMetrics(font).inFont(QChar(0x691C)));  // 検
}

void HelpersTest::icon() {
    const QIcon icon = app_icon();
    QVERIFY(!icon.isNull());
    for (const int size : {16, 32, 48, 256}) {
        const QImage image = icon.pixmap(size, size).toImage();
        QCOMPARE(image.size(), QSize(size, size));
        // Drawn, not blank: the centre is opaque.
        QVERIFY(qAlpha(image.pixel(size / 2, size / 2)) > 200);
    }
}

QTEST_MAIN(HelpersTest)
#include "HelpersTest.moc"
