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
#include "chrome/tab_cards.hpp"
#include "chrome/toolbar.hpp"
#include "views/chrome_predicates.hpp"
#include "views/commands.hpp"
#include "views/tab_cards.hpp"
#include "vuro/core/ambient.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/structure/keyed_for_each.hpp"
#include "vuro/pieces/structure/piece_sources.hpp"
#include "vuro/reactive/scope.hpp"

namespace pellix {
namespace {

namespace vp = vuro::pieces;

struct GridInput {
    std::vector<std::string> keys;
    std::size_t columns = 4;
    friend bool operator==(const GridInput&, const GridInput&) = default;
};

}  // namespace

bool browser_tab_strip_shown(const Browser& browser) {
    return !view_compact_width() && browser.tab_keys.get().size() >= 2;
}

vp::BoxedPiece browser_tab_page(const Browser& browser, std::string_view key) {
    const BrowserTab tab = browser_tab_new(browser, key);
    auto page = vp::dynamic_container([loaded = tab.loaded] { return loaded.get(); },
                                      [browser, tab] { return browser_page_context_menu(browser, tab); });
    auto error = vp::dynamic_container(
        [tab] { return tab.load_error.get().has_value() && !tab.on_start_page.get(); },
        [tab] { return browser_load_error_view(tab); });
    // The start page is the library's and is laid over these once it is there.
    return vp::box_piece(vp::decorate(std::move(page))
                             .fill(vp::FillAxis::Both)
                             .overlay(vp::decorate(std::move(error)).fill(vp::FillAxis::Both), 4));
}

vp::BoxedPiece browser_tab_strip(const Browser& browser) {
    auto tabs = vp::keyed_for_each([keys = browser.tab_keys] { return keys.get(); },
                                   [](const std::string& key) { return key; },
                                   [browser](const vp::CellSignals<std::string, std::string>& cell, vuro::NodeId parent) {
                                       const std::string key = cell.key.get_untracked();
                                       return vp::render_piece(browser_strip_tab(browser, key), parent);
                                   });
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
            return GridInput{keys.get(), view_tab_grid_columns()};
        },
        [browser](const GridInput& input) {
            vp::BoxedPieces rows;
            for (const auto& row : view_tab_grid_rows(input.keys, input.columns)) {
                vp::BoxedPieces cells;
                for (const auto& key : row) {
                    cells.push_back(vp::box_piece(vp::decorate(browser_tab_card(browser, key)).fill(vp::FillAxis::Horizontal)));
                }
                rows.push_back(vp::box_piece(vp::HorizontalStack<>{std::move(cells), {}, 12, vuro::StackAlignment::Start}));
            }
            return vp::VerticalStack<>{std::move(rows), 12, vuro::StackAlignment::Start};
        });
    auto open = view_command_new_tab(browser);
    auto header = vp::hstack(
        0, vuro::StackAlignment::Center,
        vp::decorate(chrome_button(chrome_piece_text("new_tab"), open, 5, chrome_symbol(0))).id(kOverviewNewId),
        vp::decorate(chrome_label(vp::PieceText::computed([keys = browser.tab_keys] {
            return chrome_text_numbers("tab_count", {{"n", static_cast<std::int64_t>(keys.get().size())}});
        })))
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
    // Until the document tabs view is there, the list shows the strip, the
    // find bar and the selected tab's page; a page is rebuilt when its tab
    // is selected again.
    auto strip = vp::dynamic_container([browser] { return browser_tab_strip_shown(browser); },
                                       [browser] { return browser_tab_strip(browser); });
    auto find = vp::dynamic_container(
        [browser] {
            const auto tab = browser_selected_tab(browser);
            return tab && tab->find_shown.get();
        },
        [browser] { return browser_find_bar(browser); });
    auto page = vp::optional_content([selected = browser.selected_key] { return selected.get(); },
                                     [browser](const std::string& key) {
                                         return vp::decorate(browser_tab_page(browser, key)).fill(vp::FillAxis::Both);
                                     });
    return vp::box_piece(vp::decorate(vp::vstack(0, vuro::StackAlignment::Start, std::move(strip), std::move(find),
                                                 vp::decorate(std::move(page)).fill(vp::FillAxis::Both)))
                             .fill(vp::FillAxis::Both)
                             .id(kTabsId));
}

}  // namespace pellix
