// Folds over the section list that the settings windows are built from: the
// entry that stands for a section in the settings stack's root list, the
// symbols handed to the sidebar, the About links, the Done actions of the
// two windows, and the navigation path to and from stored texts.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "vuro/core/element_id.hpp"
#include "vuro/localization/localized_message.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/menus/toolbar.hpp"
#include "vuro/settings/settings_surface.hpp"

namespace vuro::settings {

// Removes, keeping order, each provider whose id is hidden (its check is
// not called) or that answers it is unavailable.
void render_settings_providers_retain(std::vector<const SettingsProvider*>& providers,
                                      const std::vector<std::string>& hidden_ids);
// The rows whose visibility check is absent or answers true, in order.
std::vector<const SettingsRow*> render_settings_visible_entries(const std::vector<SettingsRow>& rows);
// The pieces of the rows, in order; a row with a visibility check is built
// inside a container that shows it while the check holds.
pieces::BoxedPieces render_settings_entry_pieces(const std::vector<SettingsRow>& rows,
                                                 const SharedFn<BoxedPiece(const SettingsRow&)>& build);

// One tappable entry per section, in order: icon, title (and subtitle) and
// "›"; a tap pushes the section's id onto `path`.
pieces::BoxedPieces render_settings_section_rows(const std::vector<const SettingsSection*>& sections,
                                                 Signal<NavigationPath> path);
// Each section's sidebar icon: the path data of its built-in symbol, the
// four hex digits of a named symbol's glyph, or empty.
std::vector<std::string> render_settings_section_symbols(const std::vector<const SettingsSection*>& sections);

// A section's icon, `side` points square: a built-in symbol drawn from its
// path data, a named symbol, or an empty place of that size.
BoxedPiece render_settings_section_icon(const SectionIcon& icon, double side);
// The application's icon from its image name, with rounded corners.
BoxedPiece render_about_icon(const std::string& name, double side, double radius);
// One link label per About link, keyed from `first` on.
pieces::BoxedPieces render_about_link_rows(const std::vector<std::pair<PieceText, std::string>>& links,
                                           std::uint64_t first);

// A toolbar button with the element id whose title follows the locale; the
// caller gives it one of the two close actions below.
pieces::NavItem render_settings_done_item(std::string element_id, LocalizedMessage title);
// Installs a "vuro_settings_done" item with the id and the close action into
// the innermost toolbar scope, for as long as the current owner lives.
void settings_done_item_install(const ElementIdDeclaration& id, void (*close)());
// Close the About or the settings window when it is open.
void render_close_about_window();
void render_close_preferences_window();

// "about" stands for the About page in stored paths.
NavigationPath render_nav_path_from_texts(const std::vector<std::string>& texts);
std::vector<std::string> render_collect_ids_or_about(const NavigationPath& path);

}  // namespace vuro::settings
