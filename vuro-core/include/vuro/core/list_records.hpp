// The tree host's records of virtualised lists and tree views: the description each
// was set up with, and one cell entry per row that currently has a cell node.
// Cell nodes have no parent; the native list or tree owns their native views
// and the host disposes them with their list or tree.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/reactive/keys.hpp"
#include "vuro/spec/color.hpp"

namespace vuro {

// Tag 0: every row has the fixed height; any other tag: rows are measured.
struct RowHeight {
    std::uint64_t tag = 1;
    double height = 0;
};

// The content a list or outline service built into a cell node: the node and
// the callback that later points the same cell at another row.
struct BuiltCell {
    NodeId cell;
    SharedFn<void(std::uint64_t)> rebind;
};
using CellBuilder = SharedFn<BuiltCell(std::uint64_t, NodeId)>;

// One action a row offers when swiped; the list model reads only the label.
struct ListSwipeAction {
    std::optional<Color> tint;
    std::string label;
    std::uint8_t style = 0;
    std::uint8_t icon = 255;  // 255: no icon
};

// Guard: the row the moved row may take, negative to refuse.
struct ListReorder {
    SharedFn<std::int64_t(std::size_t, std::size_t)> guard;
    SharedFn<void(std::size_t, std::size_t)> move;
};
struct ListDelete {
    SharedFn<bool(std::size_t)> guard;
    SharedFn<void(std::size_t)> remove;
};
// Edges: 0 leading, 1 trailing.
struct ListSwipe {
    SharedFn<std::vector<ListSwipeAction>(std::size_t, std::uint8_t)> offers;
    SharedFn<void(std::size_t, std::uint8_t, std::size_t)> perform;
};
// A header cell is built for the first row of its section.
struct ListSections {
    SharedFn<std::uint64_t(std::size_t)> section_key;
    CellBuilder header_cell;
};

// What the native list of a "vuro.list" node is created with.
struct ListProps {
    RowHeight row_height;
    std::string delete_title;
    bool activatable = false;
    bool selectable = false;
    std::uint8_t list_option_a = 0;
    bool reorderable = false;
    bool deletable = false;
    bool has_row_actions = false;
    bool editing = false;
    bool sectioned = false;
    std::uint8_t list_option_b = 0;
    std::uint8_t list_option_c = 2;
    friend bool operator==(const ListProps&, const ListProps&) = default;
};

// A list piece's description of one list. The optional pairs are present or
// absent as a whole; a list with sections is laid out with headers.
struct ListSpec {
    RowHeight row_height;
    SharedFn<std::size_t()> row_count;
    SharedFn<std::uint64_t(std::size_t)> row_key;
    CellBuilder row_cell;
    std::optional<ListReorder> reorder;
    std::optional<ListDelete> remove;
    std::optional<ListSwipe> swipe;
    std::optional<ListSections> sections;
    bool track_first_visible = false;
};

// The display layout of a list with sections (list_sections.hpp): data rows
// to the positions the native list shows, headers between them.
class ListRowMap;

struct ListCellEntry {
    std::optional<double> width_override;
    std::optional<double> measured_width;
    std::optional<double> measured_height;
    NodeId cell;
    OwnerKey owner;
    std::shared_ptr<const BuiltCell> content;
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
    std::shared_ptr<const BuiltCell> content;
};

struct CellAcquisition {
    struct Reused {
        std::shared_ptr<const BuiltCell> content;
        NodeId cell;
    };
    struct Created {
        NodeId cell;
    };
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
    struct Changes {
        std::vector<ListRowChange> changes;
    };
    struct RowHeight {
        std::uint64_t row_key = 0;
        double height = 0;
    };
    struct InitialScroll {};
    struct RevealRow {
        std::uint64_t position = 0;
    };
    struct Select {
        std::vector<std::uint64_t> positions;
    };
    struct SetEditing {
        bool editing = false;
    };
    std::variant<Reload, Changes, RowHeight, InitialScroll, RevealRow, Select, SetEditing> value;
};

// A move of an outline row: under a new parent when one is given, at an
// optional index among its children.
struct OutlineMoveRequest {
    std::uint64_t row = 0;
    bool has_parent = false;
    std::uint64_t parent = 0;
    std::optional<std::uint64_t> position;
};

// A tree piece's description of one outline. Rows are the handles the piece
// hands out; a query without a parent concerns the top level. The guard
// answers true to deny a move; guard and move are set together or not at all.
struct TreeSpec {
    RowHeight row_height;
    SharedFn<std::uint64_t(bool, std::uint64_t)> child_count;
    SharedFn<std::uint64_t(bool, std::uint64_t, std::uint64_t)> child_at;
    std::array<SharedFn<std::uint8_t(std::uint64_t)>, 3> attributes;
    CellBuilder cell_builder;
    SharedFn<std::string(std::uint64_t)> row_title;
    SharedFn<std::optional<std::uint64_t>(std::string_view)> resolve_key;
    SharedFn<std::uint8_t(std::uint64_t)> row_extra;  // optional, forwarded unread
    SharedFn<bool(const OutlineMoveRequest&)> move_guard;
    SharedFn<void(const OutlineMoveRequest&)> move;
};

struct TreeCellEntry {
    std::optional<double> width_override;
    std::optional<double> fixed_height;
    std::optional<double> measured_width;
    std::optional<double> measured_height;
    NodeId cell;
    OwnerKey owner;
    std::shared_ptr<const BuiltCell> content;
};

struct TreeNodeState {
    std::shared_ptr<const TreeSpec> spec;
    std::map<std::uint64_t, TreeCellEntry> rows;  // by row key
};

// Sent to a native tree view as a props update of kind "vuro.tree".
struct TreeCommand {
    struct Reload {};
    struct SetExpanded {
        std::uint64_t row_key = 0;
        bool expanded = false;
    };
    struct Select {
        std::vector<std::uint64_t> row_keys;
    };
    struct Reveal {
        std::uint64_t row_key = 0;
    };
    std::variant<Reload, SetExpanded, Select, Reveal> value;
};

}  // namespace vuro
