// Image elements: one widget that shows a picture, a single-colour packaged
// picture, an icon font glyph or a vector image, laid out by its fit mode on
// every paint. Each
// element's settings are an ImageView shared by the registry (keyed by
// handle) and the widget. Remote pictures go through the toolkit's fetcher
// and, like pictures handed over as bytes, are decoded on a pool thread;
// only the newest request of an element may set its picture.

#include <atomic>
#include <map>
#include <variant>

#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>

#include "canvas_bitmaps.hpp"
#include "canvas_widget.hpp"
#include "common/contain.hpp"
#include "common/image_cache.hpp"
#include "control_support.hpp"
#include "icons.hpp"
#include "text.hpp"
#include "vector_shapes.hpp"
#include "vuro/base/confined_name.hpp"
#include "vuro/xaml/images.h"

namespace vuro::xaml::qt {

namespace {

// Bodies above this are refused before decoding.
constexpr std::int64_t max_remote_image_bytes = 32ll << 20;

// Settings of one image, owned jointly by the registry entry and the widget. Erasing the handle
// from the registry therefore leaves a widget that still paints with valid settings.
struct ImageView {
    // 1 covers the box, 2 stretches to it, and any other value shows the whole picture inside it.
    std::int32_t fit = 0;
    // 0 keeps a picture's own colours, 2 takes the palette's text colour, and 1 and 3 take the
    // tint.
    std::int32_t paint_mode = 0;
    std::uint32_t tint = 0;
    // Fixed at creation from paint modes 2 and 3, so that removing a tint later goes back to the
    // text colour and not to the picture's own colours.
    bool themed = false;
    // The source of the vector being shown, empty for other content. Whatever replaces the vector
    // must clear it, or the next tint change would bring the old vector back.
    std::string vector_text;
};

// The picture's shape (its alpha) painted in one colour.
QImage single_colour(const QImage& picture, const QColor& colour) {
    // The conversion works on a copy and guarantees an alpha channel; a picture without
    // transparency comes out as a filled rectangle.
    QImage shape = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter tint(&shape);
    // SourceIn keeps the fill only as far as the pixel beneath is opaque: an opaque colour over a
    // pixel of alpha 128 ends at alpha 128, and over alpha 0 it vanishes.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(shape.rect(), colour);
    // The painter has to let go of the image before the image is returned.
    tint.end();
    return shape;
}

// A type of its own, so that the variant tells a picture to be recoloured from a full-colour
// QImage. The picture may be null when its file did not load.
struct Monochrome {
    QImage picture;
};

struct Glyph {
    std::shared_ptr<const IconElement> icon;
};

// A glyph has no picture size of its own; it measures as a small icon.
constexpr double glyph_natural_side = 16;

using ImageContent = std::variant<std::monostate, QImage, Monochrome, VectorContent, Glyph>;

// The widget behind an image handle. The alternative held in content_ decides how it paints and
// measures; an empty one paints nothing.
class ImageElement final : public QWidget {
public:
    ImageElement(std::shared_ptr<ImageView> view, ImageContent content)
        : view_(std::move(view)), content_(std::move(content)) {}

    // Swaps what is shown and schedules a repaint. It leaves the pending request and the vector
    // text alone, so callers settle those themselves.
    void set_content(ImageContent content) {
        content_ = std::move(content);
        update();
    }
    const ImageContent& content() const { return content_; }
    ImageView& view() { return *view_; }

