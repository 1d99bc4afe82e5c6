// The single-line text layout that canvas text and text measurement share:
// no wrapping, no requested size; an empty family means the platform's UI
// family and a weight of 0 means 400.
#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

namespace vuro::xaml::qt {

struct TextLayout {
    QFont font;
    double width = 0;
    double height = 0;
    double baseline = 0;  // of the first line
    QRectF ink;           // relative to the layout's top-left
};

QFont layout_font(const QString& family, double size, int weight, bool italic);
TextLayout layout_text(const QString& text, const QFont& font);

}  // namespace vuro::xaml::qt
