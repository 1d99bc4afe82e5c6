// The parts of a tab's start page: the private-browsing explainer, the
// favourites with their empty state, and the frequently visited sites. The
// closures keep no state: the rows they read are the start page's signals,
// and each is re-run by its piece when what it read changes.
#pragma once

#include <vector>

#include "browser/browser_state.hpp"
#include "library/library_queries.hpp"
#include "vuro/pieces/modifiers/behaviour_modifiers.hpp"
#include "vuro/pieces/modifiers/piece.hpp"
#include "vuro/reactive/signal.hpp"

namespace pellix {

inline constexpr std::size_t kFrequentSiteLimit = 8;

using FavoriteRows = vuro::Signal<std::vector<Bookmark>>;
using FrequentHistoryRows = vuro::Signal<std::vector<LibraryMatch>>;

vuro::pieces::BoxedPiece view_private_explainer();

std::vector<Bookmark> view_favorite_items(const FavoriteRows& rows);
bool view_favorites_is_empty(const FavoriteRows& rows);
vuro::pieces::BoxedPiece view_favorites_empty_label();

// Empty in a private tab and while `pellix.start.frequent` is off; else at
// most eight sites from the history rows.
std::vector<LibraryMatch> view_frequent_sites(const FrequentHistoryRows& rows, bool is_private);
bool view_frequent_visible(const FrequentHistoryRows& rows, bool is_private);
// The heading over a wrapping grid of the frequent sites' tiles.
// A section heading of the start page ("Favorites", "Frequently Visited").
vuro::pieces::SemanticsSpec view_heading_semantics();
vuro::pieces::BoxedPiece view_frequent_section(BrowserTab tab, FrequentHistoryRows rows, bool is_private);

}  // namespace pellix
