#pragma once
// The system clipboard as the output step uses it: plain text only. The app
// implements it with QClipboard, the command line with DiscardingClipboard,
// the tests with MemoryClipboard.

#include <optional>
#include <string>

namespace korimba::platform {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    /// Empties the clipboard; false when it cannot be used.
    virtual bool clear() = 0;
    /// Puts `text` (UTF-8) on the clipboard as plain text; false when it cannot be used.
    virtual bool set_text(const std::string& text) = 0;
    /// The clipboard's plain text; nothing when it holds none or cannot be used.
    virtual std::optional<std::string> text() = 0;
};

}  // namespace korimba::platform
