// The two process-wide theme values: the theme forced at start-up by
// VURO_THEME and the theme the application requested. Codes: 0 none
// (follow the system), 1 light, 2 dark. A forced theme wins over a
// requested one, which wins over the system's setting.
#pragma once

#include <cstdint>
#include <optional>

namespace vuro::xaml {

inline constexpr std::int32_t theme_none = 0;
inline constexpr std::int32_t theme_light = 1;
inline constexpr std::int32_t theme_dark = 2;

struct ThemeState {
    std::int32_t forced = theme_none;
    std::int32_t requested = theme_none;

    bool theme_in_force() const { return forced != theme_none || requested != theme_none; }
};

ThemeState& theme_state();

// A VURO_THEME value: exactly "dark" is 2, exactly "light" is 1; unset,
// empty, longer than 15 bytes, any other word or letter case is 0.
std::int32_t forced_theme_from(const char* value);

// 1 and 2 are kept, any other value is 0.
std::int32_t requested_theme_from(std::int32_t theme);

// First rule that answers: forced, requested, the system's setting (when it
// can be read), the application's own theme.
bool effective_dark(const ThemeState& state, std::optional<bool> system_dark, bool application_dark);

}  // namespace vuro::xaml
