// A picture as PNG bytes, for the layer and the native hosts beside it,
// written through the library Qt itself writes PNG with: QImage::save first
// offers every image format plugin on the system the chance to write PNG in
// place of Qt's own writer, loading each one (the SVG module with its own)
// at the first picture written.
#pragma once

#include <QByteArray>
#include <QImage>

namespace vuro::xaml::qt {

// Straight (not premultiplied) colours, with alpha where the picture has an
// alpha channel; empty when the library fails.
QByteArray encode_png(const QImage& image);

}  // namespace vuro::xaml::qt
