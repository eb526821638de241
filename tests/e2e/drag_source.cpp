// A drag source for the end-to-end tests: a small window that, when the left
// button is pressed on it, drags the files named on its command line as a
// uri-list, percent-encoded byte for byte as a file manager does (so a name
// that is not UTF-8 travels as it is), or with --text the text given. It ends
// a while after the drop, once the target has fetched the data.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

class DragSource : public QWidget {
public:
    explicit DragSource(QMimeData* (*make)(const QByteArrayList&), QByteArrayList items)
        : make_(make), items_(std::move(items)) {
        setWindowTitle(QStringLiteral("korimba-drag-source"));
        setFixedSize(120, 120);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        QMimeData* data = make_(items_);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
        std::printf("drag ended: %s\n", action == Qt::IgnoreAction ? "refused" : "dropped");
        std::fflush(stdout);
        // The target fetches the data after the drop: stay until it has.
        QTimer::singleShot(3000, qApp, &QApplication::quit);
    }

private:
    QMimeData* (*make_)(const QByteArrayList&);
    QByteArrayList items_;
};

QMimeData* uri_list(const QByteArrayList& paths) {
    QByteArray list;
    for (const QByteArray& path : paths) list += "file://" + path.toPercentEncoding("/") + "\r\n";
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/uri-list"), list);
    return data;
}

QMimeData* text(const QByteArrayList& lines) {
    auto* data = new QMimeData;
    data->setText(QString::fromUtf8(lines.join('\n')));
    return data;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QByteArrayList items;
    const bool as_text = argc > 1 && QByteArray(argv[1]) == "--text";
    for (int i = as_text ? 2 : 1; i < argc; ++i) items.append(QByteArray(argv[i]));
    DragSource source(as_text ? text : uri_list, items);
    source.move(40, 40);
    source.show();
    return app.exec();
}
