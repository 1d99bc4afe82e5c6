#include "canvas_widget.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QResizeEvent>

#include "key_filter.hpp"
#include "theme.hpp"

namespace vuro::xaml::qt {

BackgroundRect::BackgroundRect(QWidget* canvas) : QWidget(canvas) {
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BackgroundRect::set_solid(QColor color) {
    solid_ = std::make_shared<SolidBrush>(SolidBrush{color});
    theme_key_.clear();
    update();
}

void BackgroundRect::set_theme_fill(std::string resource_key) {
    solid_.reset();
    theme_key_ = std::move(resource_key);
    update();
}

QColor BackgroundRect::fill_color() const {
    if (solid_) return solid_->color;
    if (!theme_key_.empty()) return widget_theme_color(this, theme_key_).value_or(Qt::transparent);
    return Qt::transparent;
}

void BackgroundRect::set_radius(double radius) {
    radius_ = radius;
    update();
}

void BackgroundRect::paintEvent(QPaintEvent*) {
    QColor color = fill_color();
    if (color.alpha() == 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius_, radius_);
    // A background reaching into a rounded container's corners (a colour
    // and the corners given as two decorations, one container in the other;
    // a sheet's lower part) draws the container's curve itself: the
    // container's clip alone cuts it in whole unscaled pixels.
    if (radius_ <= 0) {
        if (const auto outline = rounded_outline_around(this)) shape = shape.intersected(*outline);
    }
    painter.drawPath(shape);
}

CanvasWidget::CanvasWidget(QWidget* parent) : QWidget(parent) {}

BackgroundRect* CanvasWidget::ensure_background() {
    auto children = child_widgets(this);
    if (!children.empty() && children.front()->objectName() == BackgroundRect::name) {
        if (auto* existing = dynamic_cast<BackgroundRect*>(children.front())) return existing;
    }
    auto* background = new BackgroundRect(this);
    background->setGeometry(rect());
    background->lower();
    background->show();
    backgrounds_.emplace_back(background);
    return background;
}

void CanvasWidget::set_corner_clip(std::shared_ptr<CornerClip> clip) {
    clip_ = std::move(clip);
    if (clip_) clip_->size = QSizeF(size());
    apply_clip();
}

void CanvasWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fit_to_size(event->size());
}

// Qt hands Tab up the parents of the focused widget to its window, which
// walks the whole window's order; a canvas that keeps Tab ends the walk.
bool CanvasWidget::focusNextPrevChild(bool next) {
    if (!keeps_tab_ || !isVisible()) return QWidget::focusNextPrevChild(next);
    focus_next_within(this, next);
    return true;
}

void CanvasWidget::fit_to_size(QSize size) {
    for (const auto& background : backgrounds_) {
        if (background) background->resize(size);
    }
    if (clip_ && clip_->size != QSizeF(size)) {
        clip_->size = QSizeF(size);
        apply_clip();
    }
}

namespace {

// Every whole unit the rounded rectangle touches: a mask is whole units of
// the unscaled size, so one cut to the curve steps it by a unit (two pixels
// at 200%) and cuts the background's antialiased edge away, while one that
// takes every touched unit leaves the edge to the background's own drawing.
QRegion rounded_cover(QSizeF size, double radius) {
    const int width = static_cast<int>(std::ceil(size.width()));
    const int height = static_cast<int>(std::ceil(size.height()));
    const double r = std::clamp(radius, 0.0, std::min(size.width(), size.height()) / 2);
    std::vector<QRect> rows;  // rows of one extent merged, as the region's bands want them
    for (int row = 0; row < height; ++row) {
        // The curve reaches out farthest where the row comes nearest the corners' centres.
        const double gap = std::max({r - (row + 1), row - (size.height() - r), 0.0});
        const double inset = r - std::sqrt(std::max(r * r - gap * gap, 0.0));
        // Half a unit more, as the scale rounds the mask's edges to whole pixels.
        const int left = std::max(static_cast<int>(std::floor(inset - 0.5)), 0);
        const int right = std::min(static_cast<int>(std::ceil(size.width() - inset + 0.5)), width);
        if (right <= left) continue;
        if (!rows.empty() && rows.back().left() == left && rows.back().right() == right - 1 &&
            rows.back().bottom() == row - 1) {
            rows.back().setBottom(row);
        } else {
            rows.emplace_back(left, row, right - left, 1);
        }
    }
    QRegion region;
    region.setRects(rows.data(), static_cast<int>(rows.size()));
    return region;
}

}  // namespace

void CanvasWidget::apply_clip() {
    if (!clip_) return;
    setMask(rounded_cover(clip_->size, clip_->radius));
}

std::optional<QPainterPath> rounded_outline_around(const QWidget* widget) {
    QPoint offset;
    for (const QWidget* inner = widget; inner != nullptr && !inner->isWindow(); inner = inner->parentWidget()) {
        offset += inner->pos();
        const auto* rounded = dynamic_cast<const CanvasWidget*>(inner->parentWidget());
        if (rounded == nullptr || !rounded->corner_clip()) continue;
        const QSizeF size = rounded->corner_clip()->size;
        const double r = std::clamp(rounded->corner_clip()->radius, 0.0, std::min(size.width(), size.height()) / 2);
        const QRectF reach(QPointF(offset), QSizeF(widget->size()));
        const bool in_corner = std::ranges::any_of(
            std::array{QRectF(0, 0, r, r), QRectF(size.width() - r, 0, r, r), QRectF(0, size.height() - r, r, r),
                       QRectF(size.width() - r, size.height() - r, r, r)},
            [&](const QRectF& corner) { return reach.intersects(corner); });
        if (!in_corner) return std::nullopt;
        QPainterPath outline;
        outline.addRoundedRect(QRectF(QPointF(0, 0), size).translated(-QPointF(offset)), r, r);
        return outline;
    }
    return std::nullopt;
}

std::vector<QWidget*> child_widgets(const QWidget* panel) {
    std::vector<QWidget*> widgets;
    for (QObject* child : panel->children()) {
        if (child->isWidgetType()) widgets.push_back(static_cast<QWidget*>(child));
    }
    return widgets;
}

}  // namespace vuro::xaml::qt
