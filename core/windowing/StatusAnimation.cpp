#include "core/windowing/StatusAnimation.h"

#include "core/session/UserTexts.h"

namespace korimba {

std::string next_status_text(const std::string& text) {
    static const std::string kOne = "検\u3000\u3000";
    static const std::string kTwo = "検索\u3000";
    if (text == kCaptionSearching) return {};
    if (text.empty()) return kOne;
    if (text == kOne) return kTwo;
    if (text == kTwo) return kCaptionSearching;
    return text;
}

}  // namespace korimba
