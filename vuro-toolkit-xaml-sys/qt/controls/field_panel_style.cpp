#include "field_panel_style.hpp"

#include <cmath>

#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QProxyStyle>
#include <QStyleOption>

namespace vuro::xaml::qt {

namespace {

bool is_whole(double value) { return std::abs(value - std::round(value)) < 1e-9; }

// Only where the copy lands on the same device pixels, through a painter in
// its first state, is it the panel drawn in place: a brush, an opacity or a
// blend of the caller's own would have changed how the panel drew, and at a
// fractional scale the outline falls between pixels, where the frame's
// lines blended over one another in the copy round a shade apart.
bool copies_exactly(const QStyleOptionFrame& panel, const QPainter& painter) {
    if (painter.brush().style() != Qt::NoBrush || painter.opacity() != 1.0 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    if (panel.palette.brush(QPalette::Base).style() != Qt::SolidPattern) return false;
    const QTransform device = painter.deviceTransform();
    if (device.type() > QTransform::TxScale || device.m11() != device.m22() || !is_whole(device.m11())) return false;
    const QRectF placed = device.mapRect(QRectF(panel.rect));
    return is_whole(placed.x()) && is_whole(placed.y()) && is_whole(placed.width()) && is_whole(placed.height());
}

QString panel_key(const QStyleOptionFrame& panel, double scale) {
    return QString::asprintf("vuro-field-panel-%u-%d-%llx-%dx%d-%g-%d-%d-%d", static_cast<unsigned>(panel.state),
                             static_cast<int>(panel.direction),
                             static_cast<unsigned long long>(panel.palette.cacheKey()), panel.rect.width(),
                             panel.rect.height(), scale, panel.lineWidth, panel.midLineWidth,
                             static_cast<int>(panel.features));
}

class KeptFieldPanelStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        const auto* panel = element == PE_PanelLineEdit ? qstyleoption_cast<const QStyleOptionFrame*>(option) : nullptr;
        if (panel == nullptr || qobject_cast<const QLineEdit*>(widget) == nullptr || panel->rect.isEmpty() ||
            !copies_exactly(*panel, *painter)) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const double scale = painter->deviceTransform().m11();
        const QString key = panel_key(*panel, scale);
        QPixmap kept;
        if (!QPixmapCache::find(key, &kept)) {
            kept = QPixmap(QSize(static_cast<int>(std::lround(panel->rect.width() * scale)),
                                 static_cast<int>(std::lround(panel->rect.height() * scale))));
            kept.setDevicePixelRatio(scale);
            kept.fill(Qt::transparent);
            QStyleOptionFrame at_origin(*panel);
            at_origin.rect.moveTopLeft(QPoint(0, 0));
            QPainter drawing(&kept);
            QProxyStyle::drawPrimitive(element, &at_origin, &drawing, widget);
            drawing.end();
            QPixmapCache::insert(key, kept);
        }
        painter->drawPixmap(panel->rect.topLeft(), kept);
    }
};

}  // namespace

QStyle* with_kept_field_panels(QStyle* base) { return new KeptFieldPanelStyle(base); }

}  // namespace vuro::xaml::qt
