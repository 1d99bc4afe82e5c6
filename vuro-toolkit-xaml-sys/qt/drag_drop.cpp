/*
 * Carries drags out of and into widgets through Qt's MIME data. One event filter turns a held left
 * button and enough movement into a QDrag; another asks the element's callbacks at each move and
 * hands over the bytes on a drop. Each filter shares a TransferState with the registration code,
 * so registering again changes the callbacks an installed filter uses. A session id, stamped on
 * outgoing data and kept while the drag runs, tells a drop whether it began in this process.
 */
#include "drag_drop.hpp"

#include <QApplication>
#include <QBuffer>
#include <QDrag>
#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include "common/contain.hpp"
#include "common/list_text.hpp"
#include "controls/control_support.hpp"
#include "elements.hpp"
#include "text.hpp"
#include "vuro/xaml/transfer.h"

namespace vuro::xaml::qt {

namespace {

// Two separate marks, so one element can be both a source and a target, with one filter of each
// kind.
constexpr const char* source_filter_property = "vuro_drag_source";
constexpr const char* target_filter_property = "vuro_drop_target";

// The length is passed explicitly, so data holding zero bytes is copied whole and needs no
// terminator.
QByteArray bytes_of(std::string_view data) { return QByteArray(data.data(), static_cast<qsizetype>(data.size())); }
QString name_of(std::string_view type) { return QString::fromUtf8(type.data(), static_cast<qsizetype>(type.size())); }

// A format offered under its own name: not the transfer or the session, not
// one of Qt's own, and not a standard form that has its own item.
bool is_named_format(const QString& format) {
    if (format == name_of(transfer_format) || format == name_of(session_format)) return false;
    if (format.startsWith(QLatin1String("application/x-qt"))) return false;
    return format != QLatin1String("text/uri-list") && format != QLatin1String("text/plain");
}

// One malformed line, or one file URL that does not name an existing regular file, fails the whole
// list; a directory fails too. URIs of other schemes are skipped without an error, so a list may
// come back empty.
std::expected<QList<QUrl>, std::string> existing_files(std::string_view uri_list) {
    QList<QUrl> files;
    for (std::string_view line : split_lines(uri_list)) {
        // URI lists end their lines with CR LF; a CR left on would become part of the URL.
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty() || line.starts_with('#')) continue;
        const QUrl url(name_of(line), QUrl::StrictMode);
        if (!url.isValid()) return std::unexpected("not a URI");
        if (url.scheme() != QStringLiteral("file")) continue;
        const QFileInfo file(url.toLocalFile());
        if (!file.isFile()) return std::unexpected("no such file");
        files.push_back(url);
    }
    return files;
}

void install_transfer_eraser() {
    // The static's initialiser runs once, so however many elements register, the eraser is
    // installed a single time.
    static const bool installed = [] {
        element_registries().install(ElementRegistry::Transfer,
                                     [](VuroXamlHandle handle) { transfer_states().forget(handle); });
        return true;
    }();
    (void)installed;
}

// Starts a drag once the pointer moved far enough with the button held.
class DragSourceFilter final : public QObject {
public:
    DragSourceFilter(QWidget* element, std::shared_ptr<TransferState> state)
        : QObject(element), state_(std::move(state)) {
        want_pointer(*element);
        element->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (is_press(*event)) {
            auto* press = static_cast<QMouseEvent*>(event);
            // Kept for two uses: measuring how far the pointer has moved, and telling the producer
            // where the drag began. The press itself is passed on, so the element still handles
            // clicks.
            if (press->button() == Qt::LeftButton) pressed_at_ = press->position().toPoint();
            return false;
        }
        if (event->type() != QEvent::MouseMove) return false;
        auto* move = static_cast<QMouseEvent*>(event);
        // The distance is the sum of both axes. With a start distance of 10, a move by (6, 3)
        // gives 9 and is passed on, while (6, 4) gives 10 and starts the drag.
        if (!(move->buttons() & Qt::LeftButton) ||
            (move->position().toPoint() - pressed_at_).manhattanLength() < QApplication::startDragDistance())
            return false;
        start_drag(static_cast<QWidget*>(target));
        // The move is consumed even when there was nothing to drag; the press point is unchanged,
        // so the next move beyond the distance asks again.
        return true;
    }

private:
    void start_drag(QWidget* element) {
        // The drag runs a nested event loop in which the element, and this filter with it, may be
        // destroyed. The local copy keeps the state alive, and no member is touched after exec.
        const std::shared_ptr<TransferState> state = state_;
        std::unique_ptr<QMimeData> data = prepare_drag(*state, pressed_at_);
        if (!data) return;
        auto* drag = new QDrag(element);
        // The QDrag takes ownership of the data.
        drag->setMimeData(data.release());
        drag->exec(Qt::CopyAction, Qt::CopyAction);
        // exec returns once the drag has ended. The session must last until then, since a drop on
        // an element of this process compares against it during exec.
        current_drag_session().clear();
    }