    // Zero when nothing is awaited. A newer request overwrites the number: with 4 and then 5
    // issued, the answer to 4 finds 5 here and is dropped.
    std::uint64_t pending_request = 0;
    QSize expected_size;  // declared by the bytes being decoded, so layout need not wait for them

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setClipRect(rect());
        // Intersecting keeps the widget's own rectangle in force, which matters when a covering
        // picture reaches beyond it.
        if (const auto outline = rounded_outline_around(this)) painter.setClipPath(*outline, Qt::IntersectClip);
        const QRectF box(rect());
        if (const auto* picture = std::get_if<QImage>(&content_)) {
            painter.drawImage(fitted(box, QSizeF(picture->size())), *picture);
        } else if (const auto* icon = std::get_if<Monochrome>(&content_)) {
            paint_monochrome(painter, box, *icon);
        } else if (const auto* vector = std::get_if<VectorContent>(&content_)) {
            vector->paint(painter, view_->fit == 2 ? box : fitted(box, QSizeF(vector->width, vector->height)));
        } else if (const auto* glyph = std::get_if<Glyph>(&content_)) {
            // Modes 0 and 2 both end in the palette's text colour here.
            const bool tinted = view_->paint_mode == 1 || view_->paint_mode == 3;
            // A glyph has no colours of its own: untinted it takes the theme's text colour.
            glyph->icon->paint(painter, fitted(box, QSizeF(glyph_natural_side, glyph_natural_side)),
                               tinted ? packed_color(view_->tint) : palette().color(QPalette::WindowText));
        }
    }

private:
    // Scales the natural size evenly and centres it. For a 200x100 box and a 100x100 picture sx is
    // 2 and sy is 1: fit 0 gives 100x100 starting at x 50, while fit 1 gives 200x200 starting at y
    // -50, the overflow being cut by the clip.
    QRectF fitted(const QRectF& box, const QSizeF& natural) const {
        // An empty natural size would divide by zero below.
        if (view_->fit == 2 || natural.isEmpty()) return box;
        const double sx = box.width() / natural.width();
        const double sy = box.height() / natural.height();
        const double scale = view_->fit == 1 ? std::max(sx, sy) : std::min(sx, sy);
        QRectF target(0, 0, natural.width() * scale, natural.height() * scale);
        target.moveCenter(box.center());
        return target;
    }

    void paint_monochrome(QPainter& painter, const QRectF& box, const Monochrome& icon) const {
        if (icon.picture.isNull()) return;
        const QRectF target = fitted(box, QSizeF(icon.picture.size()));
        // Icons are not created in this mode; they get here when the tint of an unthemed one is
        // removed.
        if (view_->paint_mode == 0) {
            painter.drawImage(target, icon.picture);
            return;
        }
        // The palette is read at each paint, so a themed icon follows a theme change without being
        // loaded again.
        const QColor colour =
            view_->paint_mode == 2 ? palette().color(QPalette::WindowText) : packed_color(view_->tint);
        painter.drawImage(target, single_colour(icon.picture, colour));
    }

    std::shared_ptr<ImageView> view_;
    ImageContent content_;
};

// Besides holding the settings, membership here is what marks a handle as an image for image_of.
std::map<VuroXamlHandle, std::shared_ptr<ImageView>>& image_views() {
    static std::map<VuroXamlHandle, std::shared_ptr<ImageView>> registry;
    return registry;
}

QString& images_folder_override() {
    static QString folder;
    return folder;
}

// A file that is missing, unreadable or empty gives the same empty array, which callers take as no
// picture. The read happens on the calling thread.
QByteArray file_bytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// Packaged icons are small and drawn at once; pictures go through decode_for.
QImage load_file(const QString& path) {
    const QByteArray bytes = file_bytes(path);
    if (bytes.isEmpty()) return {};
    return decode_capped(bytes);
}

// Copies the data, so the caller's buffer may go as soon as the call returns although decoding
// happens later. The length check also matters because QByteArray takes a negative length to mean
// null-terminated text.
QByteArray bytes_of(const void* data, std::int64_t length) {
    if (data == nullptr || length < 1) return {};
    return QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(length));
}

// The text must not be null. The match is case-sensitive, and whatever does not match is read as a
// local file path.
bool is_remote(const char* text) {
    const std::string_view address(text);
    return address.starts_with("http://") || address.starts_with("https://");
}

// Numbers and tracks local decodes as well as remote fetches, so that both compete for an element
// under one order.
struct RemoteFetches {
    VuroXamlImageFetcher fetcher = nullptr;
    // Starts at 1 because 0 in an element means that nothing is pending.
    std::uint64_t next_request = 1;
    // The QPointer turns null when its element is destroyed, so a late answer finds nothing to
    // touch. The entry itself stays until its answer comes.
    std::map<std::uint64_t, QPointer<ImageElement>> pending;
};

