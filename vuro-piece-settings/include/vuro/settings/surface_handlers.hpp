// What a tap on the settings surface's rows does. Each runs on the tap event
// only, under the owner current when its row was built.
#pragma once

#include <string>

#include "vuro/settings/settings_surface.hpp"

namespace vuro::settings {

// Pushes the section's page; a second tap pushes a second page.
void bind_settings_section_open(const Signal<NavigationPath>& path, const std::string& id);
// Pushes the About page.
void bind_settings_about_open(const Signal<NavigationPath>& path);
// Opens the page under its name, resolved now.
void bind_settings_page_open(const SharedPreferencesState& state, const PieceText& name, const PageBuilder& builder);
// Puts the value as it reads now on the clipboard.
void bind_settings_copy_value(const PieceText& value);
void bind_settings_card_tap(const SharedFn<void()>& action);

}  // namespace vuro::settings
