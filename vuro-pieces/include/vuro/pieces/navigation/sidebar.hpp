// The sidebar: the framework's column navigation. The sidebar column lists
// the destinations (rows in sections) in the platform's navigation menu (or
// as a tree of sections, or a list the user reorders natively), an
// optional content list column sits beside it, and the rest of the nav node
// shows the page of the selected destination. Split, stack or tabs, as the
// platform, the declared style and the window's width class decide.
//
// One selection signal drives everything: effects switch the page when it
// changes, keep the rows and pages reconciled with the declared entries,
// follow the gate and the window's size, and save it under a state key. The
// sidebar answers deep links for its rows and the back step.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/core/piece_event.hpp"
#include "vuro/pieces/basic/piece_text.hpp"
#include "vuro/pieces/modifiers/piece.hpp"
#include "vuro/pieces/navigation/nav_menu.hpp"
#include "vuro/pieces/navigation/route_switch.hpp"
#include "vuro/pieces/navigation/sidebar_forms.hpp"
#include "vuro/pieces/navigation/sidebar_rows.hpp"
#include "vuro/pieces/navigation/sidebar_search.hpp"
#include "vuro/reactive/signal.hpp"
#include "vuro/spec/toolbar_item.hpp"

namespace vuro::pieces {

// The navigation scope claim a sidebar that answers deep links holds.
inline constexpr std::string_view kSidebarScopeClaim = "sidebar";

template <class Id>
struct SidebarPiece {
    NavMenuMoves<Id> move_policy;  // none: rows cannot be moved
    std::vector<SidebarEntry<Id>> entries;
    std::vector<std::vector<ToolbarItem>> toolbar;  // of the sidebar column
    std::optional<NavNodeTexts> node_texts;
    PieceText title;
    std::optional<std::string> state_key;          // where the selection is saved
    std::optional<SidebarSearch> search;           // a search field in the sidebar column's toolbar
    Signal<std::optional<std::string>> selection;  // none or empty: nothing selected
    std::optional<SharedFn<void(const PieceEvent&)>> on_event;
    PieceFlag busy = false;
    std::optional<SharedFn<void()>> on_request;
    std::optional<SharedFn<BoxedPiece()>> top_view;
    std::optional<SharedFn<BoxedPiece()>> bottom_view;
    std::optional<SharedFn<BoxedPiece(const Id&)>> fallback_page;
    // Values shown beside rows, by row id.
    std::optional<SharedFn<std::vector<std::pair<Id, std::optional<double>>>()>> row_values;
    std::optional<SharedFn<BoxedPiece()>> content_list;
    double column_width = 300.0;
    std::optional<SharedFn<bool(const OptRoute&)>> gate_filter;  // whether a destination is gated
    std::optional<Signal<SharedNavGate>> gate;
    std::optional<PieceText> gated_title;
    bool deep_links = false;
    std::uint8_t collapsible = 0;
    std::uint8_t layout_preference = 0;  // 0 automatic, 1 tabs, 2 and above sidebar
    std::uint8_t display_style = 255;    // 0 split, 1 stack, 2 tabs, 3 adaptive tabs, 255 automatic
    // Present: the rows show as a tree of sections; its model holds the keys
    // of the sections the user collapsed.
    std::optional<Signal<SharedListModel>> sections;
    std::optional<SectionToggle> on_section_toggle;
    IconRoots icon_roots;  // where row icons given as paths may be read
    // Rows of the caller's own in the list and the tree form (each handed a
    // row's cell); none: the framework's rows.
    std::optional<SidebarRowView<Id>> list_row;
    std::optional<SidebarRowView<Id>> tree_row;

    // The "vuro.nav" node.
    NodeId build(NodeId parent) &&;
};

// Appends a fixed row that opens `page`.
template <class Id>
SidebarPiece<Id> nav_sidebar_push_item(SidebarPiece<Id> piece, Id id, PieceText title, PageBuilder page) {
    SidebarRow<Id> row = nav_sidebar_item_new(std::move(id), std::move(title));
    row.page = std::move(page);
    SidebarEntry<Id> entry{std::move(row)};
    piece.entries.push_back(std::move(entry));
    return piece;
}

// What a sidebar presents, as it stands at one moment: its rows as collected
// (and in the forms the row views and the native menu take), its title, the
// search's chosen scope, its two flags and where its search field shows.
template <class Id>
struct SidebarSnapshot {
    SidebarRowTable<Id> rows;
    std::string header;
    std::vector<ListRow<Id>> display_rows;
    NavMenuColumns columns;
    std::uint64_t search_scope = 0;  // 0 without a search or a scope
    std::uint8_t deep_links = 0;
    std::uint8_t collapsible = 0;
    SearchPresentation search_presentation = SearchPresentation::Toolbar;
};

template <class Id>
NodeId nav_sidebar_render(SidebarPiece<Id> piece, NodeId parent) {
    return std::move(piece).build(parent);
}

// The sidebar kinds there are, built once in the library: text ids (the
// framework's) and optional ids (the browser's).
extern template struct SidebarPiece<std::string>;
extern template struct SidebarPiece<std::optional<std::string>>;

}  // namespace vuro::pieces