// There is no lock: the pool job works only on what it captured and leaves this state to
// finish_remote on the application's thread.
RemoteFetches& remote() {
    static RemoteFetches fetches;
    return fetches;
}

// Asks the toolkit for the address; the element shows the answer when it is still its newest request.
void fetch_remote(ImageElement* element, const char* address) {
    auto& fetches = remote();
    // Without a fetcher the element keeps its picture and any request it already awaits.
    if (fetches.fetcher == nullptr) return;
    const std::uint64_t request = fetches.next_request++;
    element->pending_request = request;
    // The size is unknown until the bytes arrive; a value left from an earlier decode would be
    // reported as this picture's size.
    element->expected_size = QSize();
    // Recorded before the fetcher runs, so an answer given from within that call already has its
    // entry.
    fetches.pending[request] = element;
    run_callback("image fetcher", [&] { fetches.fetcher(request, address); });
}

void finish_remote(std::uint64_t request, QImage picture);

// The answer to the request is decoded on a pool thread and handed back to the user-interface thread.
void decode_off_thread(std::uint64_t request, QByteArray bytes) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return;
    QThreadPool::globalInstance()->start([request, bytes = std::move(bytes), app] {
        // Empty bytes still make the whole trip as a null picture, because finish_remote has to
        // remove the pending entry of a failed fetch too.
        QImage picture = bytes.isEmpty() ? QImage() : decode_capped(bytes);
        // Widgets may only be touched on the user-interface thread; the queued call runs in the
        // event loop of the thread that app lives in.
        QMetaObject::invokeMethod(
            app, [request, picture = std::move(picture)]() mutable { finish_remote(request, std::move(picture)); },
            Qt::QueuedConnection);
    });
}

// The element shows the picture when the request is still its newest.
void decode_for(ImageElement* element, QByteArray bytes) {
    const QSize size = encoded_size(bytes);
    if (size.isEmpty()) return;  // unreadable or over the caps: the old picture stays
    // Set only once the header has proved readable. Bytes refused above take no number, so an
    // earlier request remains the newest.
    element->expected_size = size;
    auto& fetches = remote();
    const std::uint64_t request = fetches.next_request++;
    element->pending_request = request;
    fetches.pending[request] = element;
    decode_off_thread(request, std::move(bytes));
}

// Ends a request, whether it brought a picture or failed. An unknown number, such as one already
// answered, is ignored.
void finish_remote(std::uint64_t request, QImage picture) {
    auto& pending = remote().pending;
    auto it = pending.find(request);
    if (it == pending.end()) return;
    // Copied out because erasing the entry destroys the pointer stored in it.
    QPointer<ImageElement> element = it->second;
    pending.erase(it);
    if (element == nullptr || element->pending_request != request) return;
    // Cleared before the null check, so that after a failed decode the element measures by its old
    // content again.
    element->pending_request = 0;
    if (picture.isNull()) return;
    element->set_content(std::move(picture));
    // The vector is no longer shown, so a later tint must not rebuild it.
    element->view().vector_text.clear();
}

// The registry is asked first, so a handle of another kind of element gives null before control_of
// treats it as an image.
ImageElement* image_of(VuroXamlHandle handle) {
    if (handle == nullptr || !image_views().contains(handle)) return nullptr;
    return control_of<ImageElement>(handle);
}

VuroXamlHandle image_view(ImageContent content, std::int32_t fit, std::string vector_text, std::uint32_t tint,
                          std::int32_t paint_mode) {
    auto view = std::make_shared<ImageView>(
        ImageView{fit, paint_mode, tint, paint_mode == 2 || paint_mode == 3, std::move(vector_text)});
    // The element takes a copy of the pointer and the registry then takes the original, so both
    // see the same settings.
    VuroXamlHandle handle = new_handle(new ImageElement(view, std::move(content)));
    image_views()[handle] = std::move(view);
    return handle;
}

