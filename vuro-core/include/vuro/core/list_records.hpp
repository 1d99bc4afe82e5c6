// The tree host's records of virtualised lists and tree views: the description each
// was set up with, and one cell entry per row that currently has a cell node.
// Cell nodes have no parent; the native list or tree owns their native views
// and the host disposes them with their list or tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/base/type_key.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/reactive/keys.hpp"

namespace vuro {

// Tag 0: every row has the fixed height; any other tag: rows are measured.
struct RowHeight {
    std::uint64_t tag = 1;
    double height = 0;
};

struct ListSpec {
    RowHeight row_height;
    SharedFn<std::size_t()> row_count;
    std::optional<AnyBox> row_map_source;  // present: the list maps data rows to display rows
    AnyBox service_fields;                 // passed on to the list service untouched
};

// The list service's data-row to display-row map of one list.
struct ListRowMap {
    bool reload_pending = false;
};

struct ListCellEntry {
    std::optional<double> width_override;
    std::optional<double> measured_width;
    std::optional<double> measured_height;
    NodeId cell;
    OwnerKey owner;
    std::shared_ptr<void> content;  // the list service's per-cell record
    bool in_use = false;
    bool is_header = false;
    bool keep_hidden = false;
};

struct ListNodeState {
    std::shared_ptr<const ListSpec> spec;
    std::map<std::uint64_t, ListCellEntry> cells;  // by row key
    std::shared_ptr<ListRowMap> row_map;
};

struct ListCellBinding {
    OwnerKey owner;
    std::shared_ptr<void> content;
};

struct CellAcquisition {
    struct Reused { std::shared_ptr<void> content; NodeId cell; };
    struct Created { NodeId cell; };
    std::variant<Reused, Created> value;
};

// A row change of the list service, forwarded unread.
struct ListRowChange {
    std::uint8_t kind = 0;
    std::uint64_t position = 0;
    std::uint64_t count = 0;
};

// Sent to a native list as a props update of kind "vuro.list".
struct ListCommand {
    struct Reload {};
    struct Changes { std::vector<ListRowChange> changes; };
    struct RowHeight { std::uint64_t row_key = 0; double height = 0; };
    struct InitialScroll {};
    struct RevealRow { std::uint64_t position = 0; };
    struct Select { std::vector<std::uint64_t> positions; };
    struct SetEditing { bool editing = false; };
    std::variant<Reload, Changes, RowHeight, InitialScroll, RevealRow, Select, SetEditing> value;
};

struct TreeSpec {
    RowHeight row_height;
    AnyBox service_fields;  // passed on to the backend set-up untouched
};

struct TreeCellEntry {
    std::optional<double> width_override;
    std::optional<double> fixed_height;
    std::optional<double> measured_width;
    std::optional<double> measured_height;
    NodeId cell;
    OwnerKey owner;
    std::shared_ptr<void> content;
};

struct TreeNodeState {
    std::shared_ptr<const TreeSpec> spec;
    std::map<std::uint64_t, TreeCellEntry> rows;  // by row key
};

// Sent to a native tree view as a props update of kind "vuro.tree".
struct TreeCommand {
    struct Reload {};
    struct SetExpanded { std::uint64_t row_key = 0; bool expanded = false; };
    struct Select { std::vector<std::uint64_t> row_keys; };
    struct Reveal { std::uint64_t row_key = 0; };
    std::variant<Reload, SetExpanded, Select, Reveal> value;
};

}  // namespace vuro
