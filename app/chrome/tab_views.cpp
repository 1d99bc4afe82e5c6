/*
 * Builds the window's tab interface: a tab's page, the strip, the overview grid and the layout
 * that puts the bars around them. browser_tab_list is the root: it gives the browser's key and
 * selection signals to the document tabs piece, supplies titles and pages by key, and wraps the
 * piece's detail with browser_chrome_layout. That layout reads signals to decide which bars and
 * overlays are present, so a button changes the window by writing a signal. The closures hold
 * their own copies of the Browser or of its signals, because they can run after the building
 * function has returned.
 */
#include "chrome/tab_views.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "browser/tab_set.hpp"
#include "chrome/chrome_ids.hpp"
#include "chrome/chrome_pieces.hpp"
#include "chrome/chrome_text.hpp"
#include "chrome/error_page.hpp"
#include "chrome/find_in_page.hpp"
#include "chrome/page_view.hpp"
#include "chrome/sign_in.hpp"
#include "browser/tab_closing.hpp"
#include "chrome/tab_cards.hpp"
#include "chrome/toolbar.hpp"
#include "start_page/start_page.hpp"
#include "views/page_actions.hpp"
#include "views/chrome_labels.hpp"
#include "views/chrome_predicates.hpp"
#include "views/commands.hpp"
#include "views/tab_cards.hpp"
#include "vuro/core/ambient.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/structure/keyed_for_each.hpp"
#include "vuro/pieces/tabs/document_tabs_view.hpp"
#include "vuro/pieces/structure/piece_sources.hpp"
#include "vuro/reactive/scope.hpp"

