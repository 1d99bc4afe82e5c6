/*
 * Draws a badge as a red disc with its text in white, and holds one such image for the process.
 * Drawing only returns the image; current_badge_icon shows it once it is passed to
 * keep_badge_icon.
 */
#include "badge_icon.hpp"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QStyle>

#include "common/badge_text.hpp"
#include "top_level.hpp"

namespace vuro::xaml::qt {

namespace {

const QColor badge_red(0xC4, 0x2B, 0x1C);

int small_icon_side() {
    QStyle* style = QApplication::style();
    const int side = style != nullptr ? style->pixelMetric(QStyle::PM_SmallIconSize) : 16;
    return side > 0 ? side : 16;
}

// A null image until the first one is kept.
QImage& badge_icon_slot() {
    static QImage icon;
    return icon;
}

}  // namespace

const QImage& current_badge_icon() { return badge_icon_slot(); }
void keep_badge_icon(QImage icon) { badge_icon_slot() = std::move(icon); }

QImage draw_badge_icon(std::int32_t kind, std::uint32_t count, int side) {
    // The small icon's side at the screen's scale, as the system's DPI gives
    // it, so a scaled screen shows it sharp at its size in units.
    const double scale = side > 0 ? 1.0 : primary_screen_scale();
    // A given side counts in pixels at a ratio of 1. Otherwise the style's size is scaled: 16
    // units at a scale of 1.5 make 24 pixels.
    const int w = side > 0 ? side : static_cast<int>(std::lround(small_icon_side() * scale));
    QImage icon(w, w, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(badge_red);
    painter.drawEllipse(QRectF(0, 0, w, w));
    const std::string text = badge_text(kind, count);
    if (!text.empty()) {
        QFont font = painter.font();
        font.setBold(true);
        // At least 1, since QFont refuses a pixel size of 0.
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(w * badge_font_share(text.size())))));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(0, 0, w, w), Qt::AlignCenter, QString::fromStdString(text));
    }
    painter.end();
    // Set only after painting, because the drawing above counts in pixels; set earlier, it would
    // scale the disc beyond the image.
    icon.setDevicePixelRatio(scale);
    return icon;
}

}  // namespace vuro::xaml::qt
