/*
 * Keeps decoded images for canvas drawing, and makes PNGs from drawing scripts and from cached
 * images. The shared image cache holds encoded bytes by id; a map here holds the decoded form,
 * filled when canvas_bitmap first needs an id and cleared of it when the cache reports a change.
 * Rendering runs a script, which can draw cached images, and puts its PNG into the cache for later
 * lookups. Export decodes cached bytes, shrinks them to fit and hands out a PNG copy.
 */
#include "canvas_bitmaps.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include "canvas_script.hpp"
#include "common/contain.hpp"
#include "common/image_cache.hpp"
#include "vuro/xaml/canvas.h"
#include "vuro/xaml/qt_png.hpp"

namespace vuro::xaml::qt {

namespace {

std::map<std::uint64_t, QImage>& bitmaps() {
    static std::map<std::uint64_t, QImage> decoded = [] {
        // Registered once, as part of the map's own initialisation, so no image can be stored
        // before the listener exists. The listener must not run during registration, as it would
        // re-enter that initialisation.
        image_cache().on_change([](std::uint64_t id) { bitmaps().erase(id); });
        return std::map<std::uint64_t, QImage>();
    }();
    return decoded;
}

QByteArray cached_bytes(std::uint64_t id) {
    const ImageBytes bytes = image_cache().find(id);
    if (!bytes) return {};
    // This constructor copies the bytes, so the result does not depend on the cache entry staying.
    // An unknown id and an empty entry both come out as an empty array.
    return QByteArray(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size()));
}

}  // namespace

QSize encoded_size(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer);
    // Orientation metadata is ignored here and in decode_capped alike, so the size reported
    // matches the unrotated pixels decoded there.
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    return image_size_allowed(size.width(), size.height()) ? size : QSize();
}

QImage decode_capped(const QByteArray& bytes, int max_width, int max_height) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    // Checked before decoding, so an oversized image is never allocated.
    const QSize size = reader.size();
    if (!image_size_allowed(size.width(), size.height())) return {};
    QImage image = reader.read();
    // Checked again on the decoded image, since the size read beforehand is only what the file
    // declares.
    if (image.isNull() || !image_size_allowed(image.width(), image.height())) return {};
    if (max_width > 0 && max_height > 0) {
        // The 1.0 keeps small images from being enlarged. For 4000 by 3000 into 800 by 800 the
        // factor is min(1, 0.2, 0.267) = 0.2, giving 800 by 600. A limit of zero or less on either
        // side turns shrinking off.
        const double factor = std::min(
            {1.0, static_cast<double>(max_width) / image.width(), static_cast<double>(max_height) / image.height()});
        // At least one pixel is kept per side: 1000 by 3 into 100 by 100 has factor 0.1, and the
        // height of 0.3 would round to 0.
        const int width = std::max(1, static_cast<int>(std::lround(image.width() * factor)));
        const int height = std::max(1, static_cast<int>(std::lround(image.height() * factor)));
        if (width != image.width() || height != image.height())
            image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage canvas_bitmap(std::uint64_t image_id) {
    auto& cache = bitmaps();
    if (auto it = cache.find(image_id); it != cache.end()) return it->second;
    const QByteArray bytes = cached_bytes(image_id);
    if (bytes.isEmpty()) return {};
    QImage image = decode_capped(bytes);
    // A failed decode is not remembered, so the next call for this id tries again.
    if (!image.isNull()) cache[image_id] = image;
    return image;
}

std::size_t canvas_bitmap_count() { return bitmaps().size(); }

}  // namespace vuro::xaml::qt

using namespace vuro::xaml;
using namespace vuro::xaml::qt;

extern "C" {

int32_t vuro_xaml_canvas_render_bitmap(uint64_t image_id, const double* values, int32_t count, const char* strings,
                                       int32_t width, int32_t height, double scale) {
    return entry<int32_t>("vuro_xaml_canvas_render_bitmap", 1, [&]() -> int32_t {
        if (!image_size_allowed(width, height)) return 1;
        QImage target(width, height, QImage::Format_ARGB32_Premultiplied);
        if (target.isNull()) return 1;
        if (target.width() != width || target.height() != height) return 2;
        // A new QImage's pixels are uninitialised; without this, whatever the script leaves
        // unpainted would be garbage.
        target.fill(Qt::transparent);
        {
            // The inner block ends the painter before encode_png reads the image.
            QPainter painter(&target);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            // A script that draws image_id itself gets the earlier image, as the new one is stored
            // only afterwards.
            run_script(painter, parse_script(values, count, strings), scale, &canvas_bitmap);
        }
        const QByteArray png = encode_png(target);
        if (png.isEmpty()) {
            std::fprintf(stderr, "vuro-toolkit-winui: bitmap render failed: %s\n", "PNG encoding failed");
            return 1;
        }
        bitmaps();  // the cache listens from here on
        image_cache().put(image_id, std::vector<std::uint8_t>(png.begin(), png.end()));
        return 0;
    });
}

uint8_t* vuro_xaml_export_bitmap(uint64_t image_id, int32_t max_width, int32_t max_height, int32_t* out_length) {
    // Done ahead of everything else, so each failure below leaves a length of 0 beside the null
    // result.
    if (out_length != nullptr) *out_length = 0;
    return entry<uint8_t*>("vuro_xaml_export_bitmap", nullptr, [&]() -> uint8_t* {
        const QByteArray bytes = cached_bytes(image_id);
        if (bytes.isEmpty()) return nullptr;
        const QImage image = decode_capped(bytes, max_width, max_height);
        if (image.isNull()) return nullptr;
        const QByteArray png = encode_png(image);
        if (png.isEmpty()) return nullptr;
        // The buffer passes to the caller, who must release it; nothing here keeps the pointer. It
        // comes from malloc, so it pairs with free, not delete.
        auto* copy = static_cast<uint8_t*>(std::malloc(static_cast<std::size_t>(png.size())));
        if (copy == nullptr) return nullptr;
        std::memcpy(copy, png.constData(), static_cast<std::size_t>(png.size()));
        if (out_length != nullptr) *out_length = static_cast<int32_t>(png.size());
        return copy;
    });
}

}  // extern "C"
