// Trees in the recording layer: the structure and selection rules are the
// Qt layer's; each node gets a canvas element kept across batches, and the
// tree's state goes with vuro_xaml_tree_free.

#include "common/contain.hpp"
#include "fake_state.hpp"
#include "vuro/xaml/fake_controls.hpp"
#include "vuro/xaml/tree.h"

namespace vuro::xaml::fake {

namespace {

// Trees are filed under the element number, so two handles to one element reach the same record.
// Null comes back for a null handle, an element that is no tree, and a tree already freed; callers
// take that as nothing to do.
FakeTree* tree_of(VuroXamlHandle handle) {
    if (handle == nullptr) return nullptr;
    auto found = state().controls.trees.find(handle->element);
    return found == state().controls.trees.end() ? nullptr : &found->second;
}

// The layout callback is handed the tree's own handle, not the ctx that the expand and select
// callbacks get.
void request_layout(const FakeTree& tree) {
    if (tree.on_layout == nullptr) return;
    VuroXamlHandle handle = tree.handle;
    run_callback("tree layout callback", [&] { tree.on_layout(handle); });
}

}  // namespace

std::vector<std::uint64_t> tree_rows(VuroXamlHandle handle) {
    // The model's rows are indexes into its nodes, so each is turned into the node's id. A handle
    // without a tree gives an empty list.
    std::vector<std::uint64_t> ids;
    if (FakeTree* tree = tree_of(handle)) {
        for (std::int32_t index : tree->model.rows()) ids.push_back(tree->model.at(index).id);
    }
    return ids;
}

void user_expand_tree_node(VuroXamlHandle handle, std::uint64_t id, bool expanded) {
    FakeTree* tree = tree_of(handle);
    // When set_expanded answers false, neither the expand callback nor the layout callback runs.
    if (tree == nullptr || !tree->model.set_expanded(id, expanded)) return;
    // The expand callback comes before the layout request, so nodes it adds are in the model by
    // the time the layout callback asks about them.
    if (tree->on_expand != nullptr) {
        const VuroCtx ctx = tree->ctx;
        auto callback = tree->on_expand;
        run_callback("tree expand callback", [&] { callback(ctx, id, expanded ? 1 : 0); });
    }
    request_layout(*tree);
}

// Plays a selection made by the user: unlike vuro_xaml_tree_select, it reports to on_select, and
// only if the tree is selectable and the model takes the ids against the present selection.
void user_select_tree_nodes(VuroXamlHandle handle, std::vector<std::uint64_t> ids) {
    FakeTree* tree = tree_of(handle);
    if (tree == nullptr || !tree->selectable) return;
    if (!tree->model.takes_selection(ids, tree->selection)) return;
    // The selection is stored before the callback runs, so code called from there meets the new
    // one. The callback gets a pointer into the local ids, which is good only until it returns.
    tree->selection = ids;
    if (tree->on_select == nullptr) return;
    const VuroCtx ctx = tree->ctx;
    auto callback = tree->on_select;
    run_callback("tree select callback", [&] { callback(ctx, ids.data(), static_cast<std::int32_t>(ids.size())); });
}

}  // namespace vuro::xaml::fake

using namespace vuro::xaml;
using namespace vuro::xaml::fake;

