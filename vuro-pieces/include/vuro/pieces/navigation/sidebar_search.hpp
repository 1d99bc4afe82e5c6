// A sidebar's search field. It sits in the sidebar column's toolbar; where
// the platform has no toolbar, or no search field in it, the navigation view
// shows the field itself and reports its events on the nav node.
//
// The query signal and the field mirror each other: typing writes the
// signal, and a write from the program shows in the field. The text the field
// holds is remembered, so the field is never sent back what it just reported.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/core/element_id.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/pieces/basic/piece_text.hpp"
#include "vuro/pieces/navigation/nav_page.hpp"
#include "vuro/reactive/signal.hpp"
#include "vuro/spec/toolbar_item.hpp"

namespace vuro::pieces {

inline constexpr std::string_view kNavSearchItemId = "vuro::search";
extern const ElementIdDeclaration kNavSearchId;

// Where the field shows: 0 lets the platform decide, 1 the toolbar, 2 the
// navigation view.
enum class SearchPresentation : std::uint8_t { Automatic = 0, Toolbar = 1, NavigationView = 2 };

using SearchSuggestions = SharedFn<std::vector<std::string>(const std::string&)>;

struct SidebarSearch {
    Signal<std::string> query;
    PieceText prompt;                              // shown while the field is empty; a computed prompt is kept current
    std::optional<SearchSuggestions> suggestions;  // offered for the query, asked again when it changes
    std::vector<std::string> scopes;               // what the query searches, where the view offers a choice
    std::optional<Signal<std::uint64_t>> scope;    // the chosen scope's index
    std::optional<SharedFn<void(const std::string&)>> on_submit;
    SearchPresentation presentation = SearchPresentation::Automatic;
    ToolbarPlacement placement = ToolbarPlacement::Automatic;
    ToolbarDisplay display = ToolbarDisplay::IconAndTitle;
};

// Automatic becomes the navigation view without a toolbar or without a
// search field in it, else the toolbar; the toolbar becomes the navigation
// view without a toolbar search field.
SearchPresentation nav_search_presentation(SearchPresentation requested);

// The record the nav node is created with, read now without subscribing.
NavSearchProps nav_search_props(const SidebarSearch& search, SearchPresentation presentation);

// Builds the field for the sidebar column `column` of `nav` in the way the
// platform allows, for as long as the current owner lives. Call it inside
// the column's toolbar scope.
void nav_sidebar_search_build(SidebarSearch search, NodeId column, NodeId nav);
void nav_sidebar_search_install(SidebarSearch search, SearchPresentation presentation, NodeId column, NodeId nav);

}  // namespace vuro::pieces
