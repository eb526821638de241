#pragma once
// Drops as the window system delivers them: a drag that enters the target,
// then the drop, each carrying the same data.

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

namespace korimba::testing {

/// Data carrying the local files `paths` as URLs, in that order.
inline std::unique_ptr<QMimeData> file_urls(const std::vector<std::string>& paths) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const auto& p : paths) urls.append(QUrl::fromLocalFile(QString::fromStdString(p)));
    data->setUrls(urls);
    return data;
}

/// Data carrying plain text only.
inline std::unique_ptr<QMimeData> plain_text(const QString& text) {
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    return data;
}

/// Drags `data` onto `target` and drops it there; true when the drop was accepted.
inline bool drop_on(QWidget* target, const QMimeData* data) {
    const QPoint pos = target->rect().center();
    QDragEnterEvent enter(pos, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(pos), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return enter.isAccepted() && drop.isAccepted();
}

}  // namespace korimba::testing
