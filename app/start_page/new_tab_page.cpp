/*
 * Builds parts of the new tab page: the card that explains private browsing, the favorites with
 * their empty label, and the grid of frequently visited sites. The caller passes in the row
 * signals, and the functions here read them with tracking, so a changed list runs their readers
 * again. The frequent sites are worked out in view_frequent_sites from the history rows, the
 * current time and a preference. Both the visibility test and the grid go through it, so they
 * follow the same conditions.
 */
#include "start_page/new_tab_page.hpp"

#include <utility>

#include "catalog/chrome_ids.hpp"
#include "catalog/chrome_text.hpp"
#include "pellix/model/frequent_sites.hpp"
#include "pellix/preferences/keys.hpp"
#include "views/chrome_pieces.hpp"
#include "views/library_rows.hpp"
#include "views/site_tiles.hpp"
#include "vuro/pieces/basic/image.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/structure/keyed_for_each.hpp"
#include "vuro/pieces/structure/piece_sources.hpp"
#include "vuro/prefs/typed.hpp"

namespace pellix {
namespace {

namespace vp = vuro::pieces;

constexpr vuro::Color kExplainerGrey{142.0 / 255.0, 142.0 / 255.0, 147.0 / 255.0, 1};
constexpr double kExplainerSymbolSide = 28;
constexpr double kPaddingStep = 12;  // the framework's padding size class 2

}  // namespace

vp::BoxedPiece view_private_explainer() {
    vp::SymbolImagePiece symbol = vp::symbol_image("incognito", kExplainerGrey);
    vp::LabelPiece text = chrome_label(chrome_piece_text("private_explainer"), 6);
    // Lets the text take several lines in the width left beside the symbol, which the horizontal
    // fill below gives it.
    text.wrap = true;
    return vp::box_piece(
        vp::decorate(vp::decorate(vp::decorate(vp::hstack(8, vuro::StackAlignment::Center,
                                                          vp::decorate(std::move(symbol))
                                                              .fixed_size(kExplainerSymbolSide, kExplainerSymbolSide),
                                                          vp::decorate(std::move(text)).fill(vp::FillAxis::Horizontal)))
                                      .padding_all(kPaddingStep))
                         .padding_all(kPaddingStep))
            .card_style(10, vuro::ContainerStyle::Card)
            .id(kPrivateExplainerId));
}

std::vector<Bookmark> view_favorite_items(const FavoriteRows& rows) { return rows.get(); }

// Looks at the list in place, while view_favorite_items hands out a copy of it.
bool view_favorites_is_empty(const FavoriteRows& rows) {
    return rows.with([](const std::vector<Bookmark>& list) { return list.empty(); });
}

vp::BoxedPiece view_favorites_empty_label() {
    return vp::box_piece(
        vp::decorate(chrome_label(chrome_piece_text("favorites_empty"), 6)).padding(0, 4, 8, 4).id(kFavoritesEmptyId));
}

std::vector<LibraryMatch> view_frequent_sites(const FrequentHistoryRows& rows, bool is_private) {
    // The preference is read before is_private is tested, so it is tracked in both cases. On this
    // early return the history rows are not read, so new visits do not run a switched-off list
    // again; turning the preference on does.
    if (!vuro::prefs_bool_signal(kPrefStartFrequent).get() || is_private) return {};
    return rows.with([](const std::vector<LibraryMatch>& list) {
        return addr_frequent_sites(list, browser_now_ms(), kFrequentSiteLimit);
    });
}

// Does the whole computation and not just a test of the rows: history may hold entries and still
// yield no frequent site, which hides the section too.
bool view_frequent_visible(const FrequentHistoryRows& rows, bool is_private) {
    return !view_frequent_sites(rows, is_private).empty();
}

vp::SemanticsSpec view_heading_semantics() {
    return chrome_heading(2);  // below the page's own title
}

vp::BoxedPiece view_frequent_section(BrowserTab tab, FrequentHistoryRows rows, bool is_private) {
    vp::LabelPiece heading = chrome_label(chrome_piece_text("frequently_visited"), 3);
    heading.weight = static_cast<std::uint8_t>(vuro::FontWeight::Bold);
    // Cells are keyed by address, so a site that stays in the list keeps its cell, and changes to
    // its other data arrive through the item signal.
    auto tiles = vp::keyed_for_each(
        [rows, is_private] { return view_frequent_sites(rows, is_private); },
        [](const LibraryMatch& site) { return site.url; },
        [tab](const vp::CellSignals<LibraryMatch, std::string>& cell, vuro::NodeId parent) {
            const vuro::Signal<LibraryMatch> item = cell.item;
            // The outer optional is filled even when there is no favicon, so the tile's icon is
            // still built; the inner one tells view_site_tile_frequent whether it has an image to
            // use.
            auto icon = vp::optional_content(
                [item] { return std::optional<std::optional<FaviconBytes>>(view_frequent_favicon(item)); },
                [item](const std::optional<FaviconBytes>& favicon) {
                    return view_site_tile_frequent(item, kStartTileSide, favicon);
                });
            // The key is read untracked, as it is only needed once, to form the tile's element id.
            return vp::render_piece(
                vp::box_piece(build_site_tile(item, tab, tab.typed_navigation, vp::box_piece(std::move(icon)))
                                  .id(vuro::tree_element_id_keyed_str(kFrequentId, cell.key.get_untracked()))),
                parent);
        });
    vp::HorizontalStack<vp::PieceTuple<decltype(tiles)>> grid{
        vp::piece_tuple(std::move(tiles)), vp::RowOverflow{1, kTileSpacing}, kTileSpacing, vuro::StackAlignment::Start};
    return vp::box_piece(vp::vstack(
        8, vuro::StackAlignment::Start,
        vp::decorate(std::move(heading)).semantics([] { return view_heading_semantics(); }).padding(0, 4, 8, 4),
        vp::decorate(std::move(grid)).fill(vp::FillAxis::Horizontal)));
}

}  // namespace pellix