VuroXamlHandle picture_element(QImage picture, std::int32_t fit) {
    // A null picture becomes the empty alternative, which measures 0x0 until a decode delivers
    // something.
    return image_view(picture.isNull() ? ImageContent() : ImageContent(std::move(picture)), fit, {}, 0, 0);
}

}  // namespace

std::optional<QString> packaged_image_path(const char* name) {
    if (name == nullptr || !vuro::is_confined_name(name)) return std::nullopt;
    // Looked up on each call, so a changed folder applies to the next load while icons already
    // loaded keep their pictures.
    const QString folder = images_folder_override().isEmpty()
                               ? QCoreApplication::applicationDirPath() + QStringLiteral("/images")
                               : images_folder_override();
    return folder + QLatin1Char('/') + QString::fromUtf8(name);
}

void set_images_folder(const QString& folder) { images_folder_override() = folder; }

std::shared_ptr<const IconElement> image_icon_from_name(const char* name) {
    class ImageIcon final : public IconElement {
    public:
        explicit ImageIcon(QImage picture) : picture_(std::move(picture)) {}
        void paint(QPainter& painter, const QRectF& box, const QColor& color) const override {
            // The picture is stretched to the box; proportions are not kept here as ImageElement
            // keeps them.
            if (!picture_.isNull()) painter.drawImage(box, single_colour(picture_, color));
        }

    private:
        QImage picture_;
    };
    // No name gives no icon at all, whereas a name that is refused or does not load gives an icon
    // that paints nothing.
    if (name == nullptr || *name == '\0') return nullptr;
    const auto path = packaged_image_path(name);
    // A picture that does not load shows nothing, as the platform's would.
    return std::make_shared<ImageIcon>(path ? load_file(*path) : QImage());
}

std::size_t image_view_count() { return image_views().size(); }

// Counts remote fetches and local decodes alike, including those whose element has been superseded
// or destroyed but whose answer is still due.
std::size_t image_decodes_pending() { return remote().pending.size(); }

std::optional<QSizeF> image_view_natural_size(VuroXamlHandle handle) {
    ImageElement* element = image_of(handle);
    if (element == nullptr) return std::nullopt;
    // During a decode the size declared by the new bytes wins over the old content. During a
    // remote fetch that size is empty, so the old content still counts.
    if (element->pending_request != 0 && !element->expected_size.isEmpty()) return QSizeF(element->expected_size);
    const ImageContent& content = element->content();
    if (const auto* picture = std::get_if<QImage>(&content)) return QSizeF(picture->size());
    if (const auto* icon = std::get_if<Monochrome>(&content)) return QSizeF(icon->picture.size());
    if (const auto* vector = std::get_if<VectorContent>(&content)) return QSizeF(vector->width, vector->height);
    if (std::holds_alternative<Glyph>(content)) return QSizeF(glyph_natural_side, glyph_natural_side);
    return QSizeF(0, 0);
}

void install_image_registries(ElementRegistries& registries) {
    // Drops only the registry's share of the settings; the widget holds its own.
    registries.install(ElementRegistry::Images, [](VuroXamlHandle h) { image_views().erase(h); });
}

}  // namespace vuro::xaml::qt

using namespace vuro::xaml;
using namespace vuro::xaml::qt;

