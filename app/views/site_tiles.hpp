// The square site tiles of the start page (a frequently visited site or a
// favourite) and of the library's rows: a site shown by its favicon on the
// theme's tile colour, or by its initial on a colour of its own when no
// favicon is cached. One drawing serves every side. A tile view is rebuilt
// from the favicon value alone, so a favicon that arrives later swaps the
// initial for the icon without touching the rest of the page or list.
// Reads are tracked; user-interface thread only.
#pragma once

#include <optional>
#include <string>

#include "library/favicons.hpp"
#include "library/library_queries.hpp"
#include "vuro/base/callables.hpp"
#include "vuro/pieces/modifiers/piece.hpp"
#include "vuro/reactive/signal.hpp"

namespace pellix {

inline constexpr double kStartTileSide = 60;
inline constexpr double kRowTileSide = 28;
// The gap between start-page tiles, both ways.
inline constexpr double kTileSpacing = 16;

// The tile of side `side` for the site `address` answers, as `favicon` shows it.
vuro::pieces::BoxedPiece view_site_tile(vuro::SharedFn<std::string()> address, double side,
                                        const std::optional<FaviconBytes>& favicon);
// The same tile in a slot that follows the favicon cache for the address.
vuro::pieces::BoxedPiece view_site_tile_slot(vuro::SharedFn<std::string()> address, double side);

std::optional<FaviconBytes> view_frequent_favicon(const vuro::Signal<LibraryMatch>& row);
std::optional<FaviconBytes> view_row_favicon_bookmark(const vuro::Signal<Bookmark>& row);
std::string view_site_initial_frequent(const vuro::Signal<LibraryMatch>& row);
std::string view_site_initial_bookmark(const vuro::Signal<Bookmark>& row);

// The tile of side `side` for the favicon value the tile's slot holds.
vuro::pieces::BoxedPiece view_site_tile_frequent(vuro::Signal<LibraryMatch> row, double side,
                                                 const std::optional<FaviconBytes>& favicon);
vuro::pieces::BoxedPiece view_site_tile_favorite(vuro::Signal<Bookmark> row, double side,
                                                 const std::optional<FaviconBytes>& favicon);

}  // namespace pellix
