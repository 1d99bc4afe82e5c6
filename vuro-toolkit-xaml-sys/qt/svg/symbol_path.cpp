/*
 * Wraps path data in a one-path SVG document for QSvgRenderer to check or paint. Both functions
 * build the document the same way, so a path is tested in the form it is drawn.
 */
#include <QByteArray>
#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QSvgRenderer>

#include "svg_api.hpp"

namespace vuro::xaml::qt {
namespace {

QByteArray symbol_svg(const QColor& color, const QString& path) {
    // color.name() leaves out alpha, so opacity needs its own attribute; escaping keeps a quote in
    // the path from ending d.
    return QStringLiteral(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">"
               "<path fill-rule=\"evenodd\" fill=\"%1\" fill-opacity=\"%2\" d=\"%3\"/></svg>")
        .arg(color.name(), QString::number(color.alphaF()), path.toHtmlEscaped())
        .toUtf8();
}

bool path_valid(const QString& path) { return QSvgRenderer(symbol_svg(Qt::black, path)).isValid(); }

void draw_path(QPainter& painter, const QRectF& box, const QColor& color, const QString& path) {
    QSvgRenderer renderer(symbol_svg(color, path));
    if (renderer.isValid()) renderer.render(&painter, box);
}

constexpr SvgApi kApi{path_valid, draw_path};

}  // namespace
}  // namespace vuro::xaml::qt

extern "C" __attribute__((visibility("default"))) const vuro::xaml::qt::SvgApi* vuro_xaml_svg_api() {
    return &vuro::xaml::qt::kApi;
}
