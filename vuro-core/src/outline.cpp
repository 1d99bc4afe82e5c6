/*
 * Joins a TreeSpec's row functions to the callbacks of a native outline and to the cells the tree
 * keeps for it. Binding a cell acquires it from the tree, builds or rebinds its content, lets
 * effects settle and then measures it. Row questions go straight to the shared spec, while cell
 * questions go through the tree by outline id and cell key. Acquiring, releasing, sizing and
 * asking the height of a cell use try_with_tree, so they are skipped when the tree cannot be
 * entered; the other tree calls use with_tree. Moves requested in code are checked before the spec
 * carries them out.
 */
#include "vuro/core/outline.hpp"

#include <unordered_set>
#include <utility>

#include "vuro/core/tree_access.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/owner.hpp"

namespace vuro {

namespace {

using SharedSpec = std::shared_ptr<const TreeSpec>;

// The content owner is created first because acquiring and building both run under it. It survives
// only when a new cell is created, where it passes into the registered binding; the other two
// outcomes dispose it here.
void bind_outline_cell(const SharedSpec& spec, NodeId outline, std::uint64_t row, std::uint64_t key,
                       VuroXamlHandle handle) {
    const OwnerKey content_owner = reactive_owner_new();
    std::optional<CellAcquisition> acquired =
        with_owner(content_owner, [&] { return tree_outline_cell_binder(outline, key, handle); });
    // Nothing was acquired, for instance because the tree was busy, so there is no cell to fill or
    // measure.
    if (!acquired) {
        reactive_owner_dispose(content_owner);
        return;
    }
    // A reused cell keeps its existing content and owner, and only its row changes: a cell that
    // showed row 12 gets rebind(40) to show row 40. Content without a rebind function stays as it
    // is.
    if (auto* reused = std::get_if<CellAcquisition::Reused>(&acquired->value)) {
        reactive_owner_dispose(content_owner);
        if (reused->content && reused->content->rebind) reused->content->rebind(row);
    } else {
        const NodeId cell = std::get<CellAcquisition::Created>(acquired->value).cell;
        // The builder runs between tree calls, not inside one, so it can enter the tree to add
        // nodes under the cell.
        BuiltCell built = with_owner(content_owner, [&] { return spec->cell_builder(row, cell); });
        tree_outline_cell_register(outline, key, cell,
                                   {content_owner, std::make_shared<const BuiltCell>(std::move(built))});
    }
    // Effects of fresh content run before the cell is measured.
    reactive_drain();
    // Must follow registration and the drain, so that the measured content is attached and up to
    // date.
    tree_outline_cell_measure(outline, key);
}

// Whether `target` is `row` or lies below it, walking the piece's rows. Each
// row is visited once, so rows that answer a cycle still end the walk.
bool is_row_or_descendant(const TreeSpec& spec, std::uint64_t row, std::uint64_t target) {
    std::vector<std::uint64_t> stack{row};
    std::unordered_set<std::uint64_t> seen;
    while (!stack.empty()) {
        const std::uint64_t current = stack.back();
        stack.pop_back();
        if (current == target) return true;
        if (!seen.insert(current).second) continue;
        // `true` says that `current` is a real parent, so this asks for its children and not for
        // the top-level rows. If row 1 has children 2 and 3, both are pushed and 3 is examined
        // first.
        const std::uint64_t children = spec.child_count(true, current);
        for (std::uint64_t index = 0; index < children; ++index) stack.push_back(spec.child_at(true, current, index));
    }
    return false;
}

}  // namespace

// The closures share ownership of the spec, so it lives at least as long as the callbacks that use
// it. The outline is held by id only and is looked up on each call.
OutlineCallbacks tree_outline_callbacks(SharedSpec spec, NodeId outline) {
    OutlineCallbacks callbacks;
    callbacks.child_count = [spec](bool has_parent, std::uint64_t parent) {
        return spec->child_count(has_parent, parent);
    };
    callbacks.child_at = [spec](bool has_parent, std::uint64_t parent, std::uint64_t index) {
        return spec->child_at(has_parent, parent, index);
    };
    // Each closure captures its own slot number, so slot 2 keeps reading attributes[2] after the
    // loop has moved on.
    for (std::size_t slot = 0; slot < callbacks.attributes.size(); ++slot)
        callbacks.attributes[slot] = [spec, slot](std::uint64_t row) { return spec->attributes[slot](row); };
    callbacks.bind_cell = [spec, outline](std::uint64_t row, std::uint64_t key, VuroXamlHandle handle) {
        bind_outline_cell(spec, outline, row, key, handle);
    };
    callbacks.release_cell = [outline](std::uint64_t key) { tree_outline_cell_release(outline, key); };
    callbacks.set_cell_width = [outline](std::uint64_t key, double width) {
        tree_outline_cell_set_width(outline, key, width);
    };
    callbacks.set_cell_size = [outline](std::uint64_t key, double width, double height) {
        tree_outline_cell_set_size(outline, key, width, height);
    };
    callbacks.cell_height = [outline](std::uint64_t key) { return tree_outline_cell_height(outline, key); };
    callbacks.row_title = [spec](std::uint64_t row) { return spec->row_title(row); };
    // Left empty when the spec has none, so whoever holds the callbacks can tell the difference.
    if (spec->row_extra) callbacks.row_extra = [spec](std::uint64_t row) { return spec->row_extra(row); };
    // The two are set together or not at all, by the same test tree_outline_move uses to call an
    // outline movable.
    if (spec->move_guard && spec->move) {
        callbacks.move_guard = [spec](const OutlineMoveRequest& request) { return spec->move_guard(request); };
        callbacks.move = [spec](const OutlineMoveRequest& request) { spec->move(request); };
    }
    return callbacks;
}

// Each check guards the next: the spec must exist, support moves, and not be asked to put a row
// inside itself. If row 3 is a child of row 1, moving 1 under 3 is refused before the guard is
// asked. A move to the top level has no parent, so the walk is skipped.
std::expected<void, std::string_view> tree_outline_move(NodeId outline, const OutlineMoveRequest& request) {
    const SharedSpec spec = tree_outline_state_of(outline);
    if (!spec) return std::unexpected(kNoTreeAtNode);
    if (!spec->move_guard || !spec->move) return std::unexpected(kTreeNotMovable);
    if (request.has_parent && is_row_or_descendant(*spec, request.row, request.parent))
        return std::unexpected(kMoveIntoOwnSubtree);
    // The guard answers true to refuse a move, not to allow it.
    if (spec->move_guard(request)) return std::unexpected(kMoveDenied);
    spec->move(request);
    return {};
}

void tree_outline_install(NodeId outline, TreeSpec spec) {
    with_tree([&](TreeHost& tree) { tree.tree_setup(outline, std::move(spec)); });
}

// Returns shared ownership, so callers can run the spec's functions after leaving the tree, as
// tree_outline_move does.
std::shared_ptr<const TreeSpec> tree_outline_state_of(NodeId outline) {
    return with_tree([&](TreeHost& tree) { return tree.tree_spec_of(outline); });
}

// Requests a reload of the outline; no other command goes through here.
void tree_outline_command(NodeId outline) {
    with_tree([&](TreeHost& tree) { tree.tree_reload(outline); });
}

// The value is a row, and sending it reveals that row.
void tree_outline_send_value(NodeId outline, std::uint64_t row) {
    with_tree([&](TreeHost& tree) { tree.tree_reveal_row(outline, row); });
}

// Gives every listed row the same expanded state within one tree entry; an empty list changes
// nothing.
void tree_outline_set_keys(NodeId outline, std::vector<std::uint64_t> rows, bool expanded) {
    with_tree([&](TreeHost& tree) {
        for (std::uint64_t row : rows) tree.tree_set_expanded(outline, row, expanded);
    });
}

// Passes the rows on as the outline's selection; it does not refresh their content.
void tree_outline_update(NodeId outline, std::vector<std::uint64_t> rows) {
    with_tree([&](TreeHost& tree) { tree.tree_select_rows(outline, std::move(rows)); });
}

void tree_outline_cell_register(NodeId outline, std::uint64_t cell_key, NodeId cell, ListCellBinding binding) {
    with_tree([&](TreeHost& tree) { tree.tree_register_cell(outline, cell_key, cell, std::move(binding)); });
}

void tree_outline_cell_measure(NodeId outline, std::uint64_t cell_key) {
    with_tree([&](TreeHost& tree) { tree.tree_layout_cell(outline, cell_key); });
}

// Empty when the tree cannot be entered, which makes bind_outline_cell give up on the cell.
std::optional<CellAcquisition> tree_outline_cell_binder(NodeId outline, std::uint64_t cell_key, VuroXamlHandle handle) {
    return try_with_tree([&](TreeHost& tree) { return tree.tree_acquire_cell(outline, cell_key, handle); });
}

void tree_outline_cell_release(NodeId outline, std::uint64_t cell_key) {
    try_with_tree([&](TreeHost& tree) { tree.tree_release_cell(outline, cell_key); });
}

void tree_outline_cell_set_width(NodeId outline, std::uint64_t cell_key, double width) {
    try_with_tree([&](TreeHost& tree) { tree.tree_set_cell_width(outline, cell_key, width); });
}

void tree_outline_cell_set_size(NodeId outline, std::uint64_t cell_key, double width, double height) {
    try_with_tree([&](TreeHost& tree) { tree.tree_set_cell_size(outline, cell_key, width, height); });
}

// Empty when the tree cannot be entered, so callers must not take a missing height for 0.
std::optional<double> tree_outline_cell_height(NodeId outline, std::uint64_t cell_key) {
    return try_with_tree([&](TreeHost& tree) { return tree.tree_cell_height(outline, cell_key); });
}

}  // namespace vuro
