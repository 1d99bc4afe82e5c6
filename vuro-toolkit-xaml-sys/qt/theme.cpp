/*
 * Works out whether a widget is drawn light or dark and turns the answer into palettes and named
 * colours. The answer comes from the frame state of the window that a widget, or the popup holding
 * it, belongs to, combined with the application-wide theme. apply_window_palette colours a window
 * and its open popups, and installs an application event filter that colours later popups as they
 * are shown; a dynamic property on each popup lets both paths recognise palettes set here. The C
 * entry points change the requested theme and refresh the windows, or report the result.
 */
#include "theme.hpp"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPalette>
#include <QToolTip>
#include <QWidget>

#include "common/contain.hpp"
#include "common/theme_state.hpp"
#include "common/window_frame_state.hpp"
#include "desktop_settings.hpp"
#include "host_window.hpp"
#include "top_level.hpp"
#include "vuro/xaml/shell.h"

namespace vuro::xaml::qt {

namespace {

struct ThemeResource {
    std::string_view key;
    QRgb light;
    QRgb dark;
};

// Alpha is part of these colours: 0xB3 is 179 of 255, so the light card is white at about 70%, and
// 0x0D leaves the dark one at about 5%.
constexpr ThemeResource theme_resources[] = {
    {"CardBackgroundFillColorDefaultBrush", qRgba(255, 255, 255, 0xB3), qRgba(255, 255, 255, 0x0D)},
    {"ApplicationPageBackgroundThemeBrush", qRgb(0xF3, 0xF3, 0xF3), qRgb(0x20, 0x20, 0x20)},
    {"TextFillColorPrimaryBrush", qRgba(0, 0, 0, 0xE4), qRgba(255, 255, 255, 0xFF)},
    {"TextFillColorSecondaryBrush", qRgba(0, 0, 0, 0x9E), qRgba(255, 255, 255, 0xC5)},
    {"AccentFillColorDefaultBrush", qRgba(0x00, 0x5F, 0xB8, 0xFF), qRgba(0x60, 0xCD, 0xFF, 0xFF)},
    {"TextOnAccentFillColorPrimaryBrush", qRgba(255, 255, 255, 0xFF), qRgba(0, 0, 0, 0xFF)},
    {"SystemControlHighlightAccentBrush", qRgba(0x00, 0x78, 0xD4, 0xFF), qRgba(0x00, 0x78, 0xD4, 0xFF)},
    {"SystemControlHighlightAltChromeWhiteBrush", qRgba(255, 255, 255, 0xFF), qRgba(255, 255, 255, 0xFF)},
    {"DividerStrokeColorDefaultBrush", qRgba(0, 0, 0, 0x0F), qRgba(255, 255, 255, 0x15)},
};

// Opaque colours that theme_palette spreads over the Qt roles. One field can serve several roles:
// base also fills tooltips, and accent colours both selections and links.
struct PaletteColors {
    QRgb window, text, secondary, base, alternate, button, light, midlight, mid, dark, shadow, accent, on_accent,
        link_visited, disabled_text, disabled_button;
};

// Designated initializers must keep the order of the struct's fields, so a new field goes at the
// same place in both tables. One left out would be zero, which QColor::fromRgb turns into opaque
// black.
constexpr PaletteColors light_colors{.window = qRgb(0xF3, 0xF3, 0xF3),
                                     .text = qRgb(0x1B, 0x1B, 0x1B),
                                     .secondary = qRgb(0x5D, 0x5D, 0x5D),
                                     .base = qRgb(0xFF, 0xFF, 0xFF),
                                     .alternate = qRgb(0xF9, 0xF9, 0xF9),
                                     .button = qRgb(0xFB, 0xFB, 0xFB),
                                     .light = qRgb(0xFF, 0xFF, 0xFF),
                                     .midlight = qRgb(0xEE, 0xEE, 0xEE),
                                     .mid = qRgb(0xC8, 0xC8, 0xC8),
                                     .dark = qRgb(0x9A, 0x9A, 0x9A),
                                     .shadow = qRgb(0x6E, 0x6E, 0x6E),
                                     .accent = qRgb(0x00, 0x5F, 0xB8),
                                     .on_accent = qRgb(0xFF, 0xFF, 0xFF),
                                     .link_visited = qRgb(0x6B, 0x3F, 0xA0),
                                     .disabled_text = qRgb(0xA0, 0xA0, 0xA0),
                                     .disabled_button = qRgb(0xF5, 0xF5, 0xF5)};

constexpr PaletteColors dark_colors{.window = qRgb(0x20, 0x20, 0x20),
                                    .text = qRgb(0xFF, 0xFF, 0xFF),
                                    .secondary = qRgb(0xC8, 0xC8, 0xC8),
                                    .base = qRgb(0x2D, 0x2D, 0x2D),
                                    .alternate = qRgb(0x28, 0x28, 0x28),
                                    .button = qRgb(0x37, 0x37, 0x37),
                                    .light = qRgb(0x4A, 0x4A, 0x4A),
                                    .midlight = qRgb(0x40, 0x40, 0x40),
                                    .mid = qRgb(0x2A, 0x2A, 0x2A),
                                    .dark = qRgb(0x18, 0x18, 0x18),
                                    .shadow = qRgb(0x00, 0x00, 0x00),
                                    .accent = qRgb(0x60, 0xCD, 0xFF),
                                    .on_accent = qRgb(0x00, 0x00, 0x00),
                                    .link_visited = qRgb(0xC8, 0xA8, 0xFF),
                                    .disabled_text = qRgb(0x78, 0x78, 0x78),
                                    .disabled_button = qRgb(0x2B, 0x2B, 0x2B)};

// Marks the popups and dialogs that took their owner's palette here, so a
// later showing takes the owner's current one again.
constexpr const char* owner_palette_property = "vuro_owner_palette";

// The window whose theme a widget follows: its own top-level window, or for
// a popup or dialog, the window that owns it.
const QWidget* theme_window(const QWidget* widget) {
    const QWidget* window = widget != nullptr ? widget->window() : nullptr;
    // Climbs from owner to owner until a window has frame state: a menu opened from a dialog goes
    // menu, dialog, main window. The parent may be a control deep inside its window, hence the
    // window() call at each step. A chain without frame state ends at its outermost window, and a
    // null widget gives null.
    while (window != nullptr && frame_state_of(window) == nullptr && window->parentWidget() != nullptr)
        window = window->parentWidget()->window();
    return window;
}

void take_owner_palette(QWidget* widget) {
    const QPalette palette = theme_palette(widget_is_dark(widget));
    widget->setPalette(palette);
    // setPalette also sets WA_SetPalette, so without this mark the event filter would take the
    // palette for one set elsewhere and skip the widget at its next showing.
    widget->setProperty(owner_palette_property, true);
    // A combo box's list may draw its rows as menu items, which take
    // every colour their view does not set itself from the desktop's
    // menu palette; an inherited palette sets none.
    if (auto* combo = qobject_cast<QComboBox*>(widget->parentWidget());
        combo != nullptr && combo->view() != nullptr && combo->view()->window() == widget)
        combo->view()->setPalette(palette);
}

// Installed on the application object, so it sees a popup's Show event before the popup does. Each
// path returns false, which lets the event carry on to its target.
class OwnerPalette final : public QObject {
protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() != QEvent::Show || !target->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(target);
        // Only an owned top-level widget without frame state of its own follows an owner; embedded
        // controls inherit through their parents.
        if (!widget->isWindow() || widget->parentWidget() == nullptr || frame_state_of(widget) != nullptr) return false;
        // A palette set by other code is left alone. At a first showing the attribute is normally
        // unset and the palette is taken; at the second both attribute and mark are set, so it is
        // taken afresh.
        if (widget->testAttribute(Qt::WA_SetPalette) && !widget->property(owner_palette_property).toBool())
            return false;
        take_owner_palette(widget);
        return false;
    }
};

void follow_owners_in_popups() {
    static bool installed = false;
    // The flag is set only once an application exists, so a call made too early leaves
    // installation to a later one.
    if (installed || QCoreApplication::instance() == nullptr) return;
    installed = true;
    QCoreApplication::instance()->installEventFilter(new OwnerPalette());
}

}  // namespace

