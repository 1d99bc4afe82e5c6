// Another program's window for the flows' drag and drop: a drag source of
// the data it is given, and a drop target that reports what it receives.
//
//   vuro-drag-helper [--text T] [--uri-list U] [--file PATH] [--html H]
//
// With data, pressing the left button on the window and moving starts a
// drag that offers it (copy, move or link); "action <action>" is printed
// each time the window under the pointer changes its answer, and "ended
// <action>" when the drag ends. Every drop on the window is accepted as a copy and
// printed as one line of JSON: each format offered and its bytes in Base64;
// "entered" is printed as another program's drag comes over the window.
// "ready" is printed once the window is shown. Output is line-buffered on
// standard output.
#include <cstdio>
#include <memory>
#include <utility>

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace {

struct Offer {
    QString text;
    QByteArray uri_list;
    QString file;
    QString html;
    bool any() const { return !text.isNull() || !uri_list.isNull() || !file.isNull() || !html.isNull(); }
};

void say(const QByteArray& line) {
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

const char* action_name(Qt::DropAction action) {
    switch (action) {
        case Qt::CopyAction: return "copy";
        case Qt::MoveAction: return "move";
        case Qt::LinkAction: return "link";
        default: return "none";
    }
}

class Window final : public QWidget {
public:
    explicit Window(Offer offer) : offer_(std::move(offer)) {
        setAcceptDrops(true);
        // Above the browser's window, which a press on it raises.
        setWindowFlag(Qt::WindowStaysOnTopHint);
        setWindowTitle(QStringLiteral("vuro-drag-helper"));
        resize(220, 160);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) pressed_at_ = event->position().toPoint();
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        if (!(event->buttons() & Qt::LeftButton) || !offer_.any() || dragging_) return;
        if ((event->position().toPoint() - pressed_at_).manhattanLength() < QApplication::startDragDistance()) return;
        dragging_ = true;
        auto* drag = new QDrag(this);
        drag->setMimeData(mime_data().release());
        QObject::connect(drag, &QDrag::actionChanged,
                         [](Qt::DropAction action) { say(QByteArray("action ") + action_name(action)); });
        const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
        dragging_ = false;
        say(QByteArray("ended ") + action_name(done));
    }

    void dragEnterEvent(QDragEnterEvent* event) override {
        accept(event);
        if (event->isAccepted()) say("entered");
    }
    void dragMoveEvent(QDragMoveEvent* event) override { accept(event); }

    void dropEvent(QDropEvent* event) override {
        if (event->source() == this) return event->ignore();
        QJsonObject formats;
        const QMimeData* data = event->mimeData();
        for (const QString& format : data->formats())
            formats.insert(format, QString::fromLatin1(data->data(format).toBase64()));
        accept(event);
        QJsonObject line{{QStringLiteral("formats"), formats}};
        say(QJsonDocument(line).toJson(QJsonDocument::Compact));
    }

private:
    void accept(QDropEvent* event) {
        // Its own drag is for other windows.
        if (event->source() == this) return event->ignore();
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }

    std::unique_ptr<QMimeData> mime_data() const {
        auto data = std::make_unique<QMimeData>();
        if (!offer_.text.isNull()) data->setText(offer_.text);
        if (!offer_.html.isNull()) data->setHtml(offer_.html);
        QByteArray uris = offer_.uri_list;
        if (!offer_.file.isNull()) uris += QUrl::fromLocalFile(offer_.file).toEncoded() + "\r\n";
        if (!uris.isNull()) data->setData(QStringLiteral("text/uri-list"), uris);
        return data;
    }

    Offer offer_;
    QPoint pressed_at_;
    bool dragging_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Offer offer;
    const QStringList arguments = QApplication::arguments();
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        const QString& name = arguments[i];
        const QString& value = arguments[i + 1];
        if (name == QLatin1String("--text")) {
            offer.text = value;
        } else if (name == QLatin1String("--uri-list")) {
            offer.uri_list = value.toUtf8();
        } else if (name == QLatin1String("--file")) {
            offer.file = value;
        } else if (name == QLatin1String("--html")) {
            offer.html = value;
        } else {
            std::fprintf(stderr, "vuro-drag-helper: unknown option %s\n", qPrintable(name));
            return 2;
        }
    }
    Window window(std::move(offer));
    window.show();
    QTimer::singleShot(0, [] { say("ready"); });
    return app.exec();
}
