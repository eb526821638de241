#pragma once
// The system clipboard through Qt, as the output step uses it: plain text.

#include "platform/Clipboard.h"

namespace korimba {

class QtClipboard final : public platform::Clipboard {
public:
    /// Empties the system clipboard.
    bool clear() override;
    /// Puts the UTF-8 `text` on the system clipboard as plain text.
    bool set_text(const std::string& text) override;
    /// The clipboard's plain text; nothing when it holds none.
    std::optional<std::string> text() override;
};

}  // namespace korimba
