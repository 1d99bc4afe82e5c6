// The small rules the browser's sidebar tree and navigation split hand to
// the framework's pieces: which rows a tree shows at which depth, whether a
// row has children or counts as a top-level row, the disclosure mark of a
// row, whether a sidebar row is a section header, and when the split page
// shows beside the current page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vuro/core/size_class.hpp"
#include "vuro/pieces/navigation/list_row.hpp"
#include "vuro/pieces/structure/row_store.hpp"

namespace pellix {

// A row the tree shows: its key and its depth (the root's children are at 0).
struct VisibleRow {
    std::uint64_t key = 0;
    std::uint16_t depth = 0;
    friend bool operator==(const VisibleRow&, const VisibleRow&) = default;
};

// Refreshes the store from its source, then walks depth first from the
// root, children in order; an expanded row's children follow it one level
// deeper. Rows in a parent cycle hang from no root and are never reached.
template <class Row, class Expanded>
std::vector<VisibleRow> view_tree_visible_rows(vuro::pieces::RowStore<Row>& store, const Expanded& expanded) {
    (void)store.replace();
    std::vector<VisibleRow> rows;
    std::vector<std::pair<std::optional<std::uint64_t>, std::uint16_t>> parents{{std::nullopt, 0}};
    std::vector<std::size_t> next{0};
    while (!parents.empty()) {
        const auto [parent, depth] = parents.back();
        const std::size_t at = next.back()++;
        if (at >= store.child_count(parent)) {
            parents.pop_back();
            next.pop_back();
            continue;
        }
        const std::uint64_t key = store.child_at(parent, at);
        rows.push_back(VisibleRow{key, depth});
        if (expanded(key)) {
            parents.emplace_back(key, static_cast<std::uint16_t>(depth + 1));
            next.push_back(0);
        }
    }
    return rows;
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

// "▼" expanded, "▶" collapsed, empty for a row without children.
std::string view_tree_disclosure_text(bool has_children, bool expanded);

template <class Id>
bool view_sidebar_row_is_header(const vuro::pieces::ListRow<Id>& row) {
    return !row.id.has_value();
}

// Mode 1 never, 2 and 3 once the width class is known and not Compact, any other always.
bool view_nav_split_visible(std::uint8_t display_mode, const std::optional<vuro::SizeClass>& size_class);

}  // namespace pellix
