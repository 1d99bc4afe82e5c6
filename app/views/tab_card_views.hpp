// The small views of one tab: its item in the tab strip and its card in the
// tab overview, and the mini bar that stands in for the hidden toolbar. A
// strip item or card appears once its tab's record exists (a tab's record
// is made when its page is first shown) and is empty until then.
#pragma once

#include <optional>
#include <string_view>

#include "browser/browser_state.hpp"
#include "vuro/pieces/modifiers/piece.hpp"

namespace pellix {

// The key's tab id; 0 (which names no tab) for a key that is not one.
TabId chrome_tab_id(std::string_view key);

vuro::pieces::BoxedPiece browser_strip_tab(const Browser& browser, std::string_view key);
vuro::pieces::BoxedPiece browser_tab_card(const Browser& browser, std::string_view key);
vuro::pieces::BoxedPiece browser_mini_bar(const Browser& browser);
// The tab's site icon, `side` points square: its favicon, else the site's
// letter tile while it shows a page, else the grey globe (or the private glyph).
vuro::pieces::BoxedPiece browser_tab_site_icon_view(const BrowserTab& tab, double side);

// A piece that shows nothing.
vuro::pieces::BoxedPiece chrome_empty();

}  // namespace pellix
