// The native tree host's list and tree-view facet. Its state: the per-list
// and per-tree records (description, row map, cells). Cell nodes are recycled per
// row key: releasing and re-acquiring a row only flips flags and moves
// element ids; a cell subtree is measured again only when its width changed,
// and a list hears of a row's new height only when it moved by more than a
// quarter pixel. Commands reach only live native lists and trees.
#pragma once

#include <unordered_map>

#include "vuro/core/backend/collections.hpp"
#include "vuro/core/host/collections.hpp"
#include "vuro/core/native/layout.hpp"
#include "vuro/core/native/node_table.hpp"

namespace vuro {

struct CollectionState {
    std::unordered_map<NodeId, ListNodeState> lists;
    std::unordered_map<NodeId, TreeNodeState> trees;
};

class NativeCollections : public virtual TreeCollections, private NodeRecordKeeper {
public:
    NativeCollections(NodeTable& table, NativeLayout& layout, TkCollections& collections, TkElements& elements);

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

    // Cell nodes: parentless native "vuro.list_cell" nodes under a new child owner.
    NodeId create_cell(VuroXamlHandle handle, SharedLayout layout);
    void remove_cell(NodeId cell, OwnerKey owner);
    void lay_out_list_cell(NodeId list, std::uint64_t row, double width);
    void lay_out_tree_cell(NodeId tree, std::uint64_t row, double width);
    // The node's own frame width when placed, else the main root's width.
    double default_cell_width(NodeId node) const;
    const TreeNode* native_node(NodeId node) const;
    void send(NodeId node, std::string_view kind, AnyBox command);

    NodeTable& table_;
    NativeLayout& layout_;
    TkCollections& collections_;
    TkElements& elements_;
    CollectionState state_;
};

}  // namespace vuro
