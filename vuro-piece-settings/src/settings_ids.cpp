#include "vuro/settings/settings_ids.hpp"

#include <array>

namespace vuro::settings {

std::span<const ElementIdDeclaration> settings_element_id_declarations() {
    static constexpr std::array declarations{
        kIdSettingsStack, kIdSettingsRoot,    kIdSettingsAbout,  kIdSettingsDone,   kIdPrefsNav,
        kIdPrefsGroup,    kIdPref,            kIdPrefDecrement,  kIdPrefIncrement,  kIdThemePicker,
        kIdLanguagePicker, kIdAboutPage,      kIdAboutName,      kIdAboutVersion,   kIdAboutTagline,
        kIdAboutPrivacy,  kIdAboutCopyright,  kIdAboutDone,      kIdAboutLink,
    };
    return declarations;
}

}  // namespace vuro::settings
