#pragma once
// The status label's animation while a search runs: a cycle of four states,
// one step per tick of the status timer, the same in both windows.
//
//   "" -> "検　　" -> "検索　" -> "検索中" -> ""     (the blanks are U+3000)

#include <string>

namespace korimba {

/// The text (UTF-8) that follows `text` in the cycle; any other text stays as it is.
std::string next_status_text(const std::string& text);

}  // namespace korimba
