/*
 * Connects the native list control to a program's list callbacks. Changes and native notices ask
 * for a refresh, which is posted and merged with one already waiting; the refresh hands over row
 * counts, lays the control out, binds the cells it has realised, fills the pinned header and
 * pushes the selection. Cell records from the previous pass decide which cells need binding or
 * layout again. Posted work carries the list handle with its node and does nothing once the
 * binding no longer has that node. Native callbacks run inside an event guard and look the source
 * up each time.
 */
#include "vuro/toolkit/list_native.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

#include "vuro/core/tree_access.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/toolkit/command_bar_items.hpp"
#include "vuro/toolkit/native_conversions.hpp"
#include "vuro/toolkit/native_events.hpp"
#include "vuro/xaml/shell.h"

namespace vuro {
namespace {

// Laid out at 300, a cell is left alone at 300.2 but laid out again at 300.4, because its record
// still says 300.
constexpr double kWidthSlack = 0.25;

// The native calls take signed 32-bit rows and counts, so larger values stop at the maximum
// instead of turning negative.
std::int32_t clamp32(std::uint64_t value) {
    return static_cast<std::int32_t>(std::min<std::uint64_t>(value, std::numeric_limits<std::int32_t>::max()));
}

// The id is the handle's address as an integer; tk_list_source casts it back to a handle when it
// binds, so the two must stay interchangeable.
std::uint64_t cell_id(VuroXamlHandle cell) { return reinterpret_cast<std::uintptr_t>(cell); }

// For headers and measured rows the cell itself is asked, so it must be bound and have its width
// before this is called. Fixed rows are at least 1 high.
double row_height_of(const ListRefreshSnapshot& snapshot, std::uint64_t row, std::uint64_t cell) {
    if (snapshot.row_height == ListRowHeight::Fixed && !snapshot.source.row_is_header(row)) {
        return std::max(snapshot.fixed_height, 1.0);
    }
    return snapshot.source.cell_height ? snapshot.source.cell_height(cell) : 0;
}

void push_selection(VuroXamlHandle list) {
    auto rows = list_binding_selection_indices(list);
    if (rows) vuro_winui_list_select(list, rows->data(), static_cast<std::int32_t>(rows->size()));
}

// Asks for the count first and then for the cells. The two calls may disagree, so the smaller
// number wins: 12 and then 10 leaves 10 entries, and a negative answer counts as none.
std::vector<VuroListCellInfo> realised_cells(VuroXamlHandle list) {
    std::vector<VuroListCellInfo> cells(static_cast<std::size_t>(std::max(vuro_winui_list_cells(list, nullptr, 0), 0)));
    const std::int32_t filled = vuro_winui_list_cells(list, cells.data(), static_cast<std::int32_t>(cells.size()));
    cells.resize(std::min(cells.size(), static_cast<std::size_t>(std::max(filled, 0))));
    return cells;
}

void give_rows(VuroXamlHandle list, const ListSource& source, std::uint64_t rows) {
    std::vector<std::int32_t> headers;
    if (source.is_header) {
        for (std::uint64_t row = 0; row < rows; ++row) {
            if (source.is_header(row)) headers.push_back(clamp32(row));
        }
    }
    // Called even with no headers, so that a list which has lost its sections says so, and ahead
    // of the reload that brings the new row count.
    vuro_winui_list_headers(list, headers.data(), static_cast<std::int32_t>(headers.size()));
    vuro_winui_list_reload(list, clamp32(rows));
}

// Brings each realised cell up to date and returns the records for the next pass. A cell whose
// row, key and token are unchanged is not bound again, and is laid out again only if its width
// moved; a reload binds them all.
ListCellMap bind_cells(VuroXamlHandle list, const ListRefreshSnapshot& snapshot, std::uint64_t rows) {
    const ListSource& source = snapshot.source;
    ListCellMap cells;
    std::optional<std::uint64_t> first_shown;
    for (const VuroListCellInfo& info : realised_cells(list)) {
        // The control may still hold cells for rows the source no longer has; skipped here, they
        // are missing from the new map and are released below.
        if (info.row < 0 || static_cast<std::uint64_t>(info.row) >= rows) continue;
        const auto row = static_cast<std::uint64_t>(info.row);
        const std::uint64_t id = cell_id(info.cell);
        // Without row keys the row number stands in, so a cell then counts as changed only by its
        // position or token.
        const std::uint64_t key = source.row_key ? source.row_key(row) : row;
        auto old = snapshot.cells.find(id);
        const bool same = !snapshot.reload && old != snapshot.cells.end() && old->second.row == info.row &&
                          old->second.row_key == key && old->second.token == info.token;
        if (!same) {
            if (source.bind_cell) source.bind_cell(row, id);
        }
        // `old` may be the end iterator when `same` is false; testing `same` first keeps it from
        // being read.
        const bool lay_out = !same || std::abs(old->second.width - info.width) > kWidthSlack;
        if (lay_out) {
            // The width goes in before the height is asked for, because the height of a measured
            // row can depend on it.
            if (source.set_cell_width) source.set_cell_width(id, info.width);
            vuro_winui_list_bind_cell(list, info.cell, info.token, info.width, row_height_of(snapshot, row, id));
        }
        // The width kept is the one the cell was last laid out at, so small moves
        // do not add up unseen.
        cells[id] = ListCellRecord{info.row, info.cell, key, lay_out ? info.width : old->second.width, info.token};
        // The smallest row is taken, so the order in which the control lists its cells does not
        // matter.
        if (info.visible) first_shown = std::min(first_shown.value_or(row), row);
    }
    // Cells that no longer show a row of this list let go of their content.
    for (const auto& [id, record] : snapshot.cells) {
        if (!cells.contains(id) && source.release_cell) source.release_cell(id);
    }
    // Reported on every pass with a visible cell, also when the first row is the same as before.
    if (first_shown && source.rows_shown) source.rows_shown(*first_shown);
    return cells;
}

// Does for the pinned header what bind_cells does for cells, with one record kept in the binding.
// A width change alone measures and places it again without a new binding.
void fill_pinned_header(VuroXamlHandle list, PackedNode node, const ListRefreshSnapshot& snapshot, std::uint64_t rows) {
    VuroXamlHandle host = nullptr;
    double width = 0;
    const std::int32_t row = vuro_winui_list_pinned_header(list, &host, &width);
    // A negative row means that no header is pinned at the moment.
    if (row < 0 || static_cast<std::uint64_t>(row) >= rows || host == nullptr) return;
    const ListSource& source = snapshot.source;
    const auto r = static_cast<std::uint64_t>(row);
    const std::uint64_t id = cell_id(host);
    const std::uint64_t key = source.row_key ? source.row_key(r) : r;
    auto placed = list_binding_header(list);
    const bool same = !snapshot.reload && placed && placed->cell == id && placed->row == row && placed->row_key == key;
    if (same && std::abs(placed->width - width) <= kWidthSlack) return;
    if (!same && source.bind_header) source.bind_header(r, id);
    if (source.set_cell_width) source.set_cell_width(id, width);
    const double height = source.cell_height ? source.cell_height(id) : 0;
    vuro_winui_list_place_pinned_header(list, row, width, height);
    // Stored last, so that the next pass compares with the row, key and width that were really
    // placed.
    list_binding_set_header(list, node, ListHeaderRecord{id, row, key, width});
}

// Rounded up so that the height is not below that of the rows. Measuring and the test for a moved
// answer both go through here, so they compare like with like.
double content_height(VuroXamlHandle list) { return std::ceil(vuro_winui_list_content_height(list)); }

// A tree in use lays the list out once it is free again.
void relayout_if_resized(VuroXamlHandle list, PackedNode node) {
    if (!list_binding_answer_moved(list, content_height(list))) return;
    // Only the node is captured, as the list may be gone by the time a deferred run comes.
    tree_run_or_defer([node] {
        try_with_tree([&](TreeHost& tree) {
            tree.invalidate_layout(NodeId::unpack(node));
            detail::lay_out_now(tree);
        });
    });
}

// A reveal posted now, acted on only while the list still has the node.
void post_reveal(VuroXamlHandle list, std::int32_t row) {
    auto node = list_binding_node(list);
    if (!node) return;
    tk_post([list, node = *node, row] {
        if (list_binding_node(list) != node) return;
        // The refresh follows the scroll because the rows it brings into view need their cells
        // bound.
        vuro_winui_list_reveal(list, row);
        tk_list_request_refresh(list, false);
    });
}

}  // namespace

// The same lower limit of 1 as in row_height_of, so fixed rows start at the height they will get;
// measured rows start at 44 until they are bound.
double tk_list_estimated_row_height(const ListBindingProps& props) {
    return props.row_height == ListRowHeight::Fixed ? std::max(props.fixed_height, 1.0) : 44.0;
}

ListBindingProps tk_list_binding_props(const ListProps& piece) {
    ListBindingProps props;
    props.row_height = piece.row_height.tag == 0 ? ListRowHeight::Fixed : ListRowHeight::Measured;
    props.fixed_height = piece.row_height.height;
    props.delete_label = piece.delete_title;
    auto byte = [](bool on) { return static_cast<std::uint8_t>(on ? 1 : 0); };
    // The order is a contract with the readers by index: list_binding_row_event takes 0, 1 and 2,
    // and tk_list_create takes 0, 1 and 3.
    props.flags = {byte(piece.activatable), byte(piece.selectable),      piece.list_option_a, byte(piece.reorderable),
                   byte(piece.deletable),   byte(piece.has_row_actions), byte(piece.editing), byte(piece.sectioned),
                   piece.list_option_b,     piece.list_option_c};
    return props;
}

// Wraps the program's callbacks in the source's own signatures. Each wrapper holds a copy of its
// callback, so the source may outlive `c`. What is not offered stays empty, and later code tests
// for that before calling.
ListSource tk_list_source(const ListCallbacks& c) {
    ListSource source;
    if (c.row_count) source.row_count = c.row_count;
    if (c.key_at) source.row_key = [f = c.key_at](std::uint64_t row) { return f(static_cast<std::size_t>(row)); };
    // Every binding measures again: the toolkit binds only when the row, key or cell changed.
    const auto bind = c.rebind_cell ? c.rebind_cell : c.bind_cell;
    if (bind) {
        source.bind_cell = [bind](std::uint64_t row, std::uint64_t cell) {
            bind(static_cast<std::size_t>(row), cell, reinterpret_cast<VuroXamlHandle>(cell));
        };
        // The pinned header's host is filled by the same binder as an ordinary cell.
        source.bind_header = source.bind_cell;
    }
    if (c.unbind_cell) source.release_cell = c.unbind_cell;
    if (c.set_cell_width) source.set_cell_width = c.set_cell_width;
    if (c.cell_height) source.cell_height = c.cell_height;
    if (c.first_visible)
        source.rows_shown = [f = c.first_visible](std::uint64_t row) { f(static_cast<std::size_t>(row)); };
    if (c.is_header)
        source.is_header = [f = c.is_header](std::uint64_t row) { return f(static_cast<std::size_t>(row)); };
    // Moving, deleting and swiping each need both of their callbacks. With only one of a pair
    // neither is set, so the list does not offer an action it could not carry out.
    if (c.reorder_guard && c.move) {
        source.move_target = [f = c.reorder_guard](std::uint64_t from, std::uint64_t to) {
            return f(static_cast<std::size_t>(from), static_cast<std::size_t>(to));
        };
        source.move_row = [f = c.move](std::uint64_t from, std::uint64_t to) {
            f(static_cast<std::size_t>(from), static_cast<std::size_t>(to));
        };
    }
    if (c.can_delete && c.remove) {
        source.can_delete = [f = c.can_delete](std::uint64_t row) { return f(static_cast<std::size_t>(row)); };
        source.delete_row = [f = c.remove](std::uint64_t row) { f(static_cast<std::size_t>(row)); };
    }
    if (c.swipe_offers && c.perform_swipe) {
        source.swipe_actions = [f = c.swipe_offers](std::uint64_t row, std::uint8_t edge) {
            std::vector<SwipeAction> actions;
            // The order of the offers must be kept: an action's place in this vector is the index
            // later handed to perform_swipe.
            for (const ListSwipeAction& offer : f(static_cast<std::size_t>(row), edge)) {
                SwipeAction action;
                if (offer.tint)
                    action.colour =
                        std::array<double, 4>{offer.tint->red, offer.tint->green, offer.tint->blue, offer.tint->alpha};
                action.title = offer.label;
                action.style = offer.style;
                action.symbol = offer.icon;
                actions.push_back(std::move(action));
            }
            return actions;
        };
        source.swipe_action_invoked = [f = c.perform_swipe](std::uint64_t row, std::uint8_t edge, std::uint64_t index) {
            f(static_cast<std::size_t>(row), edge, static_cast<std::size_t>(index));
        };
    }
    return source;
}

VuroXamlHandle tk_list_create(PackedNode node, const ListBindingProps& props) {
    VuroXamlHandle list =
        vuro_winui_list_new(tk_list_estimated_row_height(props), props.flags[1], props.flags[0], props.flags[3],
                            &tk_list_on_content_changed, &tk_list_on_row_event, &tk_list_on_row_actions,
                            &tk_list_on_row_action, &tk_list_on_move_target, &tk_list_on_move);
    // Without a registered binding the later calls find no source or node, so this has to come
    // before a source is set.
    if (list != nullptr) list_binding_register(list, node, props);
    return list;
}

void tk_list_set_source(VuroXamlHandle list, ListSource source) {
    list_binding_set_source(list, std::move(source));
    // A full reload is needed because the cells on screen are still bound through the old source.
    tk_list_request_refresh(list, true);
}

// Several calls before the posted refresh runs lead to one pass, which is a reload if any of them
// asked for it.
void tk_list_request_refresh(VuroXamlHandle list, bool reload) {
    auto node = list_binding_request_refresh(list, reload);
    if (!node) return;
    tk_post([list, node = *node] { tk_list_refresh(list, node); });
}

// Runs from a post, so the list may have changed since the request; the snapshot is empty if the
// binding is gone, has another node or has no source.
void tk_list_refresh(VuroXamlHandle list, PackedNode node) {
    auto snapshot = list_binding_take_snapshot(list, node);
    if (!snapshot) return;
    // Counted once, so that headers, cells and the pinned header are all held to the same number
    // of rows.
    const std::uint64_t rows = snapshot->source.row_count ? snapshot->source.row_count() : 0;
    if (snapshot->reload) {
        give_rows(list, snapshot->source, rows);
        list_binding_selection_follow_keys(list, snapshot->source);
        // Rows added at the estimate may make the rows taller than the list:
        // sized to them, it grows before its cells are laid out, so they are
        // laid out once, not beside a scroll bar the growth then takes away.
        relayout_if_resized(list, node);
    }
    // The layout comes before binding, because it settles which cells the control has realised for
    // the current rows.
    vuro_winui_list_layout(list);
    ListCellMap cells = bind_cells(list, *snapshot, rows);
    fill_pinned_header(list, node, *snapshot, rows);
    list_binding_store_cells(list, node, std::move(cells));
    // Done on every pass, as a reload may have given the chosen items new row numbers.
    push_selection(list);
    // Binding has replaced estimates by real heights. Three rows counted at 44 make 132; at 60
    // each they make 180, and a list measured with an open proposal then needs a new layout.
    relayout_if_resized(list, node);
}

void tk_list_set_frame(VuroXamlHandle list, double width, double height) {
    // An unchanged frame stops here, which spares a native call and a refresh when a layout pass
    // repeats the same size.
    if (!list_binding_set_frame(list, width, height)) return;
    vuro_winui_list_frame(list, width, height);
    tk_list_request_refresh(list, false);
}

double tk_list_measure_height(VuroXamlHandle list, std::optional<double> proposed) {
    return list_binding_measure_height(list, proposed, content_height(list));
}

// Carries out a program's command on the list. Reloads and row height changes become refresh
// requests, reveals are posted, and a selection is applied at once; other commands do nothing
// here.
void tk_list_command(VuroXamlHandle list, const ListCommand& command) {
    std::visit(
        [&]<class C>(const C& c) {
            if constexpr (std::is_same_v<C, ListCommand::Reload> || std::is_same_v<C, ListCommand::Changes>) {
                tk_list_request_refresh(list, true);
            } else if constexpr (std::is_same_v<C, ListCommand::RowHeight>) {
                tk_list_request_refresh(list, false);
            } else if constexpr (std::is_same_v<C, ListCommand::InitialScroll>) {
                // The initial scroll is passed to the control as row -1.
                post_reveal(list, -1);
            } else if constexpr (std::is_same_v<C, ListCommand::RevealRow>) {
                post_reveal(list, clamp32(c.position));
            } else if constexpr (std::is_same_v<C, ListCommand::Select>) {
                // The order matters: setting the rows drops the old keys, new keys are then taken
                // from those rows, and last the control is shown the result. No event is sent, as
                // the program made this choice itself.
                list_binding_set_selection(list, c.positions);
                if (auto source = list_binding_source(list)) list_binding_remember_selection_keys(list, *source);
                push_selection(list);
            }
            // Editing is shown by the rows themselves.
        },
        command.value);
}

void tk_list_destroy(VuroXamlHandle list) {
    // The binding goes first, so that posted work and callbacks arriving during the destroy find
    // no source or node.
    list_binding_remove(list);
    vuro_winui_list_destroy(list);
}

void tk_list_on_content_changed(VuroXamlHandle list) noexcept {
    native_event_guard_void([&] { tk_list_request_refresh(list, false); });
}

void tk_list_on_row_event(VuroXamlHandle list, std::int32_t row, std::int32_t flags) noexcept {
    native_event_guard_void([&] {
        auto source = list_binding_source(list);
        if (!source || !source->row_count) return;
        // Clicks on headers end here. A negative row is let through, since selecting all needs no
        // row.
        if (row >= 0 && source->row_is_header(static_cast<std::uint64_t>(row))) return;
        auto result =
            list_binding_row_event(list, static_cast<std::uint32_t>(flags), row, source->row_count(), *source);
        // This and the push are done even when the gesture was refused, which sets the control's
        // highlight back to the selection the binding holds.
        list_binding_remember_selection_keys(list, *source);
        push_selection(list);
        // Sent last, so the program's handler runs when the binding, its keys and the control
        // already agree.
        if (result) tk_emit_event(result->first, std::move(result->second));
    });
}

// Collects the actions of one row between a begin and an end call: the program's swipe actions for
// both edges, then delete if the row allows it. Headers and rows out of range get none.
void tk_list_on_row_actions(VuroXamlHandle list, VuroXamlHandle cell, std::int32_t row) noexcept {
    native_event_guard_void([&] {
        auto source = list_binding_source(list);
        if (!source || !source->row_count || !source->row_key || row < 0) return;
        const auto r = static_cast<std::uint64_t>(row);
        if (r >= source->row_count() || source->row_is_header(r)) return;
        // The key travels with each action, so that tk_list_invoke_action can tell whether the row
        // still holds the item the actions were shown for.
        const std::uint64_t key = source->row_key(r);
        vuro_winui_list_actions_begin(list, cell);
        if (source->swipe_actions && source->swipe_action_invoked) {
            for (std::uint8_t edge : {std::uint8_t{0}, std::uint8_t{1}}) {
                const std::vector<SwipeAction> actions = source->swipe_actions(r, edge);
                for (std::size_t i = 0; i < actions.size(); ++i) {
                    const SwipeAction& action = actions[i];
                    // Symbol 255 means no icon and gives an empty glyph.
                    const std::string glyph =
                        action.symbol == 255 ? std::string() : std::string(tk_symbol_glyph(action.symbol));
                    vuro_winui_list_action_add(list, cell, key, edge, static_cast<std::int32_t>(i),
                                               tk_c_text(action.title).c_str(), glyph.c_str(), action.style,
                                               action.colour ? action.colour->data() : nullptr);
                }
            }
        }
        if (source->can_delete && source->delete_row && source->can_delete(r)) {
            const std::string label = tk_c_text(list_binding_delete_label(list).value_or(std::string()));
            // Delete sits on edge 1 with index -1, which keeps it apart from the program's
            // actions, numbered from 0.
            vuro_winui_list_action_add(list, cell, key, 1, -1, label.c_str(), "E74D", 1, nullptr);
        }
        vuro_winui_list_actions_end(list, cell);
    });
}

void tk_list_on_row_action(VuroXamlHandle list, std::int32_t row, std::uint64_t key, std::int32_t side,
                           std::int32_t index) noexcept {
    native_event_guard_void([&] {
        auto source = list_binding_source(list);
        // The reload is requested only if the program was really called; an action for a row whose
        // key has changed leaves the list as it is.
        if (source && tk_list_invoke_action(*source, row, key, index, side)) tk_list_request_refresh(list, true);
    });
}

// -1 refuses the move. It is also the guard's fallback and the answer when there is no source.
std::int32_t tk_list_on_move_target(VuroXamlHandle list, std::int32_t from, std::int32_t to) noexcept {
    return native_event_guard(std::int32_t{-1}, [&] {
        auto source = list_binding_source(list);
        return source ? tk_list_move_target(*source, from, to) : std::int32_t{-1};
    });
}

void tk_list_on_move(VuroXamlHandle list, std::int32_t from, std::int32_t to) noexcept {
    native_event_guard_void([&] {
        auto source = list_binding_source(list);
        // If the move was refused the rows are where they were, so the selection must not be
        // renumbered.
        if (!source || !tk_list_apply_move(*source, from, to)) return;
        // The moved row keeps its selection at its new place.
        list_binding_follow_move(list, static_cast<std::uint64_t>(from), static_cast<std::uint64_t>(to));
        push_selection(list);
        // The reload looks the selection up by key again; where the source has no keys, the
        // renumbering above is what holds.
        tk_list_request_refresh(list, true);
    });
}

}  // namespace vuro
