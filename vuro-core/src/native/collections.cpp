/*
 * Manages the cells of native list and tree views. For each list or tree node it holds the spec
 * and a map from row key to the cell node, its content and its last measured size. A cell is
 * acquired, registered if it was newly created, and then laid out; layout ignores rows that have
 * no entry. Cells have no parent node, so measuring, placing and disposing of them is done from
 * here. Commands such as reload or select go to the native view, and are dropped when the node is
 * dead or not native. Lists with sections translate row numbers through a row map first.
 */
#include "vuro/core/native/collections.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "vuro/base/panic.hpp"
#include "vuro/core/container_layouts.hpp"
#include "vuro/core/list_sections.hpp"
#include "vuro/core/lists.hpp"
#include "vuro/core/outline.hpp"

#include "vuro/reactive/owner.hpp"

namespace vuro {

NativeCollections::NativeCollections(NodeTable& table, NativeLayout& layout, TkCollections& collections,
                                     TkElements& elements)
    : table_(table), layout_(layout), collections_(collections), elements_(elements) {
    table_.add_keeper(*this);
}

// Drops the state of a list or tree that goes away. Its cells aren't children of the node, so they
// are handed back in more for the caller to deal with. The state leaves the map before the owners
// are disposed, so code that runs during disposal no longer finds it.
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

// An empty width differs from whatever width comes next, so the next layout of each cell drops its
// cached measurements. The measured height stays, which lets list layout still notice and report a
// change.
void NativeCollections::forget_measurements() {
    for (auto& [list, state] : state_.lists)
        for (auto& [row, entry] : state.cells) entry.measured_width.reset();
    for (auto& [tree, state] : state_.trees)
        for (auto& [row, entry] : state.rows) entry.measured_width.reset();
}

// The list, else the tree view, whose state has an entry for the cell.
std::optional<NodeId> NativeCollections::owner_of_cell(NodeId cell) const {
    // There is no index from cell to row, so this scans entries until one matches.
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
    // Rows are collected first and laid out afterwards, because layout can change the maps being
    // walked here. Released list cells are left out through in_use; tree rows have no such test.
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
    // The keys are copied for the same reason: laying out a row may change the map. Rows with a
    // width override keep it, since list_layout_cell prefers it to the list's width.
    std::vector<std::uint64_t> rows;
    for (const auto& [row, entry] : state->second.cells)
        if (entry.in_use) rows.push_back(row);
    for (std::uint64_t row : rows) list_layout_cell(node, row);
}

namespace {

// A list row whose height moves by this much or less is not reported to the native view: 40 to
// 40.2 is silent, 40 to 40.5 sends a command.
constexpr double kRowHeightTolerance = 0.25;

}  // namespace

// Gives null for a node that is dead or has no native view, which is how callers skip native calls
// for it.
const TreeNode* NativeCollections::native_node(NodeId node) const {
    const TreeNode* record = table_.live(node);
    return record != nullptr && record->native ? record : nullptr;
}

void NativeCollections::send(NodeId node, std::string_view kind, AnyBox command) {
    if (const TreeNode* record = native_node(node))
        elements_.tk_update_props(record->native_handle, kind, std::move(command), std::nullopt);
}

// Wraps a native cell view that already exists, given by its handle, in a new node. The node is a
// layout boundary and serves both lists and trees, despite its kind string. No row map knows it
// until it is registered.
NodeId NativeCollections::create_cell(VuroXamlHandle handle, SharedLayout layout) {
    TreeNode record;
    record.kind = "vuro.list_cell";
    record.native = true;
    record.native_handle = handle;
    record.owner = reactive_owner_new();
    record.layout = std::move(layout);
    record.layout_boundary = true;
    return table_.insert(std::move(record));
}

void NativeCollections::remove_cell(NodeId cell, OwnerKey owner) {
    // The owner goes first, so reactive work belonging to the row ends while its nodes still
    // exist.
    reactive_owner_dispose(owner);
    table_.dispose_subtree(cell);
    table_.layout_dirty = true;
}

// Before the node has a frame of its own, the width of the first root stands in for it. Having no
// root at all is a panic.
double NativeCollections::default_cell_width(NodeId node) const {
    const TreeNode* record = table_.live(node);
    if (record != nullptr && record->frame) return record->frame->width;
    if (table_.roots.empty()) panic("index out of bounds: the tree has no root");
    return table_.roots.front().width;
}

void NativeCollections::list_setup(NodeId list, ListSpec spec) {
    auto shared = std::make_shared<const ListSpec>(std::move(spec));
    // A row map exists just for lists with sections. The state and the callbacks share the same
    // object, so marking it dirty in list_reload also reaches the callbacks.
    std::shared_ptr<ListRowMap> row_map = shared->sections ? app_list_layout_new(list, shared) : nullptr;
    // A replaced state gives up its cells' content; their owners and nodes stay.
    state_.lists[list] = ListNodeState{shared, {}, row_map};
    // The state is already in place when the native view gets the callbacks, since acquiring and
    // registering cells look it up.
    ListCallbacks callbacks = app_list_build_callbacks(list, shared, std::move(row_map));
    if (const TreeNode* record = native_node(list))
        collections_.tk_list_setup(record->native_handle, AnyBox(std::move(callbacks)));
}

// Returns the row's existing cell, or a new one that the caller must pass to list_register_cell. A
// new cell is not recorded here.
CellAcquisition NativeCollections::list_acquire_cell(NodeId list, std::uint64_t row_key, VuroXamlHandle cell_handle,
                                                     std::uint8_t is_header) {
    const bool header = is_header != 0;
    const auto state = state_.lists.find(list);
    if (state != state_.lists.end()) {
        auto& cells = state->second.cells;
        // Header and row cells differ in the minimum height fixed at creation, so a cell can't
        // switch roles. If a key changes from row to header or back, its old cell is thrown away
        // and a new one is made below.
        if (const auto entry = cells.find(row_key); entry != cells.end() && entry->second.is_header != header) {
            const ListCellEntry gone = std::move(entry->second);
            cells.erase(entry);
            // The list keeps the cell's view for what comes in: the old
            // content's views come out of it, or they stay drawn under the
            // new, as a search's row under the date heading that replaced it.
            if (const TreeNode* record = table_.live(gone.cell)) {
                // The child list is copied because detaching views may change the node while the
                // loop runs.
                const std::vector<NodeId> content = record->children;
                for (NodeId child : content) table_.detach_native_views(child, gone.cell);
            }
            remove_cell(gone.cell, gone.owner);
        }
        if (const auto entry = cells.find(row_key); entry != cells.end()) {
            entry->second.in_use = true;
            // A cell marked by list_hide_cell is reused like the others, but its element ids stay
            // stashed.
            if (!entry->second.keep_hidden) table_.restore_subtree_ids(entry->second.cell);
            return {CellAcquisition::Reused{entry->second.content, entry->second.cell}};
        }
    }
    // In a native list a cell gets insets of 12 in the second and fourth fields, and a data row is
    // at least 40 high. Headers get the insets without the minimum. In a list that isn't native
    // both are zero.
    const bool inset = native_node(list) != nullptr;
    const Insets insets = inset ? Insets{0, 12, 0, 12} : Insets{};
    const double min_height = inset && !header ? 40 : 0;
    return {CellAcquisition::Created{create_cell(cell_handle, std::make_shared<InsetLayout>(insets, min_height))}};
}

void NativeCollections::list_register_cell(NodeId list, std::uint64_t row_key, NodeId cell, ListCellBinding binding,
                                           std::uint8_t is_header) {
    const auto state = state_.lists.find(list);
    if (state == state_.lists.end()) return;
    ListCellEntry entry;
    entry.cell = cell;
    entry.owner = binding.owner;
    entry.content = std::move(binding.content);
    entry.in_use = true;
    entry.is_header = is_header != 0;
    // An entry already under this key is replaced whole, so the width override, measured sizes and
    // hidden flag of the old one don't carry over.
    state->second.cells[row_key] = std::move(entry);
}

void NativeCollections::list_layout_cell(NodeId list, std::uint64_t row_key) {
    std::optional<double> width;
    if (const auto state = state_.lists.find(list); state != state_.lists.end())
        if (const auto entry = state->second.cells.find(row_key); entry != state->second.cells.end())
            width = entry->second.width_override;
    lay_out_list_cell(list, row_key, width ? *width : default_cell_width(list));
}

void NativeCollections::list_set_cell_width(NodeId list, std::uint64_t row_key, double width) {
    // The width is remembered so that later passes through list_layout_cell use it instead of the
    // list's own width. For a row without an entry nothing is stored and the layout call returns
    // early.
    if (const auto state = state_.lists.find(list); state != state_.lists.end())
        if (const auto entry = state->second.cells.find(row_key); entry != state->second.cells.end())
            entry->second.width_override = width;
    lay_out_list_cell(list, row_key, width);
}

// Measures and places one cell at the given width. Unknown and released rows are skipped, so a
// late request for a recycled row does nothing.
void NativeCollections::lay_out_list_cell(NodeId list, std::uint64_t row_key, double width) {
    const auto state = state_.lists.find(list);
    if (state == state_.lists.end()) return;
    const auto found = state->second.cells.find(row_key);
    if (found == state->second.cells.end() || !found->second.in_use) return;
    const NodeId cell = found->second.cell;
    const bool header = found->second.is_header;
    const RowHeight row_height = state->second.spec->row_height;
    // Cached measurements hold for one width. They are dropped when the width changes, or when
    // forget_measurements has cleared it, and kept otherwise.
    if (found->second.measured_width != width) {
        table_.invalidate_subtree_measure(cell);
        found->second.measured_width = width;
    }
    // Tag 0 means the spec's height is used as it stands. Headers are measured even then, because
    // that height is meant for data rows.
    const bool measured = header || row_height.tag != 0;
    const double height = measured ? layout_.measure_node(cell, {width, std::nullopt}).height : row_height.height;
    // Measuring ran layouts; look the entry up again.
    ListCellEntry& entry = state_.lists.at(list).cells.at(row_key);
    const std::optional<double> previous = std::exchange(entry.measured_height, height);
    // A first layout has no previous height and sends nothing. The same goes for a cell coming
    // back after release, because list_release_cell clears the height.
    if (previous && std::abs(*previous - height) > kRowHeightTolerance)
        send(list, "vuro.list", AnyBox(ListCommand{ListCommand::RowHeight{row_key, height}}));
    if (table_.live(cell) == nullptr) panic("internal error: a list cell vanished while its entry exists");
    // The frame starts at 0, 0 because the cell is placed in its own coordinates and not at the
    // row's position within the list.
    layout_.place_node(cell, {0, 0, width, height}, 0, 0, false);
    // Placing may have changed the node table, so the record is looked up again.
    if (TreeNode* record = table_.live(cell)) record->needs_measure = false;
}

// Gives 0 for a row that is unknown, released or not laid out yet, so 0 doesn't prove that the row
// is empty.
double NativeCollections::list_cell_height(NodeId list, std::uint64_t row_key) {
    const auto state = state_.lists.find(list);
    if (state == state_.lists.end()) return 0;
    const auto entry = state->second.cells.find(row_key);
    if (entry == state->second.cells.end() || !entry->second.in_use) return 0;
    return entry->second.measured_height.value_or(0);
}

std::vector<std::uint64_t> NativeCollections::list_cell_keys(NodeId list) {
    std::vector<std::uint64_t> keys;
    if (const auto state = state_.lists.find(list); state != state_.lists.end())
        for (const auto& [row, entry] : state->second.cells)
            if (entry.in_use) keys.push_back(row);
    return keys;
}

void NativeCollections::list_release_cell(NodeId list, std::uint64_t row_key) {
    const auto state = state_.lists.find(list);
    if (state == state_.lists.end()) return;
    const auto entry = state->second.cells.find(row_key);
    if (entry == state->second.cells.end()) return;
    // The entry, node and content stay, so list_acquire_cell can reuse them for the same key.
    // Until then layout and key queries skip the row, and its element ids are stashed.
    entry->second.in_use = false;
    entry->second.measured_height.reset();
    table_.stash_subtree_ids(entry->second.cell);
}

void NativeCollections::list_remove_cell(NodeId list, std::uint64_t row_key) {
    const auto state = state_.lists.find(list);
    if (state == state_.lists.end()) return;
    // The entry leaves the map before the cell is disposed, so code running during disposal can't
    // reach a half-removed row.
    auto extracted = state->second.cells.extract(row_key);
    if (extracted) remove_cell(extracted.mapped().cell, extracted.mapped().owner);
}

// Stashes the ids and marks the entry so that reuse doesn't bring them back. The cell stays in use
// and is still laid out, unlike a released one.
void NativeCollections::list_hide_cell(NodeId list, std::uint64_t row_key) {
    const auto state = state_.lists.find(list);
    if (state == state_.lists.end()) return;
    const auto entry = state->second.cells.find(row_key);
    if (entry == state->second.cells.end()) return;
    entry->second.keep_hidden = true;
    table_.stash_subtree_ids(entry->second.cell);
}

void NativeCollections::list_reload(NodeId list) {
    // The map is marked dirty before the command goes out, so that row queries made during the
    // reload don't rely on old positions.
    if (const auto state = state_.lists.find(list); state != state_.lists.end() && state->second.row_map)
        state->second.row_map->mark_dirty();
    send(list, "vuro.list", AnyBox(ListCommand{ListCommand::Reload{}}));
}

void NativeCollections::list_apply_changes(NodeId list, std::vector<ListRowChange> changes) {
    // In a list with sections, row numbers differ from positions in the native view, so the
    // changes can't be passed on as they are. The whole list is reloaded instead.
    if (const auto state = state_.lists.find(list); state != state_.lists.end() && state->second.row_map) {
        list_reload(list);
        return;
    }
    send(list, "vuro.list", AnyBox(ListCommand{ListCommand::Changes{std::move(changes)}}));
}

void NativeCollections::reserved_list_noop_1() {}
void NativeCollections::reserved_list_noop_2() {}
std::uint64_t NativeCollections::reserved_list_query() { return 0; }

void NativeCollections::list_initial_scroll(NodeId list) {
    const auto state = state_.lists.find(list);
    // An empty list has no row to scroll to, so no command is sent.
    if (state == state_.lists.end() || state->second.spec->row_count() == 0) return;
    send(list, "vuro.list", AnyBox(ListCommand{ListCommand::InitialScroll{}}));
}

void NativeCollections::list_scroll_to_row(NodeId list, std::uint64_t position) {
    const auto state = state_.lists.find(list);
    if (state == state_.lists.end()) return;
    const std::size_t rows = state->second.spec->row_count();
    if (rows == 0) return;
    // Positions past the end go to the last row: 50 in a list of 10 rows becomes 9. The check
    // above matters here, because rows - 1 would wrap around for an empty list.
    std::uint64_t target = std::min<std::uint64_t>(position, rows - 1);
    // With sections the row is turned into its position in the native view. If the map has none
    // for it, the row number is used unchanged.
    if (const std::shared_ptr<ListRowMap> map = state->second.row_map)
        target = map->row_position(target).value_or(target);
    send(list, "vuro.list", AnyBox(ListCommand{ListCommand::RevealRow{target}}));
}

// With sections, rows that the map can't place are left out of the selection, where
// list_scroll_to_row falls back to the plain number. The command is sent even if no row remains,
// and then carries an empty selection.
void NativeCollections::list_select_rows(NodeId list, std::vector<std::uint64_t> positions) {
    if (const auto state = state_.lists.find(list); state != state_.lists.end() && state->second.row_map) {
        std::vector<std::uint64_t> mapped;
        for (std::uint64_t row : positions)
            if (const std::optional<std::size_t> position = state->second.row_map->row_position(row))
                mapped.push_back(*position);
        positions = std::move(mapped);
    }
    send(list, "vuro.list", AnyBox(ListCommand{ListCommand::Select{std::move(positions)}}));
}

void NativeCollections::list_set_editing(NodeId list, bool editing) {
    send(list, "vuro.list", AnyBox(ListCommand{ListCommand::SetEditing{editing}}));
}

// Null means the node was not set up as a list. The spec is shared, so the result stays usable
// after a later setup replaces it.
std::shared_ptr<const ListSpec> NativeCollections::list_spec_of(NodeId list) {
    const auto state = state_.lists.find(list);
    return state != state_.lists.end() ? state->second.spec : nullptr;
}

void NativeCollections::tree_setup(NodeId tree, TreeSpec spec) {
    auto shared = std::make_shared<const TreeSpec>(std::move(spec));
    // Setting up again starts with no row entries, so cells acquired from then on are created
    // afresh.
    state_.trees[tree] = TreeNodeState{shared, {}};
    // A list showing a tree's rows keeps the outline for queries and moves;
    // only a native tree view is handed the callbacks.
    const TreeNode* record = native_node(tree);
    if (record == nullptr || record->kind != "vuro.tree") return;
    collections_.tk_tree_setup(record->native_handle, AnyBox(tree_outline_callbacks(shared, tree)));
}

// An existing entry is reused whatever state it is in, since trees don't tell headers from rows. A
// new cell has no insets and no minimum height, and must be registered by the caller.
CellAcquisition NativeCollections::tree_acquire_cell(NodeId tree, std::uint64_t row_key, VuroXamlHandle cell_handle) {
    if (const auto state = state_.trees.find(tree); state != state_.trees.end()) {
        if (const auto entry = state->second.rows.find(row_key); entry != state->second.rows.end()) {
            table_.restore_subtree_ids(entry->second.cell);
            return {CellAcquisition::Reused{entry->second.content, entry->second.cell}};
        }
    }
    return {CellAcquisition::Created{create_cell(cell_handle, std::make_shared<InsetLayout>(Insets{}, 0.0))}};
}

void NativeCollections::tree_register_cell(NodeId tree, std::uint64_t row_key, NodeId cell, ListCellBinding binding) {
    const auto state = state_.trees.find(tree);
    // Without tree state nothing is recorded, and later layout calls for the row do nothing.
    if (state == state_.trees.end()) return;
    TreeCellEntry entry;
    entry.cell = cell;
    entry.owner = binding.owner;
    entry.content = std::move(binding.content);
    state->second.rows[row_key] = std::move(entry);
}

void NativeCollections::tree_layout_cell(NodeId tree, std::uint64_t row_key) {
    std::optional<double> width;
    if (const auto state = state_.trees.find(tree); state != state_.trees.end())
        if (const auto entry = state->second.rows.find(row_key); entry != state->second.rows.end())
            width = entry->second.width_override;
    lay_out_tree_cell(tree, row_key, width ? *width : default_cell_width(tree));
}

// Keeps the width for later passes, as the list version does. A fixed height set through
// tree_set_cell_size stays in force.
void NativeCollections::tree_set_cell_width(NodeId tree, std::uint64_t row_key, double width) {
    if (const auto state = state_.trees.find(tree); state != state_.trees.end())
        if (const auto entry = state->second.rows.find(row_key); entry != state->second.rows.end())
            entry->second.width_override = width;
    lay_out_tree_cell(tree, row_key, width);
}

void NativeCollections::tree_set_cell_size(NodeId tree, std::uint64_t row_key, double width, double height) {
    if (const auto state = state_.trees.find(tree); state != state_.trees.end()) {
        if (const auto entry = state->second.rows.find(row_key); entry != state->second.rows.end()) {
            // Measurements cached for the old height are dropped. The width needs no such step,
            // because lay_out_tree_cell compares it with the last one itself.
            if (entry->second.fixed_height != height) {
                entry->second.fixed_height = height;
                table_.invalidate_subtree_measure(entry->second.cell);
            }
            entry->second.width_override = width;
        }
    }
    lay_out_tree_cell(tree, row_key, width);
}

void NativeCollections::lay_out_tree_cell(NodeId tree, std::uint64_t row_key, double width) {
    const auto state = state_.trees.find(tree);
    if (state == state_.trees.end()) return;
    const auto found = state->second.rows.find(row_key);
    if (found == state->second.rows.end()) return;
    const NodeId cell = found->second.cell;
    const RowHeight row_height = state->second.spec->row_height;
    const std::optional<double> fixed = found->second.fixed_height;
    if (found->second.measured_width != width) {
        table_.invalidate_subtree_measure(cell);
        found->second.measured_width = width;
    }
    // A fixed height wins, then a measured one if the tag isn't 0, then the spec's. With a spec
    // height of 24 and tag 0 a row is 24 high, and a fixed height of 30 makes it 30. A fixed
    // height also skips measuring.
    double height = row_height.height;
    if (fixed)
        height = *fixed;
    else if (row_height.tag != 0)
        height = layout_.measure_node(cell, {width, std::nullopt}).height;
    // Measuring can change the maps, so the entry is looked up again instead of using the iterator
    // from above. Unlike for lists, a changed height isn't sent to the native view;
    // tree_cell_height returns it on request.
    state_.trees.at(tree).rows.at(row_key).measured_height = height;
    if (table_.live(cell) == nullptr) panic("internal error: a tree cell vanished while its entry exists");
    layout_.place_node(cell, {0, 0, width, height}, 0, 0, false);
    if (TreeNode* record = table_.live(cell)) record->needs_measure = false;
}

double NativeCollections::tree_cell_height(NodeId tree, std::uint64_t row_key) {
    const auto state = state_.trees.find(tree);
    if (state == state_.trees.end()) return 0;
    const auto entry = state->second.rows.find(row_key);
    return entry != state->second.rows.end() ? entry->second.measured_height.value_or(0) : 0;
}

// Stashes the ids and keeps the entry for reuse. The row isn't marked as released, so it still
// takes part in layout and keeps its measured height.
void NativeCollections::tree_release_cell(NodeId tree, std::uint64_t row_key) {
    const auto state = state_.trees.find(tree);
    if (state == state_.trees.end()) return;
    if (const auto entry = state->second.rows.find(row_key); entry != state->second.rows.end())
        table_.stash_subtree_ids(entry->second.cell);
}

void NativeCollections::tree_reload(NodeId tree) {
    send(tree, "vuro.tree", AnyBox(TreeCommand{TreeCommand::Reload{}}));
}

void NativeCollections::tree_set_expanded(NodeId tree, std::uint64_t row_key, bool expanded) {
    send(tree, "vuro.tree", AnyBox(TreeCommand{TreeCommand::SetExpanded{row_key, expanded}}));
}

// Tree rows are addressed by key and not by position, so the keys go out as given, with no mapping
// or range check.
void NativeCollections::tree_select_rows(NodeId tree, std::vector<std::uint64_t> row_keys) {
    send(tree, "vuro.tree", AnyBox(TreeCommand{TreeCommand::Select{std::move(row_keys)}}));
}

void NativeCollections::tree_reveal_row(NodeId tree, std::uint64_t row_key) {
    send(tree, "vuro.tree", AnyBox(TreeCommand{TreeCommand::Reveal{row_key}}));
}

// Also answers for a list that shows a tree's rows, because tree_setup stores the spec before it
// checks for a native tree view.
std::shared_ptr<const TreeSpec> NativeCollections::tree_spec_of(NodeId tree) {
    const auto state = state_.trees.find(tree);
    return state != state_.trees.end() ? state->second.spec : nullptr;
}

}  // namespace vuro
