// List and tree-view nodes. Cell set-up, cell layout and the native list and
// tree commands need the list and outline services and the layout engine;
// until those exist these operations release their arguments and answer their
// empty value. The records they keep (list_states, tree_states) are already
// walked by disposal, layout invalidation and the element-id search.
#include <utility>

#include "native_tree_host_internal.hpp"
#include "vuro/core/native_tree_host.hpp"

namespace vuro {

// Answers questions about lists and tree views from list_states_ and tree_states_, which are keyed
// by the node id of the list or tree. The lookups use find rather than indexing, so asking about
// an unknown node does not create an empty state for it. This matters because disposal, layout
// invalidation and the search for a cell's owner all loop over the same maps. The remaining
// operations here leave both maps as they are.
void NativeTreeHost::list_setup(NodeId, ListSpec) {}

CellAcquisition NativeTreeHost::list_acquire_cell(NodeId, std::uint64_t, VuroXamlHandle, std::uint8_t) {
    return {CellAcquisition::Created{NodeId{}}};
}

void NativeTreeHost::list_register_cell(NodeId, std::uint64_t, NodeId, ListCellBinding, std::uint8_t) {}
void NativeTreeHost::list_layout_cell(NodeId, std::uint64_t) {}
void NativeTreeHost::list_set_cell_width(NodeId, std::uint64_t, double) {}
double NativeTreeHost::list_cell_height(NodeId, std::uint64_t) { return 0; }

// Returns the row keys of the cells now in use, in the iteration order of the cells map. Entries
// with in_use false are passed over although they still hold a cell: with rows 4, 7 and 9 stored
// and 7 not in use, the result has 4 and 9. An unknown list gives an empty vector, the same answer
// as a list with no cell in use.
std::vector<std::uint64_t> NativeTreeHost::list_cell_keys(NodeId list) {
    std::vector<std::uint64_t> keys;
    if (const auto state = list_states_.find(list); state != list_states_.end())
        for (const auto& [row, entry] : state->second.cells)
            if (entry.in_use) keys.push_back(row);
    return keys;
}

void NativeTreeHost::list_release_cell(NodeId, std::uint64_t) {}
void NativeTreeHost::list_remove_cell(NodeId, std::uint64_t) {}
void NativeTreeHost::list_hide_cell(NodeId, std::uint64_t) {}
void NativeTreeHost::list_reload(NodeId) {}
void NativeTreeHost::list_apply_changes(NodeId, std::vector<ListRowChange>) {}
void NativeTreeHost::reserved_list_noop_1() {}
void NativeTreeHost::reserved_list_noop_2() {}
std::uint64_t NativeTreeHost::reserved_list_query() { return 0; }
void NativeTreeHost::list_initial_scroll(NodeId) {}
void NativeTreeHost::list_scroll_to_row(NodeId, std::uint64_t) {}
void NativeTreeHost::list_select_rows(NodeId, std::vector<std::uint64_t>) {}
void NativeTreeHost::list_set_editing(NodeId, bool) {}

// Hands out shared ownership of the spec, so a caller may go on using it after the list is
// disposed and its state is gone. A null result means there is no state for the node or the state
// has no spec, so test it before use.
std::shared_ptr<const ListSpec> NativeTreeHost::list_spec_of(NodeId list) {
    const auto state = list_states_.find(list);
    return state != list_states_.end() ? state->second.spec : nullptr;
}

void NativeTreeHost::tree_setup(NodeId, TreeSpec) {}

CellAcquisition NativeTreeHost::tree_acquire_cell(NodeId, std::uint64_t, VuroXamlHandle) {
    return {CellAcquisition::Created{NodeId{}}};
}

void NativeTreeHost::tree_register_cell(NodeId, std::uint64_t, NodeId, ListCellBinding) {}
void NativeTreeHost::tree_layout_cell(NodeId, std::uint64_t) {}
void NativeTreeHost::tree_set_cell_width(NodeId, std::uint64_t, double) {}
void NativeTreeHost::tree_set_cell_size(NodeId, std::uint64_t, double, double) {}
double NativeTreeHost::tree_cell_height(NodeId, std::uint64_t) { return 0; }
void NativeTreeHost::tree_release_cell(NodeId, std::uint64_t) {}
void NativeTreeHost::tree_reload(NodeId) {}
void NativeTreeHost::tree_set_expanded(NodeId, std::uint64_t, bool) {}
void NativeTreeHost::tree_select_rows(NodeId, std::vector<std::uint64_t>) {}
void NativeTreeHost::tree_reveal_row(NodeId, std::uint64_t) {}

// Works as list_spec_of does, but on tree_states_; the id of a plain list gives null here unless
// it also has a tree state.
std::shared_ptr<const TreeSpec> NativeTreeHost::tree_spec_of(NodeId tree) {
    const auto state = tree_states_.find(tree);
    return state != tree_states_.end() ? state->second.spec : nullptr;
}

}  // namespace vuro
