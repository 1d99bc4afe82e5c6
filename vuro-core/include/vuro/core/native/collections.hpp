// The native tree host's list and tree-view facet. Its state: the per-list
// and per-tree records (spec and cells). Cell set-up, cell layout and the
// native list and tree commands need the list and outline services; until
// those exist these operations release their arguments and answer their
// empty value. The records are already walked by disposal, layout
// invalidation and the element-id search.
#pragma once

#include <unordered_map>

#include "vuro/core/backend/collections.hpp"
#include "vuro/core/host/collections.hpp"
#include "vuro/core/native/node_table.hpp"

namespace vuro {

struct CollectionState {
    std::unordered_map<NodeId, ListNodeState> lists;
    std::unordered_map<NodeId, TreeNodeState> trees;
};

class NativeCollections : public virtual TreeCollections, private NodeRecordKeeper {
public:
    NativeCollections(NodeTable& table, TkCollections& collections);

    void list_setup(NodeId list, ListSpec spec) override;
    CellAcquisition list_acquire_cell(NodeId list, std::uint64_t row_key, VuroXamlHandle cell_handle,
                                      std::uint8_t is_header) override;
    void list_register_cell(NodeId list, std::uint64_t row_key, NodeId cell, ListCellBinding binding,
                            std::uint8_t is_header) override;
    void list_layout_cell(NodeId list, std::uint64_t row_key) override;
    void list_set_cell_width(NodeId list, std::uint64_t row_key, double width) override;
    double list_cell_height(NodeId list, std::uint64_t row_key) override;
    std::vector<std::uint64_t> list_cell_keys(NodeId list) override;
    void list_release_cell(NodeId list, std::uint64_t row_key) override;
    void list_remove_cell(NodeId list, std::uint64_t row_key) override;
    void list_hide_cell(NodeId list, std::uint64_t row_key) override;
    void list_reload(NodeId list) override;
    void list_apply_changes(NodeId list, std::vector<ListRowChange> changes) override;
    void reserved_list_noop_1() override;
    void reserved_list_noop_2() override;
    std::uint64_t reserved_list_query() override;
    void list_initial_scroll(NodeId list) override;
    void list_scroll_to_row(NodeId list, std::uint64_t position) override;
    void list_select_rows(NodeId list, std::vector<std::uint64_t> positions) override;
    void list_set_editing(NodeId list, bool editing) override;
    std::shared_ptr<const ListSpec> list_spec_of(NodeId list) override;

    void tree_setup(NodeId tree, TreeSpec spec) override;
    CellAcquisition tree_acquire_cell(NodeId tree, std::uint64_t row_key, VuroXamlHandle cell_handle) override;
    void tree_register_cell(NodeId tree, std::uint64_t row_key, NodeId cell, ListCellBinding binding) override;
    void tree_layout_cell(NodeId tree, std::uint64_t row_key) override;
    void tree_set_cell_width(NodeId tree, std::uint64_t row_key, double width) override;
    void tree_set_cell_size(NodeId tree, std::uint64_t row_key, double width, double height) override;
    double tree_cell_height(NodeId tree, std::uint64_t row_key) override;
    void tree_release_cell(NodeId tree, std::uint64_t row_key) override;
    void tree_reload(NodeId tree) override;
    void tree_set_expanded(NodeId tree, std::uint64_t row_key, bool expanded) override;
    void tree_select_rows(NodeId tree, std::vector<std::uint64_t> row_keys) override;
    void tree_reveal_row(NodeId tree, std::uint64_t row_key) override;
    std::shared_ptr<const TreeSpec> tree_spec_of(NodeId tree) override;

    // The records, for the list and outline services and tests.
    std::unordered_map<NodeId, ListNodeState>& list_states() { return state_.lists; }
    std::unordered_map<NodeId, TreeNodeState>& tree_states() { return state_.trees; }

private:
    void forget_node(NodeId node, std::vector<NodeId>& more) override;
    void forget_measurements() override;
    std::optional<NodeId> owner_of_cell(NodeId cell) const override;
    void place_owned_nodes() override;
    void width_changed(NodeId node) override;

    NodeTable& table_;
    [[maybe_unused]] TkCollections& collections_;
    CollectionState state_;
};

}  // namespace vuro
