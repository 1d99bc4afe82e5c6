#include "vuro/xaml/qt_png.hpp"

#include <cstddef>
#include <vector>

#include <png.h>

namespace vuro::xaml::qt {

namespace {

void append_png_bytes(png_structp png, png_bytep data, std::size_t size) {
    static_cast<QByteArray*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// libpng leaves through longjmp on an error, so nothing here has a
// destructor to skip. The rows go out as Qt holds them, 32-bit words with
// blue lowest and the filler byte dropped where there is no alpha;
// premultiplied rows are taken back to straight alpha one at a time in
// `row`, so no converted copy of the picture is made.
bool write_png_rows(png_structp png, png_infop info, const QImage& pixels, QRgb* row, QByteArray* out) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    const bool alpha = pixels.hasAlphaChannel();
    png_set_write_fn(png, out, append_png_bytes, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(pixels.width()), static_cast<png_uint_32>(pixels.height()), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    png_set_bgr(png);
    if (!alpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
#else
    if (alpha)
        png_set_swap_alpha(png);
    else
        png_set_filler(png, 0, PNG_FILLER_BEFORE);
#endif
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        if (row == nullptr) {
            png_write_row(png, reinterpret_cast<png_const_bytep>(line));
            continue;
        }
        for (int x = 0; x < pixels.width(); ++x) row[x] = qUnpremultiply(line[x]);
        png_write_row(png, reinterpret_cast<png_const_bytep>(row));
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

QByteArray encode_png(const QImage& image) {
    // A capture is in one of the first three; anything else is converted whole.
    QImage pixels = image;
    const QImage::Format format = image.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        pixels = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    std::vector<QRgb> row;
    if (pixels.format() == QImage::Format_ARGB32_Premultiplied) row.resize(static_cast<std::size_t>(pixels.width()));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    QByteArray out;
    const bool written = info != nullptr && write_png_rows(png, info, pixels, row.empty() ? nullptr : row.data(), &out);
    png_destroy_write_struct(&png, &info);
    return written ? out : QByteArray();
}

}  // namespace vuro::xaml::qt
