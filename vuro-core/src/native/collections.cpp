#include "vuro/core/native/collections.hpp"

#include <utility>

#include "vuro/reactive/owner.hpp"

namespace vuro {

NativeCollections::NativeCollections(NodeTable& table, TkCollections& collections)
    : table_(table), collections_(collections) {
    table_.add_keeper(*this);
}

void NativeCollections::forget_node(NodeId node, std::vector<NodeId>& more) {
    if (auto list = state_.lists.extract(node)) {
        for (auto& [row, entry] : list.mapped().cells) {
            reactive_owner_dispose(entry.owner);
            more.push_back(entry.cell);
        }
    }
    if (auto tree = state_.trees.extract(node)) {
        for (auto& [row, entry] : tree.mapped().rows) {
            reactive_owner_dispose(entry.owner);
            more.push_back(entry.cell);
        }
    }
}

void NativeCollections::forget_measurements() {
    for (auto& [list, state] : state_.lists)
        for (auto& [row, entry] : state.cells) entry.measured_width.reset();
    for (auto& [tree, state] : state_.trees)
        for (auto& [row, entry] : state.rows) entry.measured_width.reset();
}

// The list, else the tree view, whose state has an entry for the cell.
std::optional<NodeId> NativeCollections::owner_of_cell(NodeId cell) const {
    for (const auto& [list, state] : state_.lists)
        for (const auto& [row, entry] : state.cells)
            if (entry.cell == cell) return list;
    for (const auto& [tree, state] : state_.trees)
        for (const auto& [row, entry] : state.rows)
            if (entry.cell == cell) return tree;
    return std::nullopt;
}

// Cells have no parent, so the root walks never reach them.
void NativeCollections::place_owned_nodes() {
    const auto waiting = [&](NodeId cell) {
        const TreeNode* record = table_.live(cell);
        return record != nullptr && record->needs_place;
    };
    std::vector<std::pair<NodeId, std::uint64_t>> tree_cells;
    std::vector<std::pair<NodeId, std::uint64_t>> list_cells;
    for (const auto& [list, state] : state_.lists)
        for (const auto& [row, entry] : state.cells)
            if (entry.in_use && waiting(entry.cell)) list_cells.emplace_back(list, row);
    for (const auto& [tree, state] : state_.trees)
        for (const auto& [row, entry] : state.rows)
            if (waiting(entry.cell)) tree_cells.emplace_back(tree, row);
    for (const auto& [tree, row] : tree_cells) tree_layout_cell(tree, row);
    for (const auto& [list, row] : list_cells) list_layout_cell(list, row);
}

// A list lays its cells out at its own width.
void NativeCollections::width_changed(NodeId node) {
    const auto state = state_.lists.find(node);
    if (state == state_.lists.end()) return;
    std::vector<std::uint64_t> rows;
    for (const auto& [row, entry] : state->second.cells)
        if (entry.in_use) rows.push_back(row);
    for (std::uint64_t row : rows) list_layout_cell(node, row);
}

void NativeCollections::list_setup(NodeId, ListSpec) {}

CellAcquisition NativeCollections::list_acquire_cell(NodeId, std::uint64_t, VuroXamlHandle, std::uint8_t) {
    return {CellAcquisition::Created{NodeId{}}};
}

void NativeCollections::list_register_cell(NodeId, std::uint64_t, NodeId, ListCellBinding, std::uint8_t) {}
void NativeCollections::list_layout_cell(NodeId, std::uint64_t) {}
void NativeCollections::list_set_cell_width(NodeId, std::uint64_t, double) {}
double NativeCollections::list_cell_height(NodeId, std::uint64_t) { return 0; }

std::vector<std::uint64_t> NativeCollections::list_cell_keys(NodeId list) {
    std::vector<std::uint64_t> keys;
    if (const auto state = state_.lists.find(list); state != state_.lists.end())
        for (const auto& [row, entry] : state->second.cells)
            if (entry.in_use) keys.push_back(row);
    return keys;
}

void NativeCollections::list_release_cell(NodeId, std::uint64_t) {}
void NativeCollections::list_remove_cell(NodeId, std::uint64_t) {}
void NativeCollections::list_hide_cell(NodeId, std::uint64_t) {}
void NativeCollections::list_reload(NodeId) {}
void NativeCollections::list_apply_changes(NodeId, std::vector<ListRowChange>) {}
void NativeCollections::reserved_list_noop_1() {}
void NativeCollections::reserved_list_noop_2() {}
std::uint64_t NativeCollections::reserved_list_query() { return 0; }
void NativeCollections::list_initial_scroll(NodeId) {}
void NativeCollections::list_scroll_to_row(NodeId, std::uint64_t) {}
void NativeCollections::list_select_rows(NodeId, std::vector<std::uint64_t>) {}
void NativeCollections::list_set_editing(NodeId, bool) {}

std::shared_ptr<const ListSpec> NativeCollections::list_spec_of(NodeId list) {
    const auto state = state_.lists.find(list);
    return state != state_.lists.end() ? state->second.spec : nullptr;
}

void NativeCollections::tree_setup(NodeId, TreeSpec) {}

CellAcquisition NativeCollections::tree_acquire_cell(NodeId, std::uint64_t, VuroXamlHandle) {
    return {CellAcquisition::Created{NodeId{}}};
}

void NativeCollections::tree_register_cell(NodeId, std::uint64_t, NodeId, ListCellBinding) {}
void NativeCollections::tree_layout_cell(NodeId, std::uint64_t) {}
void NativeCollections::tree_set_cell_width(NodeId, std::uint64_t, double) {}
void NativeCollections::tree_set_cell_size(NodeId, std::uint64_t, double, double) {}
double NativeCollections::tree_cell_height(NodeId, std::uint64_t) { return 0; }
void NativeCollections::tree_release_cell(NodeId, std::uint64_t) {}
void NativeCollections::tree_reload(NodeId) {}
void NativeCollections::tree_set_expanded(NodeId, std::uint64_t, bool) {}
void NativeCollections::tree_select_rows(NodeId, std::vector<std::uint64_t>) {}
void NativeCollections::tree_reveal_row(NodeId, std::uint64_t) {}

std::shared_ptr<const TreeSpec> NativeCollections::tree_spec_of(NodeId tree) {
    const auto state = state_.trees.find(tree);
    return state != state_.trees.end() ? state->second.spec : nullptr;
}

}  // namespace vuro
