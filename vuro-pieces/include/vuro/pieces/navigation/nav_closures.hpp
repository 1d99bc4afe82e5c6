// Small closures the navigation pieces hand to lists, trees and each other:
// a row's value looked up by its id, views shown only while a row has such a
// value, a tree selection that a predicate may refuse, and builds inside an
// activity or beside a column. Each builds afresh at every call.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/pieces/basic/controls.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/navigation/nav_context.hpp"
#include "vuro/pieces/navigation/nav_page.hpp"
#include "vuro/pieces/navigation/nav_scope.hpp"
#include "vuro/pieces/navigation/route_switch.hpp"
#include "vuro/pieces/navigation/sidebar_row_views.hpp"
#include "vuro/pieces/structure/piece_sources.hpp"
#include "vuro/pieces/structure/row_store.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro::pieces {

// Values by row id; an entry without a key stands for the empty id.
using RowValueSource = SharedFn<std::vector<std::pair<std::optional<std::string>, std::uint8_t>>()>;
inline constexpr std::uint8_t kNoRowValue = 2;

// The value of the row's id; none (2) for a header row, without a source or
// when no entry carries the id.
template <class Id>
std::uint8_t row_cell_id_value(const SidebarRowCell<Id>& cell, const std::optional<RowValueSource>& source) {
    const std::optional<Id> id = cell.item.get().id;
    if (!id || !source) return kNoRowValue;
    for (const auto& [key, value] : (*source)())
        if (std::string_view(key.value_or(std::string())) == nav_id_text(*id)) return value;
    return kNoRowValue;
}

// The captured view while the row's id has a value.
template <class Id>
BoxedPiece value_visibility_piece(SidebarRowCell<Id> cell, std::optional<RowValueSource> source, ContentFn view) {
    return box_piece(DynamicContainerPiece{
        [cell, source = std::move(source)] { return row_cell_id_value(cell, source) != kNoRowValue; }, std::move(view),
        std::nullopt});
}

// `content` while the row's value is 1, else `fallback`.
template <class Id>
BoxedPiece nav_conditional_content(SidebarRowCell<Id> cell, std::optional<RowValueSource> source, ContentFn content,
                                   ContentFn fallback) {
    return box_piece(
        DynamicContainerPiece{[cell, source = std::move(source)] { return row_cell_id_value(cell, source) == 1; },
                              std::move(content), std::move(fallback)});
}

// The row's icon, with the optional view beside it while the row has a value.
template <class Id>
BoxedPiece nav_row_leading(SidebarRowCell<Id> cell, std::optional<RowValueSource> source, std::optional<ContentFn> view,
                           IconRoots roots) {
    BoxedPieces children;
    children.push_back(nav_row_icon(cell, 0, std::move(roots)));
    if (view) children.push_back(value_visibility_piece(cell, std::move(source), std::move(*view)));
    return box_piece(HorizontalStack<BoxedPieces>{std::move(children), {}, 4, StackAlignment::Center});
}

inline BoxedPiece nav_busy_indicator() { return box_piece(ProgressPiece{}); }

// The predicate when there is one, else the default answer.
template <class A, class B>
bool optional_predicate(const std::optional<SharedFn<bool(const A&, const B&)>>& predicate, const A& a, const B& b,
                        bool fallback) {
    return predicate ? (*predicate)(a, b) : fallback;
}

// Whether the row under `key` is in the store and the callback accepts it.
template <class Row>
bool row_store_callback(const RowStore<Row>& store, const SharedFn<bool(const Row&)>& callback, std::uint64_t key) {
    const std::optional<Row> row = store.row(key);
    return row && callback(*row);
}

// A tree selection the predicate may refuse: the first refused key raises
// the revision (so the tree shows the old selection again) and nothing else.
template <class Row>
void tree_selection_change(const SharedFn<bool(std::uint64_t)>& refuses, const Signal<std::uint64_t>& revision,
                           const Signal<std::vector<std::uint64_t>>& selection, const RowStore<Row>& store,
                           const std::optional<SharedFn<void(std::vector<Row>)>>& on_select,
                           std::vector<std::uint64_t> keys) {
    for (const std::uint64_t key : keys)
        if (refuses(key)) {
            revision.update([](std::uint64_t& n) { n += 1; });
            return;
        }
    selection.set(keys);
    if (!on_select) return;
    std::vector<Row> rows;
    for (const std::uint64_t key : keys)
        if (std::optional<Row> row = store.row(key)) rows.push_back(std::move(*row));
    (*on_select)(std::move(rows));
}

// Builds the content as a page body while the predicate is the innermost
// activity, so route handlers registered inside follow it.
NodeId nav_with_activity_app(ActivityPredicate active, std::optional<NavContext> context, BoxedPiece content,
                             NodeId parent);

// A column of fixed width, filling the height, beside the route's page.
BoxedPiece nav_column_beside_page(const SharedFn<BoxedPiece()>& column, double width, const NavRoutePages& pages,
                                  const std::string& route, StackAlignment alignment = StackAlignment::Start);

// The column beside the route's page, built in the recorded scope.
struct NavColumnAndPage {
    RecordedScope scope;
    SharedFn<BoxedPiece()> column;
    double width = 0;
    NavRoutePages pages;
    std::string route;
    NodeId build(NodeId parent) &&;
};

}  // namespace vuro::pieces
