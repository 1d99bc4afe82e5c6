/*
 * Builds a tab's start page as one scrolling column. Building it creates two empty row signals,
 * hands them to the library's loaders, and then assembles pieces whose closures read those
 * signals, so the page can be laid out before any rows have arrived. The favourites grid keeps a
 * cell for each bookmark id, and the empty label and the frequent section come and go with
 * conditions on the same rows.
 */
#include "start_page/start_page.hpp"

#include <utility>

#include "actions/library_actions.hpp"
#include "catalog/chrome_ids.hpp"
#include "catalog/chrome_text.hpp"
#include "library/library_loaders.hpp"
#include "start_page/new_tab_page.hpp"
#include "views/chrome_pieces.hpp"
#include "views/library_rows.hpp"
#include "views/site_tiles.hpp"
#include "vuro/pieces/basic/scroll_view.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/structure/keyed_for_each.hpp"
#include "vuro/pieces/structure/piece_sources.hpp"
#include "vuro/spec/font_weight.hpp"

namespace pellix {
namespace {

namespace vp = vuro::pieces;

constexpr double kPageSpacing = 12;
constexpr double kPageInset = 16;
constexpr double kPageMaxWidth = 860;
constexpr std::uint8_t kTopCentre = 1;
constexpr std::uint8_t kBackgroundRole = 3;

// Cells are keyed by bookmark id, not by position, so ids must be unique within the rows. Each
// cell reads its bookmark through a signal of its own.
vp::BoxedPiece favorites_grid(const Browser& browser, const BrowserTab& tab, const FavoriteRows& rows) {
    auto tiles = vp::keyed_for_each(
        [rows] { return view_favorite_items(rows); }, [](const Bookmark& bookmark) { return bookmark.id; },
        [browser, tab](const vp::CellSignals<Bookmark, std::uint64_t>& cell, vuro::NodeId parent) {
            const vuro::Signal<Bookmark> item = cell.item;
            // The outer optional always holds a value, and the inner one tells whether there is a
            // favicon. A bookmark without one therefore still reaches the builder, as an empty
            // inner value, and gets its plain letter tile instead of no icon at all.
            auto icon = vp::optional_content(
                [item] { return std::optional<std::optional<FaviconBytes>>(view_row_favicon_bookmark(item)); },
                [item](const std::optional<FaviconBytes>& favicon) {
                    return view_site_tile_favorite(item, kStartTileSide, favicon);
                });
            // The tile's tree id comes from the bookmark's key, so it stays with the bookmark when
            // the order of the rows changes.
            auto tile = build_site_tile(item, tab, tab.typed_navigation, vp::box_piece(std::move(icon)))
                            .context_menu_fn([browser, item, is_private = tab.is_private] {
                                // Reads the bookmark when the menu is asked for, so the menu works
                                // on its current values and not on those from when the tile was
                                // built.
                                return view_favorite_menu(browser, item.get_untracked(), is_private);
                            })
                            .id(vuro::tree_element_id_keyed_u64(kFavoriteId, cell.key.get_untracked()));
            return vp::render_piece(vp::box_piece(std::move(tile)), parent);
        });
    return vp::box_piece(vp::HorizontalStack<vp::PieceTuple<decltype(tiles)>>{
        vp::piece_tuple(std::move(tiles)), vp::RowOverflow{1, kTileSpacing}, kTileSpacing,
        vuro::StackAlignment::Start});
}

// The page's rows are made when it is built, under the page's owner, so
// leaving the start page ends their loads with it.
struct StartPagePiece {
    BrowserTab tab;
    Browser browser;

    // Callable only on an rvalue: building uses the piece up. The closures made here outlive the
    // call, so they take copies of what they need and never capture `this`.
    vuro::NodeId build(vuro::NodeId parent) && {
        const FavoriteRows favorites = vuro::signal_new(std::vector<Bookmark>{});
        // Despite its name, library_favorites_resource is the loader given this signal; the
        // bookmarks come from library_bookmarks_resource.
        const FrequentHistoryRows history = vuro::signal_new(std::vector<LibraryMatch>{});
        // Tells rows that have not been loaded yet from a library without favourites, as both look
        // like an empty vector.
        const vuro::Signal<bool> favorites_known = library_bookmarks_resource(favorites).answered;
        (void)library_favorites_resource(history);

        vp::LabelPiece heading = chrome_label(chrome_piece_text("favorites"), 3);
        heading.weight = static_cast<std::uint8_t>(vuro::FontWeight::Bold);
        const bool is_private = tab.is_private;
        vp::BoxedPieces parts;
        parts.push_back(vp::box_piece(
            vp::decorate(std::move(heading)).semantics([] { return view_heading_semantics(); }).padding(0, 4, 8, 4)));
        // The pieces appear in the order they are pushed. Whether the tab is private is read once
        // per build.
        if (is_private) parts.push_back(view_private_explainer());
        // With no answer yet the condition is false, so the empty label does not flash up while
        // loading. Once answered, zero rows show the label and a single bookmark hides it again.
        parts.push_back(vp::box_piece(vp::dynamic_container(
            [favorites, favorites_known] { return favorites_known.get() && view_favorites_is_empty(favorites); },
            [] { return view_favorites_empty_label(); })));
        parts.push_back(favorites_grid(browser, tab, favorites));
        // `tab = tab` copies the member into the closure, which a plain capture by name cannot do.
        // The section is only made while the condition holds.
        parts.push_back(vp::box_piece(vp::dynamic_container(
            [history, is_private] { return view_frequent_visible(history, is_private); },
            [tab = tab, history, is_private] { return view_frequent_section(tab, history, is_private); })));
        auto column = vp::decorate(vp::VerticalStack<>{std::move(parts), kPageSpacing, vuro::StackAlignment::Start})
                          .padding_all(kPageInset)
                          .fill(vp::FillAxis::Horizontal)
                          .max_width(kPageMaxWidth)
                          .id(vuro::tree_element_id_keyed_u64(kStartPageId, tab.id));
        // The column starts at the top, centred across the width; many
        // favorites, or a short window, push the tiles past the bottom and
        // the page scrolls. The scroll view paints over what lies under it:
        // the page's colour goes on its content.
        auto centred = vp::decorate(std::move(column))
                           .align(kTopCentre)
                           .fill(vp::FillAxis::Both)
                           .background(chrome_theme_color(kBackgroundRole));
        return vp::render_piece(vp::decorate(vp::ScrollView<decltype(centred)>{std::move(centred), std::nullopt, 0})
                                    .fill(vp::FillAxis::Both),
                                parent);
    }
};

}  // namespace

// Starts no loading by itself: the signals and their loads are made when the piece is built under
// a parent.
vp::BoxedPiece library_start_page(BrowserTab tab, Browser browser) {
    return vp::box_piece(StartPagePiece{std::move(tab), std::move(browser)});
}

}  // namespace pellix
