// The element ids the settings surface puts on its elements, for automation.
// Keyed ids carry a section id, a preference key, a row id or a position.
#pragma once

#include <span>

#include "vuro/core/element_id.hpp"

namespace vuro::settings {

// Every declaration below takes its package and version from these two strings, so editing either
// one changes the whole set at once.
inline constexpr std::string_view kIdPackage = "vuro-piece-settings";
inline constexpr std::string_view kIdVersion = "0.7.8";

// The trailing flag is false on ids that stand for a single element and true on those that take a
// key: the group, the four pref ids and the About link. Where the flag is true, the id text alone
// does not tell two elements apart.
inline constexpr ElementIdDeclaration kIdSettingsStack{"settings_stack", kIdPackage, kIdVersion, {}, 0, false};
inline constexpr ElementIdDeclaration kIdSettingsRoot{"settings_root", kIdPackage, kIdVersion, {}, 0, false};
inline constexpr ElementIdDeclaration kIdSettingsAbout{"settings_about", kIdPackage, kIdVersion, {}, 0, false};
inline constexpr ElementIdDeclaration kIdSettingsDone{"settings_done", kIdPackage, kIdVersion, {}, 0, false};
inline constexpr ElementIdDeclaration kIdPrefsNav{"prefs_nav", kIdPackage, kIdVersion, {}, 0, false};
inline constexpr ElementIdDeclaration kIdPrefsGroup{"prefs_group", kIdPackage, kIdVersion, {}, 0, true};
// Rows bound to a typed preference carry this id keyed by the preference's key, so renaming a key
// also changes what automation has to look for.
inline constexpr ElementIdDeclaration kIdPref{"pref", kIdPackage, kIdVersion, {}, 0, true};
inline constexpr ElementIdDeclaration kIdPrefValue{"pref_value", kIdPackage, kIdVersion, {}, 0, true};
inline constexpr ElementIdDeclaration kIdPrefDecrement{"pref_decrement", kIdPackage, kIdVersion, {}, 0, true};
inline constexpr ElementIdDeclaration kIdPrefIncrement{"pref_increment", kIdPackage, kIdVersion, {}, 0, true};
inline constexpr ElementIdDeclaration kIdThemePicker{"theme_picker", kIdPackage, kIdVersion, {}, 0, false};
inline constexpr ElementIdDeclaration kIdLanguagePicker{"language_picker", kIdPackage, kIdVersion, {}, 0, false};
inline constexpr ElementIdDeclaration kIdAboutPage{"about_page", kIdPackage, kIdVersion, {}, 0, false};
inline constexpr ElementIdDeclaration kIdAboutName{"about_name", kIdPackage, kIdVersion, {}, 0, false};
inline constexpr ElementIdDeclaration kIdAboutVersion{"about_version", kIdPackage, kIdVersion, {}, 0, false};
inline constexpr ElementIdDeclaration kIdAboutTagline{"about_tagline", kIdPackage, kIdVersion, {}, 0, false};
inline constexpr ElementIdDeclaration kIdAboutPrivacy{"about_privacy", kIdPackage, kIdVersion, {}, 0, false};
inline constexpr ElementIdDeclaration kIdAboutCopyright{"about_copyright", kIdPackage, kIdVersion, {}, 0, false};
inline constexpr ElementIdDeclaration kIdAboutDone{"about_done", kIdPackage, kIdVersion, {}, 0, false};
// Keyed by position: the About page numbers its links from 0, so reordering them moves the keys to
// other links.
inline constexpr ElementIdDeclaration kIdAboutLink{"about_link", kIdPackage, kIdVersion, {}, 0, true};

// Every declaration above, for the program's element-id catalog.
std::span<const ElementIdDeclaration> settings_element_id_declarations();

// Makes an id without a key: the text is the declaration's own, so kIdAboutName gives
// "about_name". The declaration's address goes into the result, so pass one of the constants
// above, which live as long as the program, and not a temporary.
inline ElementId settings_id(const ElementIdDeclaration& declaration) {
    return ElementId{std::string(declaration.id), &declaration};
}

}  // namespace vuro::settings
