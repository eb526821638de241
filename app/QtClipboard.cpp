/*
 * Reaches the system clipboard through Qt, fetching the pointer anew in each call and reporting
 * failure when there is none.
 */
#include "app/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace korimba {

namespace {

QClipboard* system_clipboard() { return QGuiApplication::clipboard(); }

}  // namespace

bool QtClipboard::clear() {
    QClipboard* clipboard = system_clipboard();
    if (clipboard == nullptr) return false;
    clipboard->clear();
    return true;
}

bool QtClipboard::set_text(const std::string& text) {
    QClipboard* clipboard = system_clipboard();
    if (clipboard == nullptr) return false;
    clipboard->setText(QString::fromStdString(text));
    // True says only that the text was handed to Qt; setText() returns no result.
    return true;
}

std::optional<std::string> QtClipboard::text() {
    QClipboard* clipboard = system_clipboard();
    if (clipboard == nullptr) return std::nullopt;
    const QMimeData* data = clipboard->mimeData();
    // A clipboard holding only an image, for example, gives nothing.
    if (data == nullptr || !data->hasText()) return std::nullopt;
    return data->text().toStdString();
}

}  // namespace korimba
