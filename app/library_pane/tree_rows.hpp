// The closures the browser hands the framework's sidebar, tree and
// navigation split, instantiated for the browser's rows: the sidebar's row
// views with their section headers, a row's file icon, the split page with
// the rule that decides when it shows beside the current page, and the tree
// callbacks (visible rows and depths, children, top-level rows, selection,
// disclosure mark). Where a behaviour is the framework piece's own, the
// closure calls it, so each rule is written once. Tracked reads subscribe the
// piece or effect that calls the closure.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "vuro/core/ambient.hpp"
#include "vuro/core/size_class.hpp"
#include "vuro/pieces/basic/label.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/navigation/list_row.hpp"
#include "vuro/pieces/navigation/nav_context.hpp"
#include "vuro/pieces/navigation/route_switch.hpp"
#include "vuro/pieces/navigation/sidebar_forms.hpp"
#include "vuro/pieces/navigation/sidebar_row_views.hpp"
#include "vuro/pieces/structure/row_store.hpp"
#include "vuro/pieces/structure/tree_piece.hpp"
#include "vuro/reactive/signal.hpp"

namespace pellix {

using VisibleRow = vuro::pieces::VisibleRow;

// The rows the tree shows, in display order (the store refreshed first).
template <class Row, class Expanded>
std::vector<VisibleRow> view_tree_visible_rows(vuro::pieces::RowStore<Row>& store, const Expanded& expanded) {
    return vuro::pieces::tree_visible_rows(store, expanded);
}

// Without a predicate: the row has a child; with one: the predicate's answer
// for the row's value (false for an unknown key).
template <class Row, class Predicate>
bool view_tree_row_has_children(const vuro::pieces::RowStore<Row>& store, const std::optional<Predicate>& predicate,
                                std::uint64_t key) {
    if (!predicate) return store.child_count(key) > 0;
    const std::optional<Row> row = store.row(key);
    return row && (*predicate)(*row);
}

// Only while the tree's switch is 1, and only for a known row without a parent.
template <class Row, class Predicate>
bool view_tree_top_level_test(const vuro::pieces::RowStore<Row>& store, const Predicate& predicate,
                              std::uint8_t tree_switch, std::uint64_t key) {
    if (tree_switch != 1) return false;
    if (store.parent_of(key).tag != vuro::pieces::RowParent::Tag::top_level) return false;
    return predicate(key);
}

inline std::string view_tree_disclosure_text(bool has_children, bool expanded) {
    return vuro::pieces::tree_disclosure_text(has_children, expanded);
}

template <class Id>
bool view_sidebar_row_is_header(const vuro::pieces::ListRow<Id>& row) {
    return !row.id.has_value();
}

// Mode 1 never, 2 and 3 once the navigation node's width class is known and
// not Compact, any other always (both read tracked).
inline bool view_nav_split_visible(const vuro::Signal<std::uint8_t>& display_mode, vuro::NodeId navigation) {
    return vuro::pieces::sidebar_mode_wide(display_mode, navigation);
}

// Whether the row is in the tree's selected set (tracked).
bool view_tree_row_selected(const vuro::Signal<std::set<std::uint64_t>>& selected, std::uint64_t key);

// The disclosure mark of a tree row, its key read from the row's visible-row signal.
template <class HasChildren, class Expanded>
std::string view_tree_disclosure_text(const vuro::Signal<VisibleRow>& row, const HasChildren& has_children,
                                      const Expanded& expanded) {
    const std::uint64_t key = row.get().key;
    if (!has_children(key)) return {};
    return view_tree_disclosure_text(true, expanded(key));
}

template <class Id>
bool view_sidebar_row_is_header(const vuro::pieces::SidebarRowCell<Id>& cell) {
    return view_sidebar_row_is_header(cell.item.get());
}

inline constexpr std::uint8_t kSidebarHeaderTextStyle = 9;  // 12 pixels

namespace detail {
template <class Id>
vuro::pieces::LabelPiece sidebar_header_title(vuro::pieces::SidebarRowCell<Id> cell) {
    vuro::pieces::LabelPiece label;
    label.text = vuro::pieces::PieceText(vuro::pieces::row_cell_title(std::move(cell)));
    label.style.style = kSidebarHeaderTextStyle;
    return label;
}
}  // namespace detail

// The first form's section header: the title, padded at both ends.
template <class Id>
vuro::pieces::BoxedPiece view_sidebar_header_label(vuro::pieces::SidebarRowCell<Id> cell) {
    vuro::pieces::LabelPiece label = detail::sidebar_header_title(std::move(cell));
    label.secondary = true;
    return vuro::pieces::box_piece(
        vuro::pieces::decorate(std::move(label)).padding(0, 8, 0, 8).fill(vuro::pieces::FillAxis::Horizontal));
}
// The second form's section header: the title alone in a row that fills the cell.
template <class Id>
vuro::pieces::BoxedPiece view_sidebar_header_row(vuro::pieces::SidebarRowCell<Id> cell) {
    vuro::pieces::BoxedPieces title;
    title.push_back(vuro::pieces::box_piece(vuro::pieces::decorate(detail::sidebar_header_title(std::move(cell)))
                                                .fill(vuro::pieces::FillAxis::Horizontal)));
    return vuro::pieces::box_piece(vuro::pieces::decorate(vuro::pieces::HorizontalStack<vuro::pieces::BoxedPieces>{
                                                              std::move(title), {}, 0, vuro::StackAlignment::Center})
                                       .fill(vuro::pieces::FillAxis::Both));
}

template <class Id>
using SidebarRowView = vuro::pieces::SidebarRowView<Id>;

// The first form of a sidebar row: a header row shows the padded header
// label; a tap on an item row selects its id and publishes it with the row's
// title; the row carries the keyed "sidebar" id. Row icons given as paths are
// read only under `roots`.
template <class Id>
SidebarRowView<Id> view_sidebar_tap_row(vuro::Signal<std::optional<std::string>> selection,
                                        std::optional<vuro::pieces::RowExtra<Id>> row, vuro::pieces::IconRoots roots) {
    return [selection, row = std::move(row), roots = std::move(roots)](const vuro::pieces::SidebarRowCell<Id>& cell) {
        return vuro::pieces::box_piece(vuro::pieces::ListRowView<Id>{
            cell, selection, roots, row, SidebarRowView<Id>(&view_sidebar_header_label<Id>)});
    };
}
// The second form, shown in the sidebar's tree: a header row shows the
// header row.
template <class Id>
SidebarRowView<Id> view_sidebar_row(std::optional<vuro::pieces::RowExtra<Id>> row, vuro::pieces::IconRoots roots) {
    return [row = std::move(row), roots = std::move(roots)](const vuro::pieces::SidebarRowCell<Id>& cell) {
        return vuro::pieces::box_piece(
            vuro::pieces::TreeRowView<Id>{cell, roots, row, SidebarRowView<Id>(&view_sidebar_header_row<Id>)});
    };
}

// A row icon given as a file path (icon selector 0: the row's symbol text, 1
// its third text), 20 by 20; only files under `roots` are read.
template <class Id>
vuro::pieces::BoxedPiece view_nav_file_icon(vuro::pieces::SidebarRowCell<Id> cell, std::uint8_t selector,
                                            vuro::pieces::IconRoots roots) {
    return vuro::pieces::nav_sized_piece_new(std::move(cell), selector, 0, std::move(roots));
}

// The column of `width` beside the page of `route`, both built inside the
// navigation `context`.
vuro::pieces::BoxedPiece view_nav_split_page(std::optional<std::string> route,
                                             vuro::SharedFn<vuro::pieces::BoxedPiece()> column,
                                             vuro::pieces::NavRoutePages pages,
                                             std::optional<vuro::pieces::NavContext> context, double width);

}  // namespace pellix
