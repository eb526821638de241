#pragma once
// The system's own modal windows: message boxes (MessageBoxW) and the save
// dialog (IFileSaveDialog), which speak the system's language.

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "core/settings/SaveFileRequest.h"

namespace korimba::winapp {

/// A message box with `text` and `title` (UTF-8) and an OK button, over
/// `owner` (may be null). A critical one has the stop icon and is
/// system-modal, above every other window; the others have no icon and are
/// modal to the program. `place`, when given, moves the box before it is
/// first drawn. Returns when it has been closed.
void show_message(HWND owner, const std::string& text, const std::string& title, bool critical,
                  const std::function<void(HWND box)>& place = {});

/// The save dialog over `owner`: the chosen full path (UTF-8), or nothing
/// when the user cancelled or the dialog could not be made.
std::optional<std::string> choose_save_file(HWND owner, const SaveFileRequest& request);

}  // namespace korimba::winapp
