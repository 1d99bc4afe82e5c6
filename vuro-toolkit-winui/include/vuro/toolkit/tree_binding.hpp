// One record per native tree view, in a per-thread registry keyed by the
// tree's handle: the tree's node, its selection, the items the last rebuild
// added, one content node per item id (created on first need, kept for the
// binding's life and released, not removed, while its item is absent), and
// the latest item source.
//
// Tree events reach the node one queue turn after the native callback,
// never inside it. A refresh carries the node id it was posted for and does
// nothing for a handle that has since been registered for another node. No
// operation calls program or native code while the registry is borrowed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/core/piece_event.hpp"
#include "vuro/toolkit/toolkit_state.hpp"
#include "vuro/xaml/types.h"

namespace vuro {

using TreeContentNode = void*;

// The items of a tree as shared callables; copying copies the handles.
// Root-level calls pass has_parent false.
struct TreeSource {
    SharedFn<std::size_t(bool, std::uint64_t)> child_count;              // (has parent, parent)
    SharedFn<std::uint64_t(bool, std::uint64_t, std::size_t)> child_id;  // (has parent, parent, index)
    SharedFn<bool(std::uint64_t)> item_has_children;
    SharedFn<bool(std::uint64_t)> item_flag;
    SharedFn<std::uint8_t(std::uint64_t)> item_expanded;
    SharedFn<void(std::uint64_t, TreeContentNode)> bind_item;
    SharedFn<void(TreeContentNode)> release_item;
    SharedFn<void(TreeContentNode, double)> place_item;
    SharedFn<std::string(std::uint64_t)> item_title;
};

// One native item as the rebuild adds it.
struct TreeItemRow {
    std::uint64_t id = 0;
    std::uint64_t parent = 0;  // 0 at the root
    bool has_parent = false;
    std::string title;
    bool has_children = false;
    bool flag = false;
    std::uint8_t expanded = 0;
    friend bool operator==(const TreeItemRow&, const TreeItemRow&) = default;
};

using TreeItemSet = std::unordered_set<std::uint64_t>;

// Registry operations; an unregistered handle answers empty and stores nothing.
void tree_binding_register(VuroXamlHandle tree, PackedNode node);
// Answers the cached content nodes, for the caller to release.
std::vector<TreeContentNode> tree_binding_remove(VuroXamlHandle tree);
void tree_binding_set_source(VuroXamlHandle tree, TreeSource source);
void tree_binding_set_selection(VuroXamlHandle tree, std::vector<std::uint64_t> ids);
// Every binding of the node; the native selection callback knows only its context.
void tree_binding_set_selection_for_node(PackedNode node, const std::vector<std::uint64_t>& ids);
std::vector<std::uint64_t> tree_binding_selection(VuroXamlHandle tree);
// True when no refresh without reload was scheduled yet.
bool tree_binding_mark_scheduled(VuroXamlHandle tree);
std::optional<PackedNode> tree_binding_node(VuroXamlHandle tree);
std::optional<TreeSource> tree_binding_take_snapshot(VuroXamlHandle tree, PackedNode node);
// The cached content nodes of items not in `items`, and a copy of the selection.
std::pair<std::vector<TreeContentNode>, std::vector<std::uint64_t>> tree_binding_replace_items(VuroXamlHandle tree,
                                                                                               TreeItemSet items);
TreeItemSet tree_binding_current_items(VuroXamlHandle tree);
// The cached node, which may be null; none when nothing was cached.
std::optional<TreeContentNode> tree_binding_cached_node(VuroXamlHandle tree, std::uint64_t id);
void tree_binding_cache_node(VuroXamlHandle tree, std::uint64_t id, TreeContentNode content);

// The items of the whole tree, depth first, parents before children; an id
// met a second time is left out with its subtree, which also stops cycles.
// `seen` collects every id added.
std::vector<TreeItemRow> tree_collect_items(const TreeSource& source, TreeItemSet& seen);

// Whether a refresh must be posted: always with reload; without, only for
// the first request since the last snapshot. Unregistered: never.
std::optional<PackedNode> tree_refresh_target(VuroXamlHandle tree, bool reload);

// Delivers the event to the node on a later pass of the message loop.
void tree_post_event(PackedNode node, PieceEvent event);

// Native callbacks of a tree; the context is the tree's packed node.
void tk_on_tree_expansion(VuroCtx node, std::uint64_t item, std::int32_t expanded) noexcept;
void tk_on_tree_selection(VuroCtx node, const std::uint64_t* ids, std::int32_t count) noexcept;

}  // namespace vuro
