#include "app/DroppedFiles.h"

#include <QFile>
#include <QMimeData>
#include <QUrl>

namespace korimba {

std::optional<std::vector<std::string>> dropped_files(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) return std::nullopt;
    std::vector<std::string> files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        if (!path.isEmpty()) files.push_back(QFile::encodeName(path).toStdString());
    }
    if (files.empty()) return std::nullopt;
    return files;
}

}  // namespace korimba
