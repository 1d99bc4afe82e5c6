/*
 * Keeps the state behind each native tree control and turns a TreeSource into a flat list of rows.
 * Bindings sit in one ThreadRegistry keyed by tree handle, and each also records the node that
 * receives its events. A refresh starts at tree_refresh_target; the later pass takes a snapshot of
 * the source, swaps in the new item set and looks up cached content by id. Native expansion and
 * selection callbacks know just the node, so they find bindings by node and post their events.
 */
#include "vuro/toolkit/tree_binding.hpp"

#include <unordered_map>

#include "thread_registry.hpp"
#include "vuro/toolkit/native_events.hpp"

namespace vuro {
namespace {

struct TreeBinding {
    std::vector<std::uint64_t> selection;
    std::unordered_map<std::uint64_t, TreeContentNode> content_cache;
    TreeItemSet current_items;
    PackedNode node = 0;
    std::optional<TreeSource> source;
    // Set by tree_binding_mark_scheduled and cleared by tree_binding_take_snapshot, so plain
    // refresh requests made in between fold into one.
    bool refresh_scheduled = false;
};

struct TreeRegistryTag {};
using TreeRegistry = detail::ThreadRegistry<VuroXamlHandle, TreeBinding, TreeRegistryTag>;

// Walks the source depth first and adds a row before descending, so a parent precedes its children
// in rows. It descends whatever item_expanded and item_has_children answer, so rows under a
// collapsed item are collected too.
void collect_children(const TreeSource& source, bool has_parent, std::uint64_t parent, TreeItemSet& seen,
                      std::vector<TreeItemRow>& rows) {
    const std::size_t count = source.child_count(has_parent, parent);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t id = source.child_id(has_parent, parent, i);
        // An id met again is skipped with its subtree, which also ends cycles: if A holds B and B
        // lists A, the result is A, B and the second A stops there.
        if (!seen.insert(id).second) continue;
        TreeItemRow row;
        row.id = id;
        // A parent of 0 could also be a real id, so has_parent is what marks a top-level row.
        row.parent = has_parent ? parent : 0;
        row.has_parent = has_parent;
        row.title = source.item_title(id);
        row.has_children = source.item_has_children(id);
        row.flag = source.item_flag(id);
        row.expanded = source.item_expanded(id);
        rows.push_back(std::move(row));
        collect_children(source, true, id, seen, rows);
    }
}

}  // namespace

void tree_binding_register(VuroXamlHandle tree, PackedNode node) {
    TreeBinding fresh;
    fresh.node = node;
    TreeRegistry::put(tree, std::move(fresh));
}

// Gathers the cached content before the entry goes, because the cache is lost with it. The caller
// takes over the returned nodes; null entries are left out.
std::vector<TreeContentNode> tree_binding_remove(VuroXamlHandle tree) {
    std::vector<TreeContentNode> contents;
    TreeRegistry::write(tree, [&](TreeBinding& b) {
        for (const auto& [id, content] : b.content_cache) {
            if (content != nullptr) contents.push_back(content);
        }
    });
    TreeRegistry::remove(tree);
    return contents;
}

void tree_binding_set_source(VuroXamlHandle tree, TreeSource source) {
    // Holds the old source until the function ends, so the destructors of whatever its callbacks
    // captured run after the registry write, not during it.
    std::optional<TreeSource> previous;
    TreeRegistry::write(tree, [&](TreeBinding& b) { previous = std::exchange(b.source, std::move(source)); });
}

void tree_binding_set_selection(VuroXamlHandle tree, std::vector<std::uint64_t> ids) {
    TreeRegistry::write(tree, [&](TreeBinding& b) { b.selection = std::move(ids); });
}

void tree_binding_set_selection_for_node(PackedNode node, const std::vector<std::uint64_t>& ids) {
    auto map = TreeRegistry::cell().borrow_mut();
    for (auto& [handle, binding] : *map) {
        if (binding.node == node) binding.selection = ids;
    }
}

std::vector<std::uint64_t> tree_binding_selection(VuroXamlHandle tree) {
    return TreeRegistry::read(tree, [](const TreeBinding& b) { return b.selection; })
        .value_or(std::vector<std::uint64_t>{});
}

