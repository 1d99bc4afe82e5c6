// How the window shows its tabs: the tab list that holds each tab's page and
// switches between them, the content of one tab (its page, its error page
// and its start page, layered), the tab strip above the content, and the tab
// overview grid. All are built from the window's `Browser` and follow it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "browser/browser_state.hpp"
#include "vuro/pieces/modifiers/piece.hpp"
#include "vuro/reactive/signal.hpp"

namespace pellix {

// 2 in a window of compact width, else 4 (also before the window has a size).
std::size_t browser_tab_grid_columns();
// The strip shows with two tabs or more, unless the window is of compact width.
bool browser_tab_strip_shown(const Browser& browser);

vuro::pieces::BoxedPiece browser_tab_page(const Browser& browser, std::string_view key);
vuro::pieces::BoxedPiece browser_tab_strip(const Browser& browser);
vuro::pieces::BoxedPiece browser_tab_grid(const Browser& browser);
// The window's tab list, presenting the tab overview as a cover and the
// library pane and the sign-in prompt as sheets; the root view mounts it.
// With `bars_built`, the bars around the pages are built only once it reads
// true: the root builds the pages, and with them the first page's engine,
// before the rest of the chrome.
vuro::pieces::BoxedPiece browser_tab_list(const Browser& browser,
                                          std::optional<vuro::Signal<bool>> bars_built = std::nullopt);
// Places the bars of the window's width, the tab view's strip, the find bar
// and the suggestions around the tab pages; the bars wait for `bars_built`
// as above.
vuro::pieces::BoxedPiece browser_chrome_layout(const Browser& browser, vuro::pieces::BoxedPiece pages,
                                               vuro::pieces::BoxedPiece strip,
                                               std::optional<vuro::Signal<bool>> bars_built = std::nullopt);

}  // namespace pellix
