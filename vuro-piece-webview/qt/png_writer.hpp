// A picture as PNG bytes, written through the library Qt itself writes PNG
// with: QImage::save first offers every image format plugin on the system
// the chance to write PNG in place of Qt's own writer, loading each one (the
// SVG module with its own) at the first picture of a tab.
#pragma once

#include <optional>

#include <QByteArray>
#include <QImage>

namespace vuro::webview::qt {

// Straight (not premultiplied) colours, with alpha where the picture has an
// alpha channel; nothing when the library fails.
std::optional<QByteArray> encode_png(const QImage& image);

}  // namespace vuro::webview::qt