// True just for the call that turns the flag on. A second call before the next snapshot gets
// false, as does a call whose write finds no binding.
bool tree_binding_mark_scheduled(VuroXamlHandle tree) {
    bool newly = false;
    TreeRegistry::write(tree, [&](TreeBinding& b) { newly = !std::exchange(b.refresh_scheduled, true); });
    return newly;
}

std::optional<PackedNode> tree_binding_node(VuroXamlHandle tree) {
    return TreeRegistry::read(tree, [](const TreeBinding& b) { return b.node; });
}

std::optional<TreeSource> tree_binding_take_snapshot(VuroXamlHandle tree, PackedNode node) {
    std::optional<TreeSource> source;
    TreeRegistry::write(tree, [&](TreeBinding& b) {
        // A posted refresh can run after the handle has been bound to another node; it then gets
        // no source and leaves the flag alone.
        if (b.node != node) return;
        // Cleared before the refresh does its work, so a request made during that work can
        // schedule another pass.
        b.refresh_scheduled = false;
        source = b.source;
    });
    return source;
}

std::pair<std::vector<TreeContentNode>, std::vector<std::uint64_t>> tree_binding_replace_items(VuroXamlHandle tree,
                                                                                               TreeItemSet items) {
    std::vector<TreeContentNode> released;
    std::vector<std::uint64_t> selection;
    TreeRegistry::write(tree, [&](TreeBinding& b) {
        for (const auto& [id, content] : b.content_cache) {
            if (!items.contains(id)) released.push_back(content);
        }
        // Has to follow the loop, which still tests ids against items.
        b.current_items = std::move(items);
        selection = b.selection;
    });
    return {std::move(released), std::move(selection)};
}

TreeItemSet tree_binding_current_items(VuroXamlHandle tree) {
    return TreeRegistry::read(tree, [](const TreeBinding& b) { return b.current_items; }).value_or(TreeItemSet{});
}

// The outer optional tells whether the tree was found, the inner one whether the id was cached;
// both misses come back as one nullopt.
std::optional<TreeContentNode> tree_binding_cached_node(VuroXamlHandle tree, std::uint64_t id) {
    auto cached = TreeRegistry::read(tree, [&](const TreeBinding& b) -> std::optional<TreeContentNode> {
        auto it = b.content_cache.find(id);
        if (it == b.content_cache.end()) return std::nullopt;
        return it->second;
    });
    return cached ? *cached : std::nullopt;
}

void tree_binding_cache_node(VuroXamlHandle tree, std::uint64_t id, TreeContentNode content) {
    TreeRegistry::write(tree, [&](TreeBinding& b) { b.content_cache[id] = content; });
}

// After the call seen holds the id of each returned row, ready to be handed to
// tree_binding_replace_items.
std::vector<TreeItemRow> tree_collect_items(const TreeSource& source, TreeItemSet& seen) {
    std::vector<TreeItemRow> rows;
    collect_children(source, false, 0, seen, rows);
    return rows;
}

std::optional<PackedNode> tree_refresh_target(VuroXamlHandle tree, bool reload) {
    // A reload skips the flag, so it is posted even while a plain refresh is pending.
    if (!reload && !tree_binding_mark_scheduled(tree)) return std::nullopt;
    return tree_binding_node(tree);
}

void tree_post_event(PackedNode node, PieceEvent event) {
    // The lambda is mutable so that the event can be moved out of its capture.
    tk_post([node, event = std::move(event)]() mutable { tk_emit_event(node, std::move(event)); });
}

void tk_on_tree_expansion(VuroCtx node, std::uint64_t item, std::int32_t expanded) noexcept {
    native_event_guard_void([&] {
        tree_post_event(node, PieceEvent::TreeRowFlag{item, static_cast<std::uint8_t>(expanded != 0)});
    });
}

void tk_on_tree_selection(VuroCtx node, const std::uint64_t* ids, std::int32_t count) noexcept {
    native_event_guard_void([&] {
        std::vector<std::uint64_t> copied;
        // The ids are copied because the event outlives this callback. A null pointer or a count
        // of zero or less means an empty selection.
        if (ids && count > 0) copied.assign(ids, ids + count);
        // Stored before the event is posted, so a rebuild that runs first restores the new
        // selection.
        tree_binding_set_selection_for_node(node, copied);
        tree_post_event(node, PieceEvent::TreeRows{std::move(copied)});
    });
}

}  // namespace vuro
