/*
 * Keeps the clipboard's text in content, and while usable is false refuses each operation and
 * leaves content as it was.
 */
#include "MemoryClipboard.h"

namespace korimba::platform {

bool MemoryClipboard::clear() {
    if (!usable) return false;
    content.reset();
    return true;
}

bool MemoryClipboard::set_text(const std::string& text) {
    if (!usable) return false;
    content = text;
    return true;
}

std::optional<std::string> MemoryClipboard::text() {
    if (!usable) return std::nullopt;
    return content;
}

}  // namespace korimba::platform
