// The thread's layout direction. Unknown until first asked, when it is taken
// from VURO_LOCALE; the localization layer fixes it when it installs the
// default locale, and the settings surface turns it with a language the user
// picks.
#pragma once

#include <cstdint>
#include <string_view>

namespace vuro {

bool app_is_rtl();
// A change reaches the toolkit's windows; a change of a known direction also
// re-lays out the whole tree at the next pass.
void app_set_rtl_for_locale(std::uint8_t rtl);
// Whether the locale code's language subtag (before the first "-" or "_") is
// one written right to left.
bool app_is_rtl_language(std::string_view locale);

}  // namespace vuro
