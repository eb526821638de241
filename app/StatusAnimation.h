#pragma once
// The status label's animation while a search runs: a cycle of four states,
// one step per tick of the status timer.
//
//   "" -> "検　　" -> "検索　" -> "検索中" -> ""     (the blanks are U+3000)

#include <QString>

namespace korimba {

/// The text that follows `text` in the cycle; any other text stays as it is.
QString next_status_text(const QString& text);

}  // namespace korimba
