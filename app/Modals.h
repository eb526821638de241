#pragma once
// Every modal window the app opens goes through this interface, so that tests
// can answer it instead of a user.

#include <QList>
#include <QRect>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/session/SessionView.h"

class QObject;
class QWidget;

namespace korimba {

/// A message box: a text, a title (both UTF-8) and one OK button.
struct MessageRequest {
    std::string text;
    std::string title;
    bool critical = false;  ///< the critical (stop) icon, and above every other window
    QList<QRect> keep_clear;  ///< frame rectangles of the windows the box must not cover
    /// Where files dropped on the box go (from the event loop); none: the box takes no drops.
    std::function<void(std::vector<std::string>)> on_drop = nullptr;
    QObject* drop_context = nullptr;  ///< the calls to on_drop end with it
};

class Modals {
public:
    virtual ~Modals() = default;
    /// Shows the message over `parent` and returns when it has been closed.
    virtual void message(QWidget* parent, const MessageRequest& request) = 0;
    /// The save-file dialog over `parent`: the chosen full path, or nothing
    /// when the user cancelled.
    virtual std::optional<std::string> save_file_name(QWidget* parent, const SaveFileRequest& request) = 0;
};

}  // namespace korimba
