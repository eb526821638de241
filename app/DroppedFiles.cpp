#include "app/DroppedFiles.h"

#include <QMimeData>

#include "core/collection/UriList.h"
#include "platform/HostName.h"

namespace korimba {

std::vector<std::string> dropped_files(const QMimeData* data) {
    static const QString kUriList = QStringLiteral("text/uri-list");
    if (data == nullptr || !data->hasFormat(kUriList)) return {};
    // The raw bytes: QUrl would turn a name that is not UTF-8 into another one.
    const QByteArray list = data->data(kUriList);
    static const std::string host = platform::host_name();
    return local_paths_in_uri_list(std::string_view(list.constData(), static_cast<std::size_t>(list.size())), host);
}

}  // namespace korimba
