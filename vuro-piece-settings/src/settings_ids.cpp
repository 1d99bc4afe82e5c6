#include "vuro/settings/settings_ids.hpp"

#include <array>

namespace vuro::settings {

std::span<const ElementIdDeclaration> settings_element_id_declarations() {
    // One entry per declaration site: the group id is declared at two.
    static constexpr std::array declarations{
        kIdAboutName,     kIdAboutTagline,  kIdAboutPrivacy,   kIdAboutCopyright, kIdAboutPage,     kIdAboutVersion,
        kIdSettingsAbout, kIdPrefValue,     kIdLanguagePicker, kIdThemePicker,    kIdPrefDecrement, kIdPrefIncrement,
        kIdSettingsDone,  kIdSettingsStack, kIdSettingsRoot,   kIdPrefsGroup,     kIdPrefsNav,      kIdAboutDone,
        kIdAboutLink,     kIdPrefsGroup,    kIdPref,
    };
    return declarations;
}

}  // namespace vuro::settings
