/*
 * Turns a font request into a pixel-sized QFont and lays a string out on one QTextLine, whose
 * natural width, height and ascent become the returned metrics.
 */
#include "text_layout.hpp"

#include <algorithm>

#include <QFontMetricsF>
#include <QTextLayout>

namespace vuro::xaml::qt {

namespace {

constexpr const char* ui_family = "Segoe UI";

}  // namespace

QFont layout_font(const QString& family, double size, int weight, bool italic) {
    QFont font(family.isEmpty() ? QString(ui_family) : family);
    // Rounds to whole pixels with a floor of 1, as Qt takes no pixel size below that: 12.5 gives
    // 13, 0.3 gives 1.
    font.setPixelSize(std::max(1, static_cast<int>(size + 0.5)));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(weight == 0 ? 400 : weight, 1, 1000)));
    font.setItalic(italic);
    return font;
}

TextLayout layout_text(const QString& text, const QFont& font) {
    TextLayout result;
    result.font = font;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) line.setLineWidth(1e9);
    layout.endLayout();
    const QFontMetricsF metrics(font);
    if (!line.isValid()) {
        result.height = metrics.height();
        return result;
    }
    result.width = line.naturalTextWidth();
    result.height = line.height();
    result.baseline = line.ascent();
    // The tight rectangle is measured from the baseline, so the ascent is added to count from the
    // top.
    if (!text.isEmpty()) result.ink = metrics.tightBoundingRect(text).translated(0, result.baseline);
    return result;
}

}  // namespace vuro::xaml::qt
