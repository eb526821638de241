#include "app/DroppedFiles.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QMetaObject>
#include <QMimeData>
#include <QObject>
#include <QPointer>
#include <QWidget>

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

namespace {

class DropForwarder final : public QObject {
public:
    DropForwarder(QWidget* window, QObject* context, std::function<void(std::vector<std::string>)> take)
        : QObject(window), context_(context), take_(std::move(take)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                auto* drag = static_cast<QDragMoveEvent*>(event);
                // Only local files: text or a remote address would give an empty list.
                if (dropped_files(drag->mimeData()).empty()) {
                    drag->ignore();
                } else {
                    drag->acceptProposedAction();
                }
                return true;
            }
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                auto files = dropped_files(drop->mimeData());
                if (files.empty()) {
                    drop->ignore();
                    return true;
                }
                drop->acceptProposedAction();
                // The drag source is answered first; the paths go in from the event loop.
                // The window may close before then: the call belongs to the context.
                if (context_ != nullptr)
                    QMetaObject::invokeMethod(
                        context_.data(), [take = take_, files = std::move(files)]() mutable { take(std::move(files)); },
                        Qt::QueuedConnection);
                return true;
            }
            default: return QObject::eventFilter(watched, event);
        }
    }

private:
    QPointer<QObject> context_;
    std::function<void(std::vector<std::string>)> take_;
};

}  // namespace

void forward_drops(QWidget* window, QObject* context, std::function<void(std::vector<std::string>)> take) {
    window->setAcceptDrops(true);
    window->installEventFilter(new DropForwarder(window, context, std::move(take)));
}

}  // namespace korimba
