// The filter-list settings page: the blocker's status, the reload offer,
// the update and restore-preset buttons, the catalog's general and regional
// lists with their switches, the lists the user added by address with the
// field to add one, and the two blocking options. It keeps only the add
// field's text; everything else is preferences and the blocking signals.
// Built afresh each time the settings open it. User-interface thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pellix/adblock/blocker/blocker.hpp"
#include "pellix/adblock/lib/source.hpp"
#include "vuro/pieces/modifiers/piece.hpp"

namespace pellix {

// With the application's blocker.
vuro::pieces::BoxedPiece library_blocking_page_open();
vuro::pieces::BoxedPiece library_blocking_settings(std::optional<Blocker> blocker);

// One list: title and subtitle, the remove button for an added list, and
// the switch that puts it in or out of the current level.
vuro::pieces::BoxedPiece library_filter_list_row(Source source, bool removable, std::optional<Blocker> blocker);

// The offer to reload the page once new lists are in use.
vuro::pieces::BoxedPiece view_blocking_reload_offer();
// The added lists in stored order (tracked), and their rows.
std::vector<Source> view_custom_list_items();
vuro::pieces::BoxedPiece view_custom_list_rows(std::optional<Blocker> blocker);
// Described by the list's title for a screen reader.
vuro::pieces::BoxedPiece view_remove_list_button(std::string list_id, std::string list_title);

}  // namespace pellix
