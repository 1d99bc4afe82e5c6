#include "theme.hpp"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include "common/contain.hpp"
#include "common/theme_state.hpp"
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

}  // namespace

std::optional<bool> system_prefers_dark() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return std::nullopt;
    if (auto portal = portal_prefers_dark()) return portal;
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

bool shell_effective_dark() { return effective_dark(theme_state(), system_prefers_dark(), false); }

std::optional<QColor> theme_resource_color(std::string_view key, bool dark) {
    for (const auto& resource : theme_resources) {
        if (resource.key == key) return QColor::fromRgba(dark ? resource.dark : resource.light);
    }
    return std::nullopt;
}

QColor page_background_color(bool dark) { return dark ? QColor(0x20, 0x20, 0x20) : QColor(0xF3, 0xF3, 0xF3); }

void refresh_theme_of_windows() {
    for (VuroXamlWindow* record : window_records()) apply_root_background(*record);
    for (QWidget* window : QApplication::topLevelWidgets()) window->update();
}

}  // namespace vuro::xaml::qt

extern "C" {

void vuro_xaml_set_theme(int32_t theme) {
    vuro::xaml::entry_void("vuro_xaml_set_theme", [&] {
        vuro::xaml::theme_state().requested = vuro::xaml::requested_theme_from(theme);
        vuro::xaml::qt::refresh_theme_of_windows();
    });
}

int32_t vuro_xaml_is_dark(void) {
    return vuro::xaml::entry("vuro_xaml_is_dark", 0, [] { return vuro::xaml::qt::shell_effective_dark() ? 1 : 0; });
}

}  // extern "C"