    std::shared_ptr<TransferState> state_;
    QPoint pressed_at_;
};

// Drag events arrive in the element's own coordinates. Only format names
// are looked at: the data itself may be large, or come from another program
// at each read, and a drag moves many times before it drops.
bool drop_accepts(const TransferState& state, const QDropEvent& event) {
    // A filter can hold the state after the element's registration has ended, so alive is tested
    // before any callback is used.
    if (!state.alive || state.drag_over == nullptr) return false;
    if (!(event.possibleActions() & Qt::CopyAction)) return false;
    const QMimeData* data = event.mimeData();
    if (data == nullptr) return false;
    const std::string formats = drop_format_list(offered_formats(*data));
    const QPointF at = event.position();
    const int32_t same = same_session(*data) ? 1 : 0;
    return vuro::contain(log_target, "drag-over callback", 0,
                         [&] { return state.drag_over(state.handle, at.x(), at.y(), formats.c_str(), same); }) != 0;
}

// Asks the element at each move and hands it the transfer on drop.
class DropTargetFilter final : public QObject {
public:
    DropTargetFilter(QWidget* element, std::shared_ptr<TransferState> state)
        : QObject(element), state_(std::move(state)) {
        want_pointer(*element);
        element->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const auto type = event->type();
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
        auto* drop_event = static_cast<QDropEvent*>(event);
        // A callback may remove the element and so this filter; the copy keeps the state valid for
        // the rest of the call.
        const std::shared_ptr<TransferState> state = state_;
        // A drop is asked about once more before its data is read, so a target that refuses never
        // causes the read.
        if (!drop_accepts(*state, *drop_event)) {
            drop_event->ignore();
            // Returning true keeps the widget's own drag handlers from seeing the event and
            // accepting it after all.
            return true;
        }
        if (type != QEvent::Drop) {
            drop_event->setDropAction(Qt::CopyAction);
            drop_event->accept();
            return true;
        }
        // The action is how the source learns the result: copy when the element took the transfer,
        // ignore when it did not.
        drop_event->setDropAction(taken(*state, *drop_event) ? Qt::CopyAction : Qt::IgnoreAction);
        drop_event->accept();
        return true;
    }

private:
    static bool taken(const TransferState& state, const QDropEvent& event) {
        const QMimeData& data = *event.mimeData();
        const auto transfer = drop_transfer(offered_data(data));
        // Tested again because the drag-over callback has run since drop_accepts looked at the
        // state.
        if (!transfer || !state.alive || state.drop == nullptr) return false;
        const QPointF at = event.position();
        const int32_t same = same_session(data) ? 1 : 0;
        // Points into the local transfer, so the bytes are valid only until the drop callback
        // returns.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(transfer->data());
        return vuro::contain(log_target, "drop callback", 0, [&] {
                   return state.drop(state.handle, at.x(), at.y(), bytes, transfer->size(), same);
               }) != 0;
    }

    std::shared_ptr<TransferState> state_;
};

// Sets the element's callbacks; its event filter is installed once.
template <class Filter, class SetCallbacks>
void register_element(VuroXamlHandle handle, const char* installed_property, SetCallbacks&& set_callbacks) {
    QWidget* element = widget_of(handle);
    install_transfer_eraser();
    auto state = transfer_states().state_for(handle);
    // Set before the installed check, so a repeated registration replaces the callbacks and then
    // returns without adding a second filter.
    set_callbacks(*state, element);
    if (element->property(installed_property).toBool()) return;
    element->setProperty(installed_property, true);
    // The element is the filter's QObject parent and deletes it.
    new Filter(element, state);
}

}  // namespace

// The three standard types are set in Qt's own form, which other programs understand, and also as
// raw bytes under their type name; other types get the raw bytes alone. An error discards
// everything built so far, so a drag never starts with part of its items.
std::expected<std::unique_ptr<QMimeData>, std::string> drag_mime_data(const DragPayload& payload) {
    auto data = std::make_unique<QMimeData>();
    data->setData(name_of(transfer_format), bytes_of(payload.bytes));
    for (const TransferItem& item : payload.items) {
        if (item.type == "text/uri-list") {
            auto files = existing_files(item.data);
            if (!files) return std::unexpected(files.error());
            // Empty when the list named no file URLs; no URLs are then set through Qt's form.
            if (!files->isEmpty()) data->setUrls(*files);
        } else if (item.type == "text/plain") {
            data->setText(QString::fromUtf8(bytes_of(item.data)));
        } else if (item.type == "image/png") {
            data->setImageData(QImage::fromData(bytes_of(item.data), "PNG"));
        }
        data->setData(name_of(item.type), bytes_of(item.data));
    }
    return data;
}