extern "C" {

VuroXamlHandle vuro_xaml_tree_new(VuroCtx ctx, double row_height, double indent, int32_t selectable, int32_t multiple,
                                  VuroTreeExpandCallback on_expand, VuroTreeSelectCallback on_select,
                                  VuroTreeLayoutCallback on_layout) {
    // Row height, indent and the multiple flag go no further than this log line; the record made
    // below does not keep them.
    record("vuro_xaml_tree_new", "{}, {}, {}, {}, {}", ctx, row_height, indent, selectable, multiple);
    return entry<VuroXamlHandle>("vuro_xaml_tree_new", nullptr, [&] {
        // An injected failure strikes before an element or a tree record exists, so it leaves
        // nothing behind.
        fail_if_injected("vuro_xaml_tree_new");
        const int id = new_element("tree");
        element_at(id).control = true;
        VuroXamlHandle handle = new_handle(id);
        FakeTree tree;
        tree.ctx = ctx;
        tree.selectable = selectable != 0;
        tree.on_expand = on_expand;
        tree.on_select = on_select;
        tree.on_layout = on_layout;
        tree.handle = handle;
        state().controls.trees[id] = std::move(tree);
        // The call was logged before its handle existed, so the result is added to the end of that
        // same log entry.
        state().calls.back() += fmt::format(" -> {}", ref(handle));
        return handle;
    });
}

void vuro_xaml_tree_begin_update(VuroXamlHandle handle) {
    record("vuro_xaml_tree_begin_update", "{}", ref(handle));
    // Only the model starts afresh. The canvases stay, which is how a node added again under its
    // old id keeps its element.
    if (FakeTree* tree = tree_of(handle)) tree->model.begin();
}

void vuro_xaml_tree_add_node(VuroXamlHandle handle, uint64_t id, uint64_t parent, int32_t has_parent, const char* title,
                             int32_t has_unrealized_children, int32_t unselectable, int32_t expanded) {
    record("vuro_xaml_tree_add_node", "{}, {}, {}, {}, \"{}\", {}, {}, {}", ref(handle), id, parent, has_parent,
           title == nullptr ? "" : title, has_unrealized_children, unselectable, expanded);
    entry_void("vuro_xaml_tree_add_node", [&] {
        FakeTree* tree = tree_of(handle);
        if (tree == nullptr) return;
        // The has_parent flag is needed because every parent number, 0 included, may be a real id.
        tree->model.add(id, parent, has_parent != 0, title == nullptr ? "" : title, has_unrealized_children != 0,
                        unselectable != 0, expanded != 0);
        if (tree->canvases.count(id) == 0) tree->canvases[id] = new_element("canvas");
    });
}

void vuro_xaml_tree_end_update(VuroXamlHandle handle) {
    record("vuro_xaml_tree_end_update", "{}", ref(handle));
    // Closing a batch changes nothing in the model; it asks for a layout once, after all the nodes
    // are in.
    if (FakeTree* tree = tree_of(handle)) request_layout(*tree);
}

VuroXamlHandle vuro_xaml_tree_create_node(VuroXamlHandle handle, uint64_t id) {
    record("vuro_xaml_tree_create_node", "{}, {}", ref(handle), id);
    return entry<VuroXamlHandle>("vuro_xaml_tree_create_node", nullptr, [&]() -> VuroXamlHandle {
        FakeTree* tree = tree_of(handle);
        if (tree == nullptr) return nullptr;
        auto found = tree->canvases.find(id);
        // Each call makes another handle to the same canvas. An id that was never added gives
        // null.
        return found == tree->canvases.end() ? nullptr : new_handle(found->second);
    });
}

// This query is not written to the call log. A node without a shown depth gives 0 and leaves width
// untouched; for a shown one, width is set before the canvas is looked up.
int32_t vuro_xaml_tree_has_node(VuroXamlHandle handle, uint64_t id, double* width) {
    return entry<int32_t>("vuro_xaml_tree_has_node", 0, [&] {
        FakeTree* tree = tree_of(handle);
        if (tree == nullptr) return 0;
        const auto depth = tree->model.shown_depth(id);
        if (!depth) return 0;
        if (width != nullptr) *width = TreeModel::content_width(tree->width, *depth);
        return tree->canvases.count(id) != 0 ? 1 : 0;
    });
}

// The program's own expansion asks for a layout when the model changed, but does not call
// on_expand, which user_expand_tree_node does.
void vuro_xaml_tree_expand(VuroXamlHandle handle, uint64_t id, int32_t expanded) {
    record("vuro_xaml_tree_expand", "{}, {}, {}", ref(handle), id, expanded);
    FakeTree* tree = tree_of(handle);
    if (tree != nullptr && tree->model.set_expanded(id, expanded != 0)) request_layout(*tree);
}

// Replaces the selection with what the model's filter leaves of the ids, without calling
// on_select.
void vuro_xaml_tree_select(VuroXamlHandle handle, const uint64_t* ids, int32_t count) {
    record("vuro_xaml_tree_select", "{}, {}", ref(handle), count);
    if (FakeTree* tree = tree_of(handle)) tree->selection = tree->model.filter_selection(ids, count);
}

void vuro_xaml_tree_reveal(VuroXamlHandle handle, uint64_t id) {
    record("vuro_xaml_tree_reveal", "{}, {}", ref(handle), id);
}

// Drops the record with its model, selection and canvas map; later calls on the handle then find
// no tree. The element itself is not touched here.
void vuro_xaml_tree_free(VuroXamlHandle handle) {
    record("vuro_xaml_tree_free", "{}", ref(handle));
    if (handle != nullptr) state().controls.trees.erase(handle->element);
}

}  // extern "C"
