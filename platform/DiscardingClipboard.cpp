/*
 * Reports success for clearing and setting without storing anything, so reading back yields
 * nothing.
 */
#include "platform/DiscardingClipboard.h"

namespace korimba::platform {

bool DiscardingClipboard::clear() { return true; }

bool DiscardingClipboard::set_text(const std::string&) { return true; }

std::optional<std::string> DiscardingClipboard::text() { return std::nullopt; }

}  // namespace korimba::platform
