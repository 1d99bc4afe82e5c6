// The element ids of the pieces the views build, which automation finds
// elements by. Keyed ids carry ":" and the key after the declared id.
#pragma once

#include "vuro/core/element_id.hpp"

namespace pellix {

// Each declaration below uses these two constants, so the package and version of all ids change in
// one place. Being inline, they are one object however many sources include the header.
inline constexpr std::string_view kViewsPackage = "pellix";
inline constexpr std::string_view kViewsVersion = "2.0.0";

// Automation looks elements up by this text, so renaming an id breaks the scripts that use it,
// even though the code still compiles. The last field tells whether the id is keyed; with false it
// is used as declared.
inline constexpr vuro::ElementIdDeclaration kIdAddressResting{"address_resting", kViewsPackage, kViewsVersion, {}, 0, false};
inline constexpr vuro::ElementIdDeclaration kIdAddressClear{"address_clear", kViewsPackage, kViewsVersion, {}, 0, false};
inline constexpr vuro::ElementIdDeclaration kIdAddressCancel{"address_cancel", kViewsPackage, kViewsVersion, {}, 0, false};
inline constexpr vuro::ElementIdDeclaration kIdAddressLock{"address_lock", kViewsPackage, kViewsVersion, {}, 0, false};
inline constexpr vuro::ElementIdDeclaration kIdReload{"reload", kViewsPackage, kViewsVersion, {}, 0, false};
inline constexpr vuro::ElementIdDeclaration kIdPageMenu{"page_menu", kViewsPackage, kViewsVersion, {}, 0, false};
inline constexpr vuro::ElementIdDeclaration kIdSuggestions{"suggestions", kViewsPackage, kViewsVersion, {}, 0, false};
// Keyed, as the list holds many rows, while the list around them has the plain id "suggestions".
// The two differ by one letter only.
inline constexpr vuro::ElementIdDeclaration kIdSuggestion{"suggestion", kViewsPackage, kViewsVersion, {}, 0, true};
// With the key 7 this id ends in "tab_close:7".
inline constexpr vuro::ElementIdDeclaration kIdTabClose{"tab_close", kViewsPackage, kViewsVersion, {}, 0, true};
inline constexpr vuro::ElementIdDeclaration kIdErrorVisitAnyway{"error_visit_anyway", kViewsPackage, kViewsVersion,
                                                                 {}, 0, true};
inline constexpr vuro::ElementIdDeclaration kIdRemoveList{"remove_list", kViewsPackage, kViewsVersion, {}, 0, true};
inline constexpr vuro::ElementIdDeclaration kIdSignInFailed{"sign_in_failed", kViewsPackage, kViewsVersion, {}, 0, false};
inline constexpr vuro::ElementIdDeclaration kIdTopBar{"top_bar", kViewsPackage, kViewsVersion, {}, 0, false};
inline constexpr vuro::ElementIdDeclaration kIdBottomBar{"bottom_bar", kViewsPackage, kViewsVersion, {}, 0, false};

}  // namespace pellix
