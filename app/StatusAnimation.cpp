#include "app/StatusAnimation.h"

namespace korimba {

QString next_status_text(const QString& text) {
    static const QString kSearching = QStringLiteral("検索中");
    static const QString kOne = QStringLiteral("検\u3000\u3000");
    static const QString kTwo = QStringLiteral("検索\u3000");
    if (text == kSearching) return QString();
    if (text.isEmpty()) return kOne;
    if (text == kOne) return kTwo;
    if (text == kTwo) return kSearching;
    return text;
}

}  // namespace korimba
