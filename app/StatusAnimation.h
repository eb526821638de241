#pragma once
// The status label's animation (core/windowing/StatusAnimation.h) on Qt's text.

#include <QString>

namespace korimba {

/// The text that follows `text` in the cycle; any other text stays as it is.
QString next_status_text(const QString& text);

}  // namespace korimba
