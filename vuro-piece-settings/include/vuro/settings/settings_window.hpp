// The content of the settings surface: the window form (a sidebar of the
// visible sections beside the selected section's page), the settings stack
// (a root list of the About entry and the sections, with one page per
// navigation path entry), and the section pages with their group cards.
// Which sections and rows are visible is decided when a view is built.
#pragma once

#include <optional>
#include <string_view>

#include "vuro/settings/settings_surface.hpp"

namespace vuro::settings {

BoxedPiece settings_sidebar_view(SharedPreferencesState state);
BoxedPiece settings_stack_view(SharedPreferencesState state, bool with_done);
BoxedPiece settings_page_for_entry(const SharedPreferencesState& state, const PathEntry& entry);
// The page of the visible section `id` (see `section_page`); none when no
// visible section has that id.
std::optional<BoxedPiece> settings_section_page(const SharedPreferencesState& state, std::string_view id,
                                                bool window_flavour);
// Padded by 20 in the window form, by 16 in the stack, in a vertical scroll view.
BoxedPiece section_page(const SharedPreferencesState& state, const SettingsSection& section, bool window_flavour);
BoxedPiece section_body(const SharedPreferencesState& state, const SettingsSection& section);
// None when no row of the group is visible.
std::optional<BoxedPiece> group_card(const SharedPreferencesState& state, const SettingsGroup& group);

}  // namespace vuro::settings