std::unique_ptr<QMimeData> prepare_drag(const TransferState& state, QPoint at) {
    auto payload = produce_drag(state, at.x(), at.y());
    if (!payload) return nullptr;
    auto data = drag_mime_data(*payload);
    if (!data) {
        current_drag_session().clear();
        return nullptr;
    }
    // Stamped only after the data was built. The same id goes into the global and into the data,
    // and same_session later compares the two.
    current_drag_session() = new_session_id();
    (*data)->setData(name_of(session_format), bytes_of(current_drag_session()));
    return std::move(*data);
}

OfferedData offered_formats(const QMimeData& data) {
    OfferedData offered;
    // An optional that is set but empty means the format is present. The conditions mirror those
    // of offered_data, so a move is judged by the same kinds of data as the drop.
    if (data.hasFormat(name_of(transfer_format))) offered.transfer.emplace();
    offered.has_files = data.hasUrls();
    if (data.hasText()) offered.text.emplace();
    for (const QString& format : data.formats()) {
        if (is_named_format(format)) offered.named.emplace_back(format.toStdString(), std::string());
    }
    if (data.hasImage()) offered.image_png.emplace();
    return offered;
}

OfferedData offered_data(const QMimeData& data) {
    OfferedData offered;
    const QString transfer_name = name_of(transfer_format);
    if (data.hasFormat(transfer_name)) {
        const QByteArray bytes = data.data(transfer_name);
        offered.transfer = std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    // A URI list stands for the desktop's files; its item is made even when no file is local.
    offered.has_files = data.hasUrls();
    if (offered.has_files) {
        for (const QUrl& url : data.urls()) {
            // Remote URLs and paths beyond the limit are passed over; has_files stays true either
            // way.
            if (!url.isLocalFile() || offered.file_paths.size() >= items_limit) continue;
            offered.file_paths.push_back(shell_qstring_to_utf8(url.toLocalFile()));
        }
    }
    if (data.hasText()) offered.text = shell_qstring_to_utf8(data.text());
    for (const QString& format : data.formats()) {
        if (!is_named_format(format)) continue;
        const QByteArray bytes = data.data(format);
        offered.named.emplace_back(format.toStdString(), std::string(bytes.constData(), bytes.size()));
    }
    if (data.hasImage()) {
        QByteArray png;
        QBuffer buffer(&png);
        // Qt hands over a decoded image whatever its source format, so it is encoded again as PNG
        // in memory. If that fails, image_png stays unset and the other forms are still offered.
        if (buffer.open(QIODevice::WriteOnly) && qvariant_cast<QImage>(data.imageData()).save(&buffer, "PNG"))
            offered.image_png = std::string(png.constData(), static_cast<std::size_t>(png.size()));
    }
    return offered;
}

bool same_session(const QMimeData& data) {
    const std::string& session = current_drag_session();
    // QMimeData returns empty bytes for a format it lacks, so without this test a drag from
    // another program would match an empty session.
    if (session.empty()) return false;
    return data.data(name_of(session_format)) == bytes_of(session);
}

}  // namespace vuro::xaml::qt

extern "C" {

void vuro_xaml_drag_source(VuroXamlHandle handle, VuroXamlDragProduce produce, VuroXamlDragRelease release) {
    using namespace vuro::xaml::qt;
    vuro::xaml::entry_void("vuro_xaml_drag_source", [&] {
        auto set_callbacks = [&](vuro::xaml::TransferState& state, QWidget*) {
            state.produce = produce;
            state.release = release;
        };
        register_element<DragSourceFilter>(handle, source_filter_property, set_callbacks);
    });
}

void vuro_xaml_drop_target(VuroXamlHandle handle, VuroXamlDragOver drag_over, VuroXamlDrop drop) {
    using namespace vuro::xaml::qt;
    vuro::xaml::entry_void("vuro_xaml_drop_target", [&] {
        auto set_callbacks = [&](vuro::xaml::TransferState& state, QWidget* element) {
            state.drag_over = drag_over;
            state.drop = drop;
            // Without this Qt delivers no drag events to the widget, and the filter would see
            // nothing.
            element->setAcceptDrops(true);
        };
        register_element<DropTargetFilter>(handle, target_filter_property, set_callbacks);
    });
}

}  // extern "C"
