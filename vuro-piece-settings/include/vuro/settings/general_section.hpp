// The framework's own settings section, General: the appearance (light,
// dark or the system's) and the language (the startup locale or one of the
// application's). Building any of these applies the stored appearance and
// locale once per thread, unless VURO_THEME or VURO_LOCALE overrides them,
// and keeps them applied when the preferences change later.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "vuro/settings/settings_model.hpp"

namespace vuro::settings {

// A locale code and the language's name in that language.
using LanguageList = std::vector<std::pair<std::string, std::string>>;

SettingsSection general_section(const LanguageList& languages);
SettingsRow appearance_row();
SettingsRow language_row(const LanguageList& languages);

void ensure_preferences_applied();
// A non-empty code becomes current; the empty code returns to the startup
// locale. The layout direction follows the locale made current.
void apply_locale(std::string_view code);

}  // namespace vuro::settings
