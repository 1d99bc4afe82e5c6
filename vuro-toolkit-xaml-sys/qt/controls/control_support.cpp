#include "control_support.hpp"

#include <QGuiApplication>
#include <QPainter>
#include <QWidget>

#include "common/list_text.hpp"
#include "text.hpp"

namespace vuro::xaml::qt {

namespace {
constexpr const char* pointer_wanted_property = "vuro_pointer_wanted";
}  // namespace

void want_pointer(QWidget& element) {
    element.setProperty(pointer_wanted_property, true);
    if (element.property(drawing_canvas_property).toBool())
        element.setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

bool wants_pointer(const QWidget& element) { return element.property(pointer_wanted_property).toBool(); }

bool inside_keyless_rows(const QWidget& element) {
    for (const QWidget* above = element.parentWidget(); above != nullptr && !above->isWindow();
         above = above->parentWidget())
        if (above->property(keyless_rows_property).toBool()) return true;
    return false;
}

bool shows_keyboard_focus(const QWidget& widget) {
    return widget.hasFocus() && widget.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void draw_focus_ring(QPainter& painter, const QRectF& box, const QColor& colour, double radius) {
    QPainterPath outline;
    outline.addRoundedRect(box, radius, radius);
    draw_focus_ring(painter, outline, colour);
}

void draw_focus_ring(QPainter& painter, const QPainterPath& outline, const QColor& colour) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
}

void set_made_direction(QWidget& widget, bool right_to_left) {
    const Qt::LayoutDirection direction = right_to_left ? Qt::RightToLeft : Qt::LeftToRight;
    if (direction != QGuiApplication::layoutDirection()) widget.setLayoutDirection(direction);
}

QStringList option_list(const char* text) {
    QStringList options;
    for (std::string_view line : split_lines(list_text(text))) {
        if (!line.empty()) options.append(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
    }
    return options;
}

void install_control_registries(ElementRegistries& registries) {
    install_button_registries(registries);
    install_field_registries(registries);
    install_image_registries(registries);
}

}  // namespace vuro::xaml::qt