QPalette theme_palette(bool dark) {
    const PaletteColors& c = dark ? dark_colors : light_colors;
    QPalette palette;
    // setColor without a group writes the Active, Inactive and Disabled groups together, so the
    // disabled colours further down must come after these calls or be overwritten.
    const auto all = [&](QPalette::ColorRole role, QRgb color) { palette.setColor(role, QColor::fromRgb(color)); };
    all(QPalette::Window, c.window);
    all(QPalette::WindowText, c.text);
    all(QPalette::Base, c.base);
    all(QPalette::AlternateBase, c.alternate);
    all(QPalette::ToolTipBase, c.base);
    all(QPalette::ToolTipText, c.text);
    all(QPalette::PlaceholderText, c.secondary);
    all(QPalette::Text, c.text);
    all(QPalette::Button, c.button);
    all(QPalette::ButtonText, c.text);
    // White in both themes: text is #FFFFFF in the dark table, base is #FFFFFF in the light one.
    all(QPalette::BrightText, dark ? c.text : c.base);
    all(QPalette::Light, c.light);
    all(QPalette::Midlight, c.midlight);
    all(QPalette::Mid, c.mid);
    all(QPalette::Dark, c.dark);
    all(QPalette::Shadow, c.shadow);
    all(QPalette::Highlight, c.accent);
    all(QPalette::HighlightedText, c.on_accent);
    all(QPalette::Link, c.accent);
    all(QPalette::LinkVisited, c.link_visited);
    for (QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
        palette.setColor(QPalette::Disabled, role, QColor::fromRgb(c.disabled_text));
    palette.setColor(QPalette::Disabled, QPalette::Button, QColor::fromRgb(c.disabled_button));
    // A disabled field takes the page's colour instead of the field's, #F3F3F3 rather than #FFFFFF
    // in the light theme.
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor::fromRgb(c.window));
    return palette;
}