namespace pellix {
namespace {

namespace vp = vuro::pieces;

// What the overview grid is built from, as one comparable value. The comparison covers the order
// of the keys, so moving a tab makes two inputs unequal even when the same tabs are open.
struct GridInput {
    std::vector<std::string> keys;
    std::size_t columns = 4;
    friend bool operator==(const GridInput&, const GridInput&) = default;
};

}  // namespace

std::size_t browser_tab_grid_columns() { return view_compact_width() ? 2 : 4; }

// A single tab needs no strip: on a wide window one key gives false and two give true. A compact
// window gives false whatever the count, and the keys are then not read.
bool browser_tab_strip_shown(const Browser& browser) {
    return !view_compact_width() && browser.tab_keys.get().size() >= 2;
}

vp::BoxedPiece browser_tab_page(const Browser& browser, std::string_view key) {
    const BrowserTab tab = browser_tab_new(browser, key);
    // The page itself appears once the tab has loaded something; until then this layer is empty
    // and only the overlays below can show.
    auto page = vp::dynamic_container([loaded = tab.loaded] { return loaded.get(); },
                                      [browser, tab] { return browser_page_context_menu(browser, tab); });
    // The start page wins over an error: a tab with a load error that is back on its start page
    // shows no error view, so the two overlays are not up together.
    auto error = vp::dynamic_container(
        [tab] { return tab.load_error.get().has_value() && !tab.on_start_page.get(); },
        [tab] { return browser_load_error_view(tab); });
    auto start = vp::dynamic_container([on_start = tab.on_start_page] { return on_start.get(); },
                                       [browser, tab] { return library_start_page(tab, browser); });
    // The error and the start page lie over the page instead of replacing it, so showing either
    // does not take the page out of the tree. Both fill the area, to cover the page fully.
    return vp::box_piece(vp::decorate(std::move(page))
                             .fill(vp::FillAxis::Both)
                             .overlay(vp::decorate(std::move(error)).fill(vp::FillAxis::Both), 4)
                             .overlay(vp::decorate(std::move(start)).fill(vp::FillAxis::Both), 4));
}

vp::BoxedPiece browser_tab_strip(const Browser& browser) {
    // The tab key serves as both the item and its identity, so a cell belongs to one tab for as
    // long as it exists.
    auto tabs = vp::keyed_for_each([keys = browser.tab_keys] { return keys.get(); },
                                   [](const std::string& key) { return key; },
                                   [browser](const vp::CellSignals<std::string, std::string>& cell, vuro::NodeId parent) {
                                       // An untracked read is enough here: a different key would
                                       // mean a different cell, so there is no later change to
                                       // follow.
                                       const std::string key = cell.key.get_untracked();
                                       return vp::render_piece(browser_strip_tab(browser, key), parent);
                                   });
    // The two backgrounds complement each other: in either colour mode one of them has a zero last
    // component and adds nothing, while the other gives the tint. Changing one colour pair
    // therefore affects one mode only.
    return vp::box_piece(vp::decorate(vp::hstack(4, vuro::StackAlignment::Center, std::move(tabs)))
                             .fixed_height(36)
                             .fill(vp::FillAxis::Horizontal)
                             .padding(6, 8, 4, 8)
                             .background(chrome_light_dark({0, 0, 0, 0.07}, {0, 0, 0, 0}))
                             .background(chrome_light_dark({0, 0, 0, 0}, {0, 0, 0, 0.35}))
                             .id(kTabStripId));
}

vp::BoxedPiece browser_tab_grid(const Browser& browser) {
    auto grid = vp::optional_content(
        [keys = browser.tab_keys]() -> std::optional<GridInput> {
            // Both signals are read in this closure, so a change of the tabs or of the window's
            // width leads to a new input. The result is never empty, which means that a browser
            // without tabs still gets a grid, built from an empty key list.
            return GridInput{keys.get(), browser_tab_grid_columns()};
        },
        [browser](const GridInput& input) {
            vp::BoxedPieces rows;
            for (const auto& row : view_tab_grid_rows(input.keys, input.columns)) {
                vp::BoxedPieces cells;
                for (const auto& key : row) {
                    // Each card fills horizontally so that the cards share the width of their row
                    // instead of keeping their natural sizes.
                    cells.push_back(vp::box_piece(vp::decorate(browser_tab_card(browser, key)).fill(vp::FillAxis::Horizontal)));
                }
                rows.push_back(vp::box_piece(vp::HorizontalStack<>{std::move(cells), {}, 12, vuro::StackAlignment::Start}));
            }
            return vp::VerticalStack<>{std::move(rows), 12, vuro::StackAlignment::Start};
        });
    auto open = view_command_new_tab(browser);
    // The header sits outside the grid's closure, so a change of the tabs does not rebuild its
    // buttons. The count keeps up through its own computed text, and its horizontal fill pushes
    // the done button to the far edge. That button only clears overview_shown, the signal by which
    // browser_chrome_layout shows this grid.
    auto header = vp::hstack(
        0, vuro::StackAlignment::Center,
        vp::decorate(chrome_button(chrome_piece_text("new_tab"), open, 5, chrome_symbol(0))).id(kOverviewNewId),
        vp::decorate(chrome_label(vp::PieceText::computed([keys = browser.tab_keys] { return view_tab_count_text(keys); })))
            .fill(vp::FillAxis::Horizontal)
            .id(kTabCountId),
        vp::decorate(chrome_button(chrome_piece_text("done"),
                                   vuro::SharedFn<void()>([shown = browser.overview_shown] { shown.set(false); }), 5))
            .id(kOverviewDoneId));
    return vp::box_piece(
        vp::decorate(vp::vstack(0, vuro::StackAlignment::Start,
                                vp::decorate(std::move(header)).padding(8, 16, 8, 16).background(chrome_theme_color(4)),
                                vp::decorate(std::move(grid)).fill(vp::FillAxis::Both).id(kTabGridId)))
            .fill(vp::FillAxis::Both)
            .id(kOverviewId));
}

vp::BoxedPiece browser_tab_list(const Browser& browser) {
    // The piece receives the browser's own signals, not copies of their values, so tab order and
    // selection have one source shared with the strip and the grid.
    vp::DocumentTabsPiece tabs = vp::document_tabs_piece(
        chrome_piece_text("new_tab"), chrome_piece_text("close_tab"),
        vp::DocumentTabs{browser.tab_keys, browser.selected_key},
        vp::DocumentTitle([browser](const std::string& key) {
            const auto id = browser_parse_tab_key(key);
            // A key that does not parse, or whose tab is no longer in the map, gives an empty
            // title instead of failing.
            const auto tab = id ? signal_get_tab_map(browser, *id) : std::nullopt;
            return tab ? browser_tab_title(*tab) : std::string();
        }),
        vp::DocumentContent([browser](std::string key) { return browser_tab_page(browser, key); }));
    tabs.element_id = vuro::ElementId{std::string(kTabsId.id), &kTabsId};
    tabs.on_new = view_command_new_tab(browser);
    // Closing goes through browser_close_tab and not through an edit of the key list here, so the
    // closing rules stay in one place.
    tabs.on_close = vp::DocumentClose([browser](const std::string& key) { browser_close_tab(browser, key); });
    // The window's own strip stands in for the piece's.
    tabs.show_list = [] { return false; };
    // The second piece handed to the wrapper is dropped; only the detail is placed, inside the
    // window's own bars.
    tabs.wrapper = [browser](vp::BoxedPiece detail, vp::BoxedPiece) { return browser_chrome_layout(browser, std::move(detail)); };
    return vp::box_piece(vp::decorate(std::move(tabs)).fill(vp::FillAxis::Both));
}

vp::BoxedPiece browser_chrome_layout(const Browser& browser, vp::BoxedPiece detail) {
    // Until the browser views' layout and the cover and sheet presentations
    // are there: the bars for the window's width, the strip, the find bar
    // and the pages, with the overview and the sign-in sheet shown in place
    // of the pages while they are asked for. Hidden bars leave the mini bar.
    auto top = vp::dynamic_container([hidden = browser.bars_hidden] { return hidden.get(); },
                                     [browser] { return browser_mini_bar(browser); },
                                     [browser] {
                                         // Reached only while the bars are not hidden, so there
                                         // are three outcomes: the mini bar, the navigation pane
                                         // on a wide window, or the compact bar. The width is read
                                         // in an inner container, which lets a resize swap the bar
                                         // without involving the outer choice.
                                         return vp::dynamic_container([] { return !view_compact_width(); },
                                                                      [browser] { return library_navigation_pane(browser); },
                                                                      [browser] { return browser_compact_bar(browser); });
                                     });
    auto strip = vp::dynamic_container([browser] { return browser_tab_strip_shown(browser); },
                                       [browser] { return browser_tab_strip(browser); });
    auto find = vp::dynamic_container([browser] { return view_find_bar_shown(browser); },
                                      [browser] { return browser_find_bar(browser); });
    auto overview = vp::dynamic_container([shown = browser.overview_shown] { return shown.get(); },
                                          [browser] { return browser_tab_grid(browser); });
    auto sign_in = vp::dynamic_container([sheet = browser.sheet] { return sheet.get() == 1; },
                                         [browser] { return browser_sign_in_dialog(browser); });
    // The overview and the sign-in dialog cover just the page area, leaving the bars around it
    // visible. The detail stays in place underneath, so closing either one uncovers the same pages
    // without building them again.
    auto pages = vp::decorate(std::move(detail))
                     .fill(vp::FillAxis::Both)
                     .overlay(vp::decorate(std::move(overview)).fill(vp::FillAxis::Both), 4)
                     .overlay(std::move(sign_in), 1);
    // Hiding the bars removes this one even on a compact window, while the top bar is swapped for
    // the mini bar instead.
    auto bottom = vp::dynamic_container([browser] { return view_compact_bottom_bar_shown(browser) && !browser.bars_hidden.get(); },
                                        [browser] { return browser_bottom_bar(browser); });
    // The order of the arguments is the order on screen, from top to bottom. The pages fill both
    // ways and so take the height that the bars leave.
    return vp::box_piece(vp::decorate(vp::vstack(0, vuro::StackAlignment::Start, std::move(top), std::move(strip),
                                                 std::move(find), vp::decorate(std::move(pages)).fill(vp::FillAxis::Both),
                                                 std::move(bottom)))
                             .fill(vp::FillAxis::Both));
}

}  // namespace pellix