extern "C" {

VuroXamlHandle vuro_xaml_image_new_from_bytes(const void* data, int32_t length, int32_t fit) {
    return entry<VuroXamlHandle>("vuro_xaml_image_new_from_bytes", nullptr, [&] {
        VuroXamlHandle handle = picture_element({}, fit);
        // The handle is returned either way: with no usable bytes the element stays empty and can
        // be given a picture later.
        if (QByteArray bytes = bytes_of(data, length); !bytes.isEmpty()) decode_for(image_of(handle), std::move(bytes));
        return handle;
    });
}

VuroXamlHandle vuro_xaml_image_new_from_uri(const char* text, int32_t fit) {
    return entry<VuroXamlHandle>("vuro_xaml_image_new_from_uri", nullptr, [&] {
        if (text == nullptr || *text == '\0') return picture_element({}, fit);
        VuroXamlHandle handle = picture_element({}, fit);
        if (!is_remote(text)) {
            // Only the decoding leaves this thread; the file is read before the call returns.
            if (QByteArray bytes = file_bytes(QString::fromUtf8(text)); !bytes.isEmpty())
                decode_for(image_of(handle), std::move(bytes));
            return handle;
        }
        fetch_remote(image_of(handle), text);
        return handle;
    });
}

VuroXamlHandle vuro_xaml_image_new_from_data(uint64_t image_id, int32_t fit) {
    return entry<VuroXamlHandle>("vuro_xaml_image_new_from_data", nullptr, [&] {
        const ImageBytes bytes = image_cache().find(image_id);
        VuroXamlHandle handle = picture_element({}, fit);
        if (bytes && !bytes->empty())
            decode_for(image_of(handle), bytes_of(bytes->data(), std::int64_t(bytes->size())));
        return handle;
    });
}

int32_t vuro_xaml_image_cache_put(uint64_t image_id, const void* data, int32_t length) {
    return entry<int32_t>("vuro_xaml_image_cache_put", 0, [&] {
        canvas_bitmap_count();  // the bitmap cache follows the image cache from here on
        return image_cache().put(image_id, data, length) ? 1 : 0;
    });
}

void vuro_xaml_image_cache_drop(uint64_t image_id) {
    // Elements already showing or decoding this image are unaffected, as they work from their own
    // copy.
    entry_void("vuro_xaml_image_cache_drop", [&] { image_cache().drop(image_id); });
}

void vuro_xaml_image_set_bytes(VuroXamlHandle handle, const void* data, int32_t length) {
    entry_void("vuro_xaml_image_set_bytes", [&] {
        ImageElement* element = image_of(handle);
        // Empty data or a foreign handle leaves the current picture and any pending request as
        // they are.
        if (QByteArray bytes = bytes_of(data, length); element != nullptr && !bytes.isEmpty())
            decode_for(element, std::move(bytes));
    });
}

void vuro_xaml_image_set_uri(VuroXamlHandle handle, const char* text) {
    entry_void("vuro_xaml_image_set_uri", [&] {
        ImageElement* element = image_of(handle);
        if (element == nullptr || text == nullptr || *text == '\0') return;
        if (is_remote(text)) return fetch_remote(element, text);
        if (QByteArray bytes = file_bytes(QString::fromUtf8(text)); !bytes.isEmpty())
            decode_for(element, std::move(bytes));
    });
}

void vuro_xaml_image_set_data(VuroXamlHandle handle, uint64_t image_id) {
    entry_void("vuro_xaml_image_set_data", [&] {
        ImageElement* element = image_of(handle);
        const ImageBytes bytes = image_cache().find(image_id);
        if (element != nullptr && bytes && !bytes->empty())
            decode_for(element, bytes_of(bytes->data(), static_cast<std::int64_t>(bytes->size())));
    });
}

VuroXamlHandle vuro_xaml_icon_new(const char* image_name, int32_t fit, uint32_t tint, int32_t paint_mode) {
    return entry<VuroXamlHandle>("vuro_xaml_icon_new", nullptr, [&]() -> VuroXamlHandle {
        // An icon has to start with a colour source, so mode 0 is refused.
        if (image_name == nullptr || *image_name == '\0' || paint_mode == 0) return nullptr;
        const auto path = packaged_image_path(image_name);
        // A file that does not load still yields a handle, to an icon that measures 0x0 and paints
        // nothing.
        return image_view(Monochrome{path ? load_file(*path) : QImage()}, fit, {}, tint, paint_mode);
    });
}

void vuro_xaml_image_set_tint(VuroXamlHandle handle, uint32_t tint, int32_t has_tint) {
    entry_void("vuro_xaml_image_set_tint", [&] {
        ImageElement* element = image_of(handle);
        if (element == nullptr) return;
        ImageView& view = element->view();
        view.tint = tint;
        // A themed icon made in mode 3 goes to 1 when given a tint and to 2 when the tint is
        // removed; an unthemed one goes to 0.
        view.paint_mode = has_tint != 0 ? 1 : view.themed ? 2 : 0;
        if (!view.vector_text.empty()) {
            // The colours go into a vector when it is built, so it is built anew from its text.
            // Should that fail, the old content stays.
            if (auto content = vector_view(view.vector_text.c_str(), view.tint, view.paint_mode))
                element->set_content(std::move(*content));
            return;
        }
        // Other content reads the tint while painting, so a repaint is enough.
        element->update();
    });
}

VuroXamlHandle vuro_xaml_glyph_image_new(const char* glyph, int32_t fit, uint32_t tint, int32_t paint_mode) {
    return entry<VuroXamlHandle>("vuro_xaml_glyph_image_new", nullptr, [&]() -> VuroXamlHandle {
        auto icon = make_icon_element(glyph, nullptr, nullptr);
        if (glyph_code_of(glyph) == 0 || icon == nullptr) return nullptr;
        return image_view(Glyph{std::move(icon)}, fit, {}, tint, paint_mode);
    });
}

void vuro_xaml_image_set_glyph(VuroXamlHandle handle, const char* glyph) {
    entry_void("vuro_xaml_image_set_glyph", [&] {
        ImageElement* element = image_of(handle);
        if (element == nullptr || glyph_code_of(glyph) == 0) return;
        // A decode still under way then no longer matches and cannot replace the glyph.
        element->pending_request = 0;
        element->set_content(Glyph{make_icon_element(glyph, nullptr, nullptr)});
        element->view().vector_text.clear();
    });
}

VuroXamlHandle vuro_xaml_vector_icon_new(const char* vector_text, int32_t fit, uint32_t tint, int32_t paint_mode) {
    return entry<VuroXamlHandle>("vuro_xaml_vector_icon_new", nullptr, [&]() -> VuroXamlHandle {
        auto content = vector_view(vector_text, tint, paint_mode);
        if (!content) return nullptr;
        // The text is kept beside the content so that a later tint change can rebuild the vector.
        return image_view(std::move(*content), fit, vector_text, tint, paint_mode);
    });
}

void vuro_xaml_image_set_vector(VuroXamlHandle handle, const char* vector_text) {
    entry_void("vuro_xaml_image_set_vector", [&] {
        ImageElement* element = image_of(handle);
        if (element == nullptr) return;
        ImageView& view = element->view();
        // Built before anything is changed, so text that gives no vector leaves both the content
        // and a pending request in place.
        auto content = vector_view(vector_text, view.tint, view.paint_mode);
        if (!content) return;
        element->pending_request = 0;
        element->set_content(std::move(*content));
        view.vector_text = vector_text;
    });
}

VuroXamlHandle vuro_xaml_vector_icon_element(const char* vector_text, uint32_t color, int32_t has_color, double size) {
    return entry<VuroXamlHandle>("vuro_xaml_vector_icon_element", nullptr, [&]() -> VuroXamlHandle {
        auto icon =
            vector_icon_from_text(vector_text, has_color != 0 ? std::optional(packed_color(color)) : std::nullopt);
        if (!icon) return nullptr;
        // This handle gets no entry in the image registry, so the image setters ignore it.
        return new_handle(
            new IconWidget(std::move(icon), size, has_color != 0 ? std::optional(packed_color(color)) : std::nullopt));
    });
}

void vuro_xaml_set_image_fetcher(VuroXamlImageFetcher fetcher) { remote().fetcher = fetcher; }

void vuro_xaml_image_fetch_done(uint64_t request, const void* data, int64_t length) {
    entry_void("vuro_xaml_image_fetch_done", [&] {
        // A body of exactly 33554432 bytes still passes. A larger one goes on as empty bytes,
        // which ends the request and leaves the old picture showing.
        const bool usable = length <= max_remote_image_bytes;
        decode_off_thread(request, usable ? bytes_of(data, length) : QByteArray());
    });
}

}  // extern "C"
