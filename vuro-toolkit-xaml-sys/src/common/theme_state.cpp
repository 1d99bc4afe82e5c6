/*
 * Reads theme codes from text and numbers and picks between dark and light by falling through the
 * theme sources in order of precedence.
 */
#include "common/theme_state.hpp"

#include <cstring>
#include <string_view>

namespace vuro::xaml {

ThemeState& theme_state() {
    static ThemeState state;
    return state;
}

std::int32_t forced_theme_from(const char* value) {
    if (value == nullptr) return theme_none;
    // Reads at most 16 bytes, so a longer value shows up as size 16 and is rejected without being
    // scanned to its end.
    std::string_view text(value, ::strnlen(value, 16));
    if (text.empty() || text.size() > 15) return theme_none;
    if (text == "dark") return theme_dark;
    if (text == "light") return theme_light;
    return theme_none;
}

std::int32_t requested_theme_from(std::int32_t theme) {
    return theme == theme_light || theme == theme_dark ? theme : theme_none;
}

bool effective_dark(const ThemeState& state, std::optional<bool> system_dark, bool application_dark) {
    // Once a theme is forced, the later sources are not consulted, even when it is light.
    if (state.forced != theme_none) return state.forced == theme_dark;
    if (state.requested != theme_none) return state.requested == theme_dark;
    if (system_dark) return *system_dark;
    return application_dark;
}

}  // namespace vuro::xaml
