#include "app/AppIcon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// The icon's resource lives in a static library: nothing would pull it into
// the program unless something named it.
static void load_icon_resource() { Q_INIT_RESOURCE(korimba); }

namespace korimba {

QIcon app_icon() {
    load_icon_resource();
    // Rendered here rather than left to an icon-engine plugin, so that a
    // missing plugin cannot leave the windows without their icon.
    QSvgRenderer renderer(QStringLiteral(":/korimba/korimba.svg"));
    QIcon icon;
    if (!renderer.isValid()) return icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace korimba
