#pragma once
// A clipboard that keeps nothing: for the command line, which has no system
// clipboard to share and no one who could read the staged text back. Every
// operation succeeds, so the output step runs as it does in the app.

#include <optional>
#include <string>

#include "platform/Clipboard.h"

namespace korimba::platform {

class DiscardingClipboard final : public Clipboard {
public:
    bool clear() override;
    /// Accepts the text and lets it go: the list text is not held a second time.
    bool set_text(const std::string& text) override;
    /// Always nothing.
    std::optional<std::string> text() override;
};

}  // namespace korimba::platform
