// The framework's own preferences, applied by the settings surface: the
// appearance (stored by name) and the locale (empty: the default locale).
// A non-empty `VURO_THEME` or `VURO_LOCALE` keeps the stored value from
// being read, for development and automation.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "vuro/prefs/typed.hpp"

namespace vuro {

// Choice values 0, 1 and 2, in this order.
inline constexpr std::array<std::string_view, 3> kAppearanceNames{"light", "dark", "system"};

inline constexpr PrefChoiceKey kPrefAppearance{"vuro.appearance", [] { return std::uint8_t{2}; }, kAppearanceNames,
                                               "VURO_THEME"};
inline constexpr PrefKey<std::string> kPrefLocale{"vuro.locale", [] { return std::string(); }, "VURO_LOCALE"};

}  // namespace vuro
