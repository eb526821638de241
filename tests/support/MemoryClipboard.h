#pragma once
// A clipboard that lives in memory, for the tests: it holds what it was given.

#include <optional>
#include <string>

#include "platform/Clipboard.h"

namespace korimba::platform {

class MemoryClipboard final : public Clipboard {
public:
    bool clear() override;
    bool set_text(const std::string& text) override;
    std::optional<std::string> text() override;

    /// While false, every operation fails as a clipboard held by another program would.
    bool usable = true;
    /// The text held now; nothing when empty.
    std::optional<std::string> content;
};

}  // namespace korimba::platform
