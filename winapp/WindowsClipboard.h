#pragma once
// The system clipboard for the output step, as Unicode text.

#include "platform/Clipboard.h"

namespace korimba::winapp {

class WindowsClipboard final : public platform::Clipboard {
public:
    bool clear() override;
    bool set_text(const std::string& text) override;
    std::optional<std::string> text() override;
};

}  // namespace korimba::winapp
