/*
 * Drives the native tree control from the state held in the tree bindings. Requests go through
 * tk_post to tk_tree_refresh, which rebuilds the rows on a reload and then binds content to the
 * rows on show. Commands, layout callbacks and new sources feed the same request path, and
 * tk_tree_destroy takes the binding and the control down together.
 */
#include "vuro/toolkit/tree_native.hpp"

#include "vuro/base/overloaded.hpp"
#include "vuro/toolkit/native_conversions.hpp"
#include "vuro/toolkit/native_events.hpp"
#include "vuro/xaml/elements.h"
#include "vuro/xaml/tree.h"

namespace vuro {
namespace {

void push_tree_selection(VuroXamlHandle tree, const std::vector<std::uint64_t>& ids) {
    vuro_xaml_tree_select(tree, ids.data(), tk_clamp_i32(double(ids.size())));
}

void rebuild(VuroXamlHandle tree, const TreeSource& source) {
    TreeItemSet seen;
    // The source is walked in full before the native update begins, so its callbacks do not run
    // between begin and end.
    const std::vector<TreeItemRow> rows = tree_collect_items(source, seen);
    auto [absent, selection] = tree_binding_replace_items(tree, std::move(seen));
    for (TreeContentNode content : absent) {
        if (content != nullptr && source.release_item) source.release_item(content);
    }
    vuro_xaml_tree_begin_update(tree);
    // Rows arrive parent first, so a row's parent has been added by the time the row names it.
    for (const TreeItemRow& row : rows) {
        vuro_xaml_tree_add_node(tree, row.id, row.parent, row.has_parent ? 1 : 0, tk_c_text(row.title).c_str(),
                                row.has_children ? 1 : 0, row.flag ? 1 : 0, row.expanded);
    }
    vuro_xaml_tree_end_update(tree);
    // The nodes have just been added again, so the remembered selection is applied once they
    // exist.
    push_tree_selection(tree, selection);
}

// Binds content to each shown row that has none yet and places every shown row.
void bind_shown(VuroXamlHandle tree, const TreeSource& source) {
    for (std::uint64_t id : tree_binding_current_items(tree)) {
        double width = 0;
        // A zero answer skips the row for this pass; otherwise width receives the value used for
        // placing.
        if (vuro_xaml_tree_has_node(tree, id, &width) == 0) continue;
        TreeContentNode content = tree_binding_cached_node(tree, id).value_or(nullptr);
        if (content == nullptr) {
            content = vuro_xaml_tree_create_node(tree, id);
            // Nothing is cached on failure, so the next refresh tries this row again.
            if (content == nullptr) continue;
            // Cached ahead of bind_item, so a lookup made from inside that callback already finds
            // the content.
            tree_binding_cache_node(tree, id, content);
            if (source.bind_item) source.bind_item(id, content);
        }
        // Runs for old and new content alike, since the width can differ from the last pass.
        if (source.place_item) source.place_item(content, width);
    }
}

}  // namespace

void tk_tree_set_source(VuroXamlHandle tree, TreeSource source) {
    tree_binding_set_source(tree, std::move(source));
    tk_tree_request_refresh(tree, true);
}

void tk_tree_request_refresh(VuroXamlHandle tree, bool reload) {
    auto node = tree_refresh_target(tree, reload);
    if (!node) return;
    // The node travels with the request so that tree_binding_take_snapshot can tell whether the
    // handle still belongs to it.
    tk_post([tree, node = *node, reload] { tk_tree_refresh(tree, node, reload); });
}

// Without reload the rows stay as they are and just missing content is bound. A tree with no
// source, or one bound to another node, is left untouched.
void tk_tree_refresh(VuroXamlHandle tree, PackedNode node, bool reload) {
    auto source = tree_binding_take_snapshot(tree, node);
    if (!source) return;
    if (reload) rebuild(tree, *source);
    bind_shown(tree, *source);
}

void tk_tree_command(VuroXamlHandle tree, const TreeCommand& command) {
    std::visit(Overloaded{
                   [&](const TreeCommand::Reload&) { tk_tree_request_refresh(tree, true); },
                   [&](const TreeCommand::SetExpanded& e) {
                       vuro_xaml_tree_expand(tree, e.row_key, e.expanded ? 1 : 0);
                       // Expanding can bring rows on show that have no content yet; a plain
                       // refresh binds them without rebuilding.
                       tk_tree_request_refresh(tree, false);
                   },
                   [&](const TreeCommand::Select& s) {
                       // Recorded as well as pushed, because a later rebuild reads the selection
                       // from the binding.
                       tree_binding_set_selection(tree, s.row_keys);
                       push_tree_selection(tree, s.row_keys);
                   },
                   [&](const TreeCommand::Reveal& r) { vuro_xaml_tree_reveal(tree, r.row_key); },
               },
               command.value);
}

void tk_tree_destroy(VuroXamlHandle tree) {
    // The binding goes first, so refreshes still in the queue find no source and stop. The content
    // nodes are destroyed after the tree that showed them.
    const std::vector<TreeContentNode> contents = tree_binding_remove(tree);
    vuro_xaml_tree_free(tree);
    for (TreeContentNode content : contents) vuro_xaml_destroy(static_cast<VuroXamlHandle>(content));
}

void tk_tree_on_layout(VuroXamlHandle tree) noexcept {
    // Layout can fire many times in a row; with reload false, repeats fold into the one pending
    // refresh.
    native_event_guard_void([&] { tk_tree_request_refresh(tree, false); });
}

}  // namespace vuro
