#pragma once
// The modal windows as Qt shows them to a user.

#include "app/Modals.h"

namespace korimba {

class QtModals final : public Modals {
public:
    /// A QMessageBox, modal to the application and kept on top, as wide as its
    /// title, clear of the request's windows, and active when it opens.
    void message(QWidget* parent, const MessageRequest& request) override;
    /// QFileDialog in save mode: the file need not exist; replacing one is confirmed.
    std::optional<std::string> save_file_name(QWidget* parent, const SaveFileRequest& request) override;
};

}  // namespace korimba