bool widget_is_dark(const QWidget* widget) {
    const QWidget* window = theme_window(widget);
    // A window found without frame state is passed on as null, just like no window at all.
    return window_is_dark(window != nullptr ? frame_state_of(window) : nullptr, shell_effective_dark());
}

std::optional<QColor> widget_theme_color(const QWidget* widget, std::string_view key) {
    return theme_resource_color(key, widget_is_dark(widget));
}

void apply_window_palette(QWidget* window, bool dark) {
    follow_owners_in_popups();
    window->setPalette(theme_palette(dark));
    // What the window has open now (a drop-down's list, a menu, a dialog)
    // took the old theme as it was shown and would keep it until shown again.
    for (QWidget* shown : QApplication::topLevelWidgets()) {
        // Hidden popups are skipped because the event filter recolours them when they are next
        // shown. Those recoloured here look their theme up again through widget_is_dark rather
        // than using the dark argument, so the window's frame state must already hold the new
        // theme when this function is called.
        if (shown != window && shown->isVisible() && shown->property(owner_palette_property).toBool() &&
            theme_window(shown) == window)
            take_owner_palette(shown);
    }
}

std::optional<bool> system_prefers_dark() {
    // The cast fails both without an application and with a plain QCoreApplication, which has no
    // palette to read.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return std::nullopt;
    // Tests whether the portal answered, not what it said: an answer of false is returned too and
    // the palette is not consulted.
    if (auto portal = portal_prefers_dark()) return portal;
    // Lightness runs from 0 to 255: a #202020 window gives 32 and counts as dark, #F3F3F3 gives
    // 243 and counts as light.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

bool shell_effective_dark() { return effective_dark(theme_state(), system_prefers_dark(), false); }

std::optional<QColor> theme_resource_color(std::string_view key, bool dark) {
    for (const auto& resource : theme_resources) {
        // fromRgba keeps the table's alpha, which fromRgb would replace with full opacity.
        if (resource.key == key) return QColor::fromRgba(dark ? resource.dark : resource.light);
    }
    return std::nullopt;
}

// The same two values stand as window in the palette tables and as
// ApplicationPageBackgroundThemeBrush; change them together, or page and palette no longer match.
QColor page_background_color(bool dark) { return dark ? QColor(0x20, 0x20, 0x20) : QColor(0xF3, 0xF3, 0xF3); }

void refresh_theme_of_windows() {
    for (VuroXamlWindow* record : window_records()) apply_root_background(*record);
    // Tooltips share one palette across the application, so they follow the application's theme
    // even over a window that has a different one.
    QToolTip::setPalette(theme_palette(shell_effective_dark()));
    for (QWidget* window : QApplication::topLevelWidgets()) window->update();
}

}  // namespace vuro::xaml::qt

extern "C" {

void vuro_xaml_set_theme(int32_t theme) {
    vuro::xaml::entry_void("vuro_xaml_set_theme", [&] {
        // Stored before the refresh, which reads it back through shell_effective_dark.
        vuro::xaml::theme_state().requested = vuro::xaml::requested_theme_from(theme);
        vuro::xaml::qt::refresh_theme_of_windows();
    });
}

void vuro_xaml_set_layout_direction(int32_t right_to_left) {
    vuro::xaml::entry_void("vuro_xaml_set_layout_direction", [&] {
        // Qt hands the change to every window and down to each widget that
        // does not fix its own direction.
        QGuiApplication::setLayoutDirection(right_to_left != 0 ? Qt::RightToLeft : Qt::LeftToRight);
    });
}

// Reports the application-wide theme; a single window may be drawn differently.
int32_t vuro_xaml_is_dark(void) {
    return vuro::xaml::entry("vuro_xaml_is_dark", 0, [] { return vuro::xaml::qt::shell_effective_dark() ? 1 : 0; });
}

}  // extern "C"
