/*
 * Builds the General section, with its theme and language rows, and puts the stored choices into
 * effect. Each of the row and section builders first calls `ensure_preferences_applied`, which
 * applies the stored values once and then leaves two watches that carry later changes to the app.
 * The rows themselves just edit the preferences; the watches do the rest.
 */
#include "vuro/settings/general_section.hpp"

#include <cstdlib>

#include "vuro/core/appearance.hpp"
#include "vuro/core/direction.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/localization/locale.hpp"
#include "vuro/prefs/framework_keys.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/reactive/watch.hpp"
#include "vuro/settings/settings_ids.hpp"
#include "vuro/settings/settings_surface.hpp"

namespace vuro::settings {

namespace {

constexpr std::uint8_t kCapabilityTheme = 40;

// Level 2 alone counts as no support; every other level lets the theme be set.
bool themes_supported() { return tree_capability_level(kCapabilityTheme) != 2; }

// A variable that is set but empty does not count as an override.
bool overridden(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

PieceText framework_text(std::string_view key) { return localized_text(piece_l10n_message_new(key)); }

}  // namespace

// An empty code, the language picker's first option, goes back to the locale the app started with.
// The direction is worked out last because it reads the locale signal set above.
void apply_locale(std::string_view code) {
    if (!code.empty()) {
        l10n_set_locale(code);
    } else if (const std::optional<std::string> startup = settings_startup_locale()) {
        l10n_set_locale(*startup);
    }
    // The windows read in the chosen language's direction at once, not after
    // a restart.
    app_set_rtl_for_locale(app_is_rtl_language(l10n_locale_signal().get_untracked()) ? 1 : 0);
}

void ensure_preferences_applied() {
    if (settings_preferences_applied()) return;
    // Marked before any work, so a call made while this one is still running returns at once.
    settings_mark_preferences_applied();
    // Must be recorded before the stored locale is applied, or going back to the system language
    // would land on the stored one.
    if (!settings_startup_locale()) settings_set_startup_locale(l10n_locale_signal().get_untracked());
    if (!overridden("VURO_THEME") && themes_supported())
        app_set_theme_mode(prefs_choice_signal(kPrefAppearance).get_untracked());
    if (!overridden("VURO_LOCALE")) {
        const std::string stored = prefs_string_signal(kPrefLocale).get_untracked();
        if (!stored.empty()) apply_locale(stored);
    }
    // The watches belong to the settings' own owner, not to whichever page called first. Their
    // first run applies nothing, which is why the stored values are applied by hand above. An
    // environment override holds back that first step but not a choice made later.
    with_owner(settings_preference_effects_owner(), [] {
        effect_watch_new([] { return prefs_choice_signal(kPrefAppearance).get(); },
                         [](std::uint8_t mode) {
                             if (themes_supported()) app_set_theme_mode(mode);
                         });
        effect_watch_new([] { return prefs_string_signal(kPrefLocale).get(); },
                         [](const std::string& code) { apply_locale(code); });
    });
}

SettingsRow appearance_row() {
    ensure_preferences_applied();
    SettingsRow row = pref_choice_row_named(kPrefAppearance, piece_l10n_message_new("vuro_settings_theme"),
                                            {{0, framework_text("vuro_theme_light")},
                                             {1, framework_text("vuro_theme_dark")},
                                             {2, framework_text("vuro_theme_system")}});
    // The row must hold a `SettingsChoice` here; `std::get` throws for any other kind.
    std::get<SettingsChoice>(row.kind).segmented = true;
    row = row_with_element_id(std::move(row), settings_id(kIdThemePicker));
    return std::move(row).with_visible([] { return themes_supported(); });
}

SettingsRow language_row(const LanguageList& languages) {
    ensure_preferences_applied();
    std::vector<std::pair<std::string, PieceText>> options;
    options.emplace_back(std::string(), framework_text("vuro_theme_system"));
    // Language names are shown as the caller gives them, not looked up as messages.
    for (const auto& [code, name] : languages) options.emplace_back(code, PieceText(name));
    SettingsRow row =
        pref_choice_row_texts(kPrefLocale, piece_l10n_message_new("vuro_settings_language"), std::move(options));
    return row_with_element_id(std::move(row), settings_id(kIdLanguagePicker));
}

SettingsSection general_section(const LanguageList& languages) {
    ensure_preferences_applied();
    SettingsSection section{
        .title = framework_text("vuro_settings_general"), .icon = std::uint8_t{11}, .id = "general"};
    return std::move(section).row(appearance_row()).row(language_row(languages));
}

}  // namespace vuro::settings
