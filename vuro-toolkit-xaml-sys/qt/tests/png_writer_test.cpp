#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "vuro/xaml/qt_png.hpp"

namespace png_writer_test {
namespace {

using vuro::xaml::qt::encode_png;

// Every pixel of a picture, read back through Qt's own PNG reader, is the
// colour it was: the channels in their places, premultiplied colours taken
// back to straight ones, and alpha kept where the picture has it.
TEST(PngWriter, APictureReadsBackAsItWasInEachFormatACaptureComesIn) {
    QImage source(3, 2, QImage::Format_ARGB32);
    const QRgb colours[] = {qRgba(200, 100, 50, 255), qRgba(0, 0, 255, 255),   qRgba(255, 0, 0, 128),
                            qRgba(10, 220, 30, 64),   qRgba(255, 255, 255, 0), qRgba(0, 0, 0, 255)};
    for (int i = 0; i < 6; ++i) source.setPixel(i % 3, i / 3, colours[i]);

    const QImage::Format formats[] = {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32,
                                      QImage::Format_RGB888, QImage::Format_RGBA8888};
    for (const QImage::Format format : formats) {
        const QImage picture = source.convertToFormat(format);
        const QByteArray png = encode_png(picture);
        ASSERT_FALSE(png.isEmpty()) << format;
        const QImage read = QImage::fromData(png, "PNG");
        ASSERT_EQ(read.size(), picture.size()) << format;
        EXPECT_EQ(read.hasAlphaChannel(), picture.hasAlphaChannel()) << format;
        const QImage expected = picture.convertToFormat(QImage::Format_ARGB32);
        const QImage got = read.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                EXPECT_EQ(QColor::fromRgba(got.pixel(x, y)).name(QColor::HexArgb).toStdString(),
                          QColor::fromRgba(expected.pixel(x, y)).name(QColor::HexArgb).toStdString())
                    << "format " << format << " at " << x << "," << y;
    }
}

}  // namespace
}  // namespace png_writer_test
