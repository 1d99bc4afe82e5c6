/*
 * Functions that let callers use the layer's internals through plain Qt types and an opaque
 * handle. Most turn away a null argument and then pass the work on to vuro::xaml::qt; wrapping
 * hands its widget on unchecked. The two lookups at the end answer with a bool and write to their
 * out parameters only when they return true.
 */
#include "vuro/xaml/qt_widgets.hpp"

#include <QColor>
#include <QString>

#include "accessibility.hpp"
#include "controls/icons.hpp"
#include "elements.hpp"
#include "focus_news.hpp"
#include "key_filter.hpp"
#include "menu_bar.hpp"
#include "theme.hpp"

VuroXamlHandle vuro_xaml_wrap_widget(QWidget* widget) { return vuro::xaml::qt::new_handle(widget); }

void vuro_xaml_host_children(QWidget* widget) {
    if (widget != nullptr) widget->setProperty(vuro::xaml::qt::child_host_property, true);
}

void vuro_xaml_focus_in_accessible_content(QWidget* widget) {
    if (widget != nullptr) vuro::xaml::qt::set_focus_in_content(widget);
}

void vuro_xaml_await_content_replacement(QWidget* widget, bool awaiting) {
    if (widget != nullptr) vuro::xaml::qt::await_content_replacement(widget, awaiting);
}

void vuro_xaml_take_keyboard_back_from_covers(QWidget* widget) {
    if (widget != nullptr) vuro::xaml::qt::take_keyboard_back_from_covers(widget);
}

QWidget* vuro_xaml_handle_widget(VuroXamlHandle handle) {
    // A handle can exist with an empty element, so both are tested before the widget is asked for.
    if (handle == nullptr || !handle->element) return nullptr;
    return handle->element->widget();
}

void vuro_xaml_popup_menu(QMenu* menu, const QPoint& at) {
    if (menu != nullptr) vuro::xaml::qt::popup_menu(menu, at, vuro::xaml::qt::last_press_was_a_key());
}

bool vuro_xaml_theme_resource(const char* name, bool dark, QColor* color) {
    if (name == nullptr) return false;
    const std::optional<QColor> found = vuro::xaml::qt::theme_resource_color(name, dark);
    if (!found) return false;
    *color = *found;
    return true;
}

bool vuro_xaml_icon_glyph(unsigned code_point, QString* family, QString* text) {
    // Only the low 16 bits are looked up, so 0x1E974 finds the same glyph as 0xE974.
    const std::optional<char32_t> glyph =
        vuro::xaml::qt::mapped_glyph(static_cast<std::uint16_t>(code_point & 0xFFFFu));
    if (!glyph) return false;
    *family = vuro::xaml::qt::icon_font_family();
    *text = QString::fromUcs4(&*glyph, 1);
    return true;
}
