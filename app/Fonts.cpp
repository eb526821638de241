/*
 * Builds the windows' font from an ordered list of Gothic families.
 */
#include "app/Fonts.h"

namespace korimba {

QStringList gothic_families() {
    return {QStringLiteral("ＭＳ Ｐゴシック"),  QStringLiteral("MS PGothic"),
            QStringLiteral("IPAPGothic"),       QStringLiteral("IPAGothic"),
            QStringLiteral("Noto Sans CJK JP"), QStringLiteral("VL PGothic"),
            QStringLiteral("TakaoPGothic")};
}

QFont gothic_font(int point_size, bool bold) {
    QFont font;
    font.setFamilies(gothic_families());
    font.setPointSize(point_size);
    font.setBold(bold);
    // Steers Qt's substitute towards a sans-serif face when none of the listed families is
    // installed.
    font.setStyleHint(QFont::SansSerif);
    return font;
}

}  // namespace korimba
