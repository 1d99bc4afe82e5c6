#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include "svg_module.hpp"

namespace svg_module_test {
namespace {

using vuro::xaml::qt::svg_api;
using vuro::xaml::qt::SvgApi;

// The symbol as the program drew it when it linked Qt's SVG library itself.
QImage drawn_in_place(const QString& path, const QColor& color, const QRectF& box, QSize size) {
    const QByteArray svg = QStringLiteral(
                               "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">"
                               "<path fill-rule=\"evenodd\" fill=\"%1\" fill-opacity=\"%2\" d=\"%3\"/></svg>")
                               .arg(color.name(), QString::number(color.alphaF()), path.toHtmlEscaped())
                               .toUtf8();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer(svg).render(&painter, box);
    return image;
}

QImage drawn_by_module(const SvgApi& svg, const QString& path, const QColor& color, const QRectF& box, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.draw_path(painter, box, color, path);
    return image;
}

// Through the module, a symbol path is drawn pixel for pixel as it was:
// scaled to its box, even-odd filled, in a colour with its alpha.
TEST(SvgModule, DrawsASymbolPathAsItWasDrawnInPlace) {
    const SvgApi* svg = svg_api();
    ASSERT_NE(svg, nullptr) << "the SVG module did not load";
    struct Case {
        const char* path;
        QColor color;
        QRectF box;
        QSize size;
    };
    const Case cases[] = {
        {"M5 11h14v2H5z", QColor(200, 30, 40), QRectF(0, 0, 24, 24), QSize(24, 24)},
        {"M12 2a10 10 0 1 0 0 20a10 10 0 1 0 0-20zm0 4a6 6 0 1 1 0 12a6 6 0 1 1 0-12z", QColor(0, 0, 0, 158),
         QRectF(2, 3, 16, 16), QSize(20, 20)},
        {"M3 3h18v18H3zM7 7h10v10H7z", QColor(255, 255, 255, 197), QRectF(0.5, 0.5, 31, 31), QSize(32, 32)},
    };
    for (const Case& c : cases) {
        const QImage expected = drawn_in_place(c.path, c.color, c.box, c.size);
        const QImage got = drawn_by_module(*svg, c.path, c.color, c.box, c.size);
        EXPECT_EQ(got, expected) << c.path;
    }
    // The bar across the middle of the first symbol is there, in its colour.
    const QImage bar = drawn_by_module(*svg, cases[0].path, cases[0].color, cases[0].box, cases[0].size);
    EXPECT_EQ(bar.pixel(12, 12), QColor(200, 30, 40).rgba());
    EXPECT_EQ(qAlpha(bar.pixel(12, 6)), 0);
}

}  // namespace
}  // namespace svg_module_test
