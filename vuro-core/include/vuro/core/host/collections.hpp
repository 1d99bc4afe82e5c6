// Tree host facet: list and tree-view nodes, whose cells are nodes without a
// parent that the native list or tree view owns.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vuro/core/list_records.hpp"
#include "vuro/core/native_handle.hpp"
#include "vuro/core/node_id.hpp"

namespace vuro {

// Gives callers one abstract interface to native list and tree-view nodes: a spec is set up on a
// node, then cells are acquired, registered, laid out, measured and released as rows need them.
// Cell calls name a cell by its view node and row key; the cell's own NodeId is passed in only at
// registration. The class holds no data, so specs and cell records live in the implementing host.
class TreeCollections {
public:
    virtual void list_setup(NodeId list, ListSpec spec) = 0;
    virtual CellAcquisition list_acquire_cell(NodeId list, std::uint64_t row_key, VuroXamlHandle cell_handle,
                                              std::uint8_t is_header) = 0;
    virtual void list_register_cell(NodeId list, std::uint64_t row_key, NodeId cell, ListCellBinding binding,
                                    std::uint8_t is_header) = 0;
    virtual void list_layout_cell(NodeId list, std::uint64_t row_key) = 0;
    virtual void list_set_cell_width(NodeId list, std::uint64_t row_key, double width) = 0;
    virtual double list_cell_height(NodeId list, std::uint64_t row_key) = 0;
    virtual std::vector<std::uint64_t> list_cell_keys(NodeId list) = 0;
    virtual void list_release_cell(NodeId list, std::uint64_t row_key) = 0;
    virtual void list_remove_cell(NodeId list, std::uint64_t row_key) = 0;
    virtual void list_hide_cell(NodeId list, std::uint64_t row_key) = 0;
    virtual void list_reload(NodeId list) = 0;
    virtual void list_apply_changes(NodeId list, std::vector<ListRowChange> changes) = 0;
    // Pure like the rest, so a concrete host must define these three as well before it can be
    // instantiated.
    virtual void reserved_list_noop_1() = 0;
    virtual void reserved_list_noop_2() = 0;
    virtual std::uint64_t reserved_list_query() = 0;
    virtual void list_initial_scroll(NodeId list) = 0;
    // Takes a position, not a row key: a row with key 900 is named by its place in the list here,
    // but by 900 in list_layout_cell.
    virtual void list_scroll_to_row(NodeId list, std::uint64_t position) = 0;
    virtual void list_select_rows(NodeId list, std::vector<std::uint64_t> positions) = 0;
    virtual void list_set_editing(NodeId list, bool editing) = 0;
    // The returned pointer shares ownership, so the spec stays alive while the caller holds it;
    // test for null before reading.
    virtual std::shared_ptr<const ListSpec> list_spec_of(NodeId list) = 0;  // null: none

    virtual void tree_setup(NodeId tree, TreeSpec spec) = 0;
    virtual CellAcquisition tree_acquire_cell(NodeId tree, std::uint64_t row_key, VuroXamlHandle cell_handle) = 0;
    virtual void tree_register_cell(NodeId tree, std::uint64_t row_key, NodeId cell, ListCellBinding binding) = 0;
    virtual void tree_layout_cell(NodeId tree, std::uint64_t row_key) = 0;
    virtual void tree_set_cell_width(NodeId tree, std::uint64_t row_key, double width) = 0;
    virtual void tree_set_cell_size(NodeId tree, std::uint64_t row_key, double width, double height) = 0;
    virtual double tree_cell_height(NodeId tree, std::uint64_t row_key) = 0;
    virtual void tree_release_cell(NodeId tree, std::uint64_t row_key) = 0;
    virtual void tree_reload(NodeId tree) = 0;
    virtual void tree_set_expanded(NodeId tree, std::uint64_t row_key, bool expanded) = 0;
    // Takes row keys, whereas list_select_rows takes positions, so the two argument vectors are
    // not interchangeable although their types match.
    virtual void tree_select_rows(NodeId tree, std::vector<std::uint64_t> row_keys) = 0;
    virtual void tree_reveal_row(NodeId tree, std::uint64_t row_key) = 0;
    virtual std::shared_ptr<const TreeSpec> tree_spec_of(NodeId tree) = 0;  // null: none

protected:
    // Protected and non-virtual: deleting through a TreeCollections pointer does not compile, so
    // this facet can be borrowed but not used to destroy the host.
    ~TreeCollections() = default;
};

}  // namespace vuro
