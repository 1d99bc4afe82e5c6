// What a tab looks like in the tab strip, the overview grid and the compact
// tab views: which tabs are listed and in which grid rows, whether a tab is
// the selected one, its card colours, what its thumbnail shows, its tile
// letter and colour, and its close button. Tabs are named by id; the key
// list holds the ids as decimal texts, read with `browser_parse_tab_key`
// (so "+7" names tab 7 and "7a" names none). Reads are tracked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/browser_state.hpp"
#include "vuro/pieces/modifiers/piece.hpp"
#include "vuro/reactive/signal.hpp"
#include "vuro/spec/color.hpp"

namespace pellix {

using SelectedKey = vuro::Signal<std::optional<std::string>>;

// The grid's columns: 2 in a Compact window, else 4 (also before the window has a size).
std::size_t view_tab_grid_columns();
// The key list cut into rows of at most `columns` keys, in order.
std::vector<std::vector<std::string>> view_tab_grid_rows(const std::vector<std::string>& keys, std::size_t columns);
std::string view_tab_grid_row_key(const std::vector<std::string>& row);

bool view_tab_is_selected(const SelectedKey& selected, TabId id);
// The key names a tab the browser still holds.
bool view_tab_still_open(const Browser& browser, std::string_view key);

// White on the selected card in the light appearance, else transparent.
vuro::Color view_card_background(const SelectedKey& selected, TabId id);
// A light veil on the selected card in the dark appearance; a faint one on
// another card while it is highlighted.
vuro::Color view_card_overlay(const SelectedKey& selected, TabId id, const vuro::Signal<bool>& highlighted);

struct ThumbnailInput {
    std::optional<FaviconBytes> snapshot;
    bool shows_page = false;
    bool is_private = false;
    bool load_failed = false;
    friend bool operator==(const ThumbnailInput&, const ThumbnailInput&) = default;
};
ThumbnailInput view_card_thumbnail_input(const BrowserTab& tab);

// What a thumbnail shows: the page's picture, a site tile (favicon or
// letter), the browser's error view of a failed load, or the placeholder symbol.
enum class ThumbnailKind : std::uint8_t { Snapshot, SiteTile, ErrorView, Placeholder };
ThumbnailKind view_thumbnail_kind(const ThumbnailInput& input);
// "incognito" for a private tab, else "globe".
std::string_view view_placeholder_symbol(const ThumbnailInput& input);

std::optional<FaviconBytes> view_tab_favicon(const BrowserTab& tab);
std::string view_tab_tile_letter(const BrowserTab& tab);
vuro::Color view_tab_tile_color(const BrowserTab& tab);

// The letter tile of side `side`: white letter on the site's colour; the
// letter's size and the corner radius are the given shares of the side.
vuro::pieces::BoxedPiece view_letter_tile(BrowserTab tab, double side, double letter_share, double radius_share);
// The same tile for the address `address` answers (read with tracking).
vuro::pieces::BoxedPiece view_letter_tile_for(vuro::SharedFn<std::string()> address, double side, double letter_share,
                                              double radius_share);
// Closes the tab when shown; else an empty 20 by 20 place that keeps titles still.
vuro::pieces::BoxedPiece view_tab_close_button(bool shown, Browser browser, TabId id);

// Width over height of a PNG picture, from its header; none for other bytes.
std::optional<double> view_snapshot_aspect(std::string_view png);
// The card's thumbnail: the whole page's picture across the card's width at
// its top, or a favicon tile of 56 or the grey placeholder symbol, centred
// in the area it fills.
vuro::pieces::BoxedPiece view_card_thumbnail(BrowserTab tab);
// The thumbnail in an S by S frame: the page's picture, the letter tile, or
// the grey placeholder symbol.
vuro::pieces::BoxedPiece view_sized_thumbnail(BrowserTab tab, double side);
// The favicon centred on its tile, or the letter tile without one.
vuro::pieces::BoxedPiece view_favicon_tile(const std::optional<FaviconBytes>& favicon, BrowserTab tab, double side);
// The selected card's outline: radius 12, 3 wide, in the theme's first colour.
vuro::pieces::BoxedPiece view_selection_outline();

}  // namespace pellix
