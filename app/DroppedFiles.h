#pragma once
// What a drop hands over: the local files of its uri-list, in their order;
// anything else (text, remote URLs, nothing) gives no file.

#include <functional>
#include <string>
#include <vector>

class QMimeData;
class QObject;
class QWidget;

namespace korimba {

/// The local paths of the dropped file URIs, as file-system bytes; empty when
/// the data holds none.
std::vector<std::string> dropped_files(const QMimeData* data);

/// Lets `window` (the question, a message box) take drops of local files and
/// hand their paths to `take`, from the event loop while `context` lives: a
/// window that covers the main window must not leave the user nowhere to drop.
void forward_drops(QWidget* window, QObject* context, std::function<void(std::vector<std::string>)> take);

}  // namespace korimba
