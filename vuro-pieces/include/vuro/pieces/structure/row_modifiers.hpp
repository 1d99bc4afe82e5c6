// Decorations of a row that a row store backs: its context menu, asked of the
// store when the menu opens, and its element id, kept in step with the key
// the row's cell shows. Both look the row up by key, so a row that has left
// the store gives no entries and keeps the id it had.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/core/menu_item.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/structure/keyed_item_store.hpp"
#include "vuro/pieces/structure/row_store.hpp"
#include "vuro/reactive/watch.hpp"

namespace vuro::pieces {

// A row's context-menu source: the store, the row's key hash and the entries
// for a row's key text.
template <class Row>
struct RowMenuSource {
    std::shared_ptr<const RowStore<Row>> store;
    std::uint64_t key = 0;
    RowMenuEntries entries;

    // Asked when the menu opens; a row that has gone has no menu.
    std::vector<MenuItem> entries_now() const {
        const std::optional<std::string> text = store->with_row(key);
        if (!text) return {};
        return entries(*text);
    }
};

template <class Row>
struct ContextMenuModifier {
    std::shared_ptr<const RowMenuSource<Row>> source;
};

template <class Row>
struct RowElementIdModifier {
    std::shared_ptr<const RowStore<Row>> store;
    std::uint64_t key = 0;
    CellSignals<Row, std::string> cell;
    RowIdFn row_id;
};

namespace detail {
// A layout node that gives the piece all its room; the piece's node carries
// the menu and is answered.
NodeId row_menu_attach(BoxedPiece inner, NodeId parent, SharedFn<std::vector<MenuItem>()> entries);
}  // namespace detail

template <class Row>
NodeId wrapper_build(ContextMenuModifier<Row> payload, BoxedPiece inner, NodeId parent) {
    return detail::row_menu_attach(std::move(inner), parent,
                                   [source = std::move(payload.source)] { return source->entries_now(); });
}

template <class Row>
NodeId wrapper_build(RowElementIdModifier<Row> payload, BoxedPiece inner, NodeId parent) {
    const NodeId node = build_boxed(std::move(inner), parent);
    std::optional<std::optional<std::string>> seed;
    if (const std::optional<std::string> text = payload.store->with_row(payload.key)) {
        std::optional<std::string> id = payload.row_id(*text);
        if (id) tree_set_element_id(node, *id);
        seed = std::move(id);
    }
    // A cell rebound to another row shows that row's id; a row the store no
    // longer knows keeps the last one.
    effect_apply_on_change_new<std::optional<std::string>>(
        [cell = payload.cell, row_id = payload.row_id] { return row_id(cell.key.get()); },
        [node](const std::optional<std::string>& id) {
            if (id) tree_set_element_id(node, *id);
        },
        std::move(seed), {}, 1);
    tree_mark_tweaked(node);
    return node;
}

}  // namespace vuro::pieces
