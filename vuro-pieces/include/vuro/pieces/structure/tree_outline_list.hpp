// The tree piece where the toolkit shows outlines in a list instead of a
// native tree: a list of the visible rows (top-level rows and, under each
// expanded row, its children, depth first), each drawn with its own
// disclosure glyph and indented by its depth. Expanding or collapsing a row
// recomputes the visible rows; the expansion is kept by key, in the piece's
// own signal or in the application's binding.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "vuro/core/lists.hpp"
#include "vuro/core/outline.hpp"
#include "vuro/pieces/basic/controls.hpp"
#include "vuro/pieces/basic/label.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/structure/list_piece.hpp"
#include "vuro/pieces/structure/row_modifiers.hpp"
#include "vuro/pieces/structure/tree_piece.hpp"
#include "vuro/reactive/post.hpp"

namespace vuro::pieces {

using OutlineRow = VisibleRow;

namespace detail {

// Held by shared pointer, so the row pieces, list callbacks, effects and outline queries that
// capture it work on one store and one expansion state.
template <class Row>
struct OutlineState {
    std::shared_ptr<RowStore<Row>> store;
    std::optional<SharedFn<bool(const std::string&)>> can_expand_fn;
    // When set, this model holds the expanded rows by key text, and `own` is neither read nor
    // written.
    std::optional<Signal<SharedListModel>> bound;
    // Expanded rows by key hash, for a piece without a binding.
    Signal<std::unordered_set<std::uint64_t>> own;
    std::optional<SharedFn<void(const std::string&, bool)>> on_expand;
    bool sections = false;

    bool can_expand(std::uint64_t key) const { return row_can_expand(*store, can_expand_fn, key); }
    // A top-level row that cannot expand stays an ordinary, selectable row even with sections on.
    bool is_section(std::uint64_t key) const { return sections && row_is_top_level(*store, key) && can_expand(key); }
    // Tracked, so the visible rows follow expansion changes.
    bool is_expanded(std::uint64_t key) const {
        // The two forms treat a row that has left the store differently: its hash can stay in
        // `own` and still count as expanded, while a bound model is asked by text, which such a
        // row no longer has, so it counts as collapsed.
        if (!bound) return own.get().contains(key);
        const std::optional<std::string> text = store->with_row(key);
        return text && signal_list_model_contains_key(*bound, *text);
    }
    // Does nothing when the row is already in the wanted state or the store does not know the key,
    // so `on_expand` hears of real changes and not of repeats.
    void set_expanded(std::uint64_t key, bool open) const {
        if (untrack([&] { return is_expanded(key); }) == open) return;
        const std::optional<std::string> text = store->with_row(key);
        if (!text) return;
        if (bound) {
            list_model_key_set_put(*bound, open, *text);
        } else {
            // The set is edited in a copy and written back whole, because it is the signal's `set`
            // that notifies the readers tracked through `is_expanded`.
            std::unordered_set<std::uint64_t> keys = own.get_untracked();
            open ? void(keys.insert(key)) : void(keys.erase(key));
            own.set(std::move(keys));
        }
        // Called after the write, so a callback that reads the expansion finds the new state.
        if (on_expand) (*on_expand)(*text, open);
    }
    // Calling this inside an effect subscribes the effect to the expansion; callers that must not
    // rerun on it wrap the call in `untrack`.
    std::vector<OutlineRow> visible() const {
        return tree_visible_rows(*store, [this](std::uint64_t key) { return is_expanded(key); });
    }
};

template <class Row>
std::string outline_disclosure_text(const OutlineState<Row>& state, std::uint64_t key) {
    // `can_expand` is tested first, so a row that cannot expand is passed as closed even if its
    // key is still in the expanded set.
    return tree_disclosure_text(state.can_expand(key), state.can_expand(key) && state.is_expanded(key));
}

// Draws one visible row from a cell of its own, made from the store when the piece is built. The
// tap handler and the glyph go back to the shared state by key.
template <class Row>
struct OutlineRowPiece {
    std::shared_ptr<const OutlineState<Row>> state;
    OutlineRow row;
    double indent = 14.0;
    SharedFn<BoxedPiece(const CellSignals<Row, std::string>&)> view;
    std::optional<RowIdFn> row_id;
    std::optional<RowMenuEntries> menu;

    NodeId build(NodeId parent) && {
        const auto [key, depth] = row;
        const std::optional<CellSignals<Row, std::string>> cell = state->store->new_signals(key);
        // The row may have left the store since the visible rows were worked out; a spacer still
        // gives the caller a node to answer.
        if (!cell) return render_piece(SpacerPiece{}, parent);
        LabelPiece disclosure;
        // Computed from the state rather than fixed at build, so the glyph can follow the
        // expansion without a rebuild of the row.
        disclosure.text = PieceText::computed([state = state, key] { return outline_disclosure_text(*state, key); });
        BoxedPieces parts;
        parts.push_back(box_piece(decorate(std::move(disclosure)).fixed_width(18).on_tap([state = state, key] {
            if (!state->can_expand(key)) return;
            state->set_expanded(key, !untrack([&] { return state->is_expanded(key); }));
        })));
        parts.push_back(view(*cell));
        // The padding grows with the depth: with an indent of 14, a top-level row at depth 0 gets
        // none and a row at depth 2 gets 28.
        auto decorated = decorate(HorizontalStack<BoxedPieces>{std::move(parts), {}, 0, StackAlignment::Center})
                             .padding(0, depth * indent, 0, 0);
        const std::shared_ptr<const RowStore<Row>> store = state->store;
        if (row_id) decorated = std::move(decorated).row_element_id(store, key, *cell, *row_id);
        if (menu) decorated = std::move(decorated).context_menu(RowMenuSource<Row>{store, key, *menu});
        return render_piece(std::move(decorated), parent);
    }
};

}  // namespace detail

// Consumes the piece and answers the list's node. The state and signals come first because the
// list's callbacks capture them; the effects, the outline and the event handler follow the render,
// since most of them need the node.
template <class Row>
NodeId tree_outline_list_render(TreePiece<Row> piece, NodeId parent) {
    using namespace detail;
    if (!piece.rows) panic("TreePiece built once");
    auto state = std::make_shared<OutlineState<Row>>();
    state->store = std::make_shared<RowStore<Row>>(std::move(*piece.rows));
    // Moving the source out leaves the optional engaged, so it is emptied by hand; an empty `rows`
    // is what the check above takes as already built.
    piece.rows.reset();
    state->can_expand_fn = piece.can_expand;
    state->bound = piece.expanded;
    state->own = signal_new<std::unordered_set<std::uint64_t>>({});
    state->on_expand = piece.on_expand;
    state->sections = piece.sections;
    const std::shared_ptr<const OutlineState<Row>> shared = state;
    // Key hashes of the last accepted selection. They stand in for the application's selection
    // when it supplies none.
    const Signal<std::vector<std::uint64_t>> chosen = signal_new<std::vector<std::uint64_t>>({});
    // Counts refused selections. A count notifies with a new value on each refusal, so two in a
    // row both lead to a reselection.
    const Signal<std::uint64_t> refused = signal_new<std::uint64_t>(0);
    std::optional<SharedFn<std::vector<std::string>()>> selection = piece.selection;

    // Also needed without an application selection when sections are on, because a refused pick of
    // a header has to be undone from `chosen`.
    std::optional<SharedFn<std::vector<std::uint64_t>()>> selected_positions;
    if (selection || (piece.on_select && piece.sections))
        selected_positions = [shared, selection, chosen] {
            // Selection is kept by key and turned into positions here. With A, its child A1 and B
            // visible, a selected B is position 2; once A collapses it is position 1. A selected
            // row hidden by a collapse yields no position.
            const std::vector<OutlineRow> rows = shared->visible();
            const std::vector<std::uint64_t> wanted = selection ? hash_texts((*selection)()) : chosen.get();
            std::vector<std::uint64_t> positions;
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (std::ranges::find(wanted, rows[i].key) != wanted.end() && !shared->is_section(rows[i].key))
                    positions.push_back(i);
            return positions;
        };

    std::optional<RowMenuEntries> menu;
    if (piece.row_menu) menu = tree_menu_of(state->store, *piece.row_menu);

    ListPiece<OutlineRow, std::uint64_t> list;
    list.row_height = piece.row_height;
    list.row = [shared, indent = piece.indent.value_or(14.0), view = piece.row, row_id = piece.row_id,
                menu](const CellSignals<OutlineRow, std::uint64_t>& cell) {
        // A rebound cell may hold another row: its view is rebuilt then.
        return box_piece(optional_content([item = cell.item] { return std::optional<OutlineRow>(item.get()); },
                                          [shared, indent, view, row_id, menu](const OutlineRow& row) {
                                              // The source yields a value on every read, so this
                                              // content is replaced when the `OutlineRow` compares
                                              // unequal, not when the cell is merely written
                                              // again.
                                              return OutlineRowPiece<Row>{shared, row, indent, view, row_id, menu};
                                          }));
    };
    list.items = keyed_items([shared] { return shared->visible(); }, [](const OutlineRow& row) { return row.key; });
    // Wired even without `on_select` when sections meet an application selection, as header picks
    // must be refused there too.
    if (piece.on_select || (selection && piece.sections))
        list.on_selection_change = [shared, chosen, refused,
                                    on_select = piece.on_select](const std::vector<std::uint64_t>& keys) {
            // A section header is never selected: the list shows the last selection again.
            if (std::ranges::any_of(keys, [&](std::uint64_t key) { return shared->is_section(key); })) {
                // One header among the keys refuses the whole pick: `chosen` keeps its value and
                // `on_select` is not called.
                refused.update([](std::uint64_t& n) { n += 1; });
                return;
            }
            chosen.set(keys);
            if (!on_select) return;
            std::vector<std::string> texts;
            // Keys the store no longer knows are dropped, so the application may get fewer texts
            // than there were keys.
            for (const std::uint64_t key : keys)
                if (std::optional<std::string> text = shared->store->with_row(key)) texts.push_back(std::move(*text));
            (*on_select)(texts);
        };
    list.selected_rows = selected_positions;
    list.list_option_a = piece.sections_plain ? 1 : 0;
    list.list_option_c = 2;
    std::optional<Signal<std::optional<std::uint64_t>>> scroll;
    if (piece.reveal) {
        // Carries a position among the visible rows, not a key. The list and the reveal effect
        // below share this signal, so it must exist before the list is rendered.
        scroll = signal_new<std::optional<std::uint64_t>>(std::nullopt);
        list.scroll_to = scroll;
    }
    const NodeId node = render_piece(std::move(list), parent);
    // A revealed row's ancestors open, nearest first; the list then scrolls to it.
    if (piece.reveal)
        reactive_effect_new(
            [shared, reveal = *piece.reveal, scroll = *scroll, ran = std::make_shared<bool>(false)] {
                // Read before the early return so that the first run subscribes. That run does
                // nothing else: a key already present at build time is not revealed.
                const std::optional<std::string> text = reveal.get();
                if (!std::exchange(*ran, true) || !text) return;
                // Without this the effect would depend on the expansion it reads and writes, and
                // scroll back to the row whenever the user opened or closed another.
                untrack([&] {
                    const std::uint64_t key = key_hash(std::string_view(*text));
                    // The ancestors must open before the positions are taken. For A > A1 > A1a as
                    // the first rows, revealing A1a opens A1, then A, and scrolls to position 2.
                    // An unknown key has no ancestors and matches no row, so the list stays put.
                    for (const std::uint64_t above : shared->store->ancestors(key)) shared->set_expanded(above, true);
                    const std::vector<OutlineRow> rows = shared->visible();
                    for (std::size_t i = 0; i < rows.size(); ++i)
                        if (rows[i].key == key) scroll.set(i);
                });
            },
            1);

    if (selected_positions)
        reactive_effect_new(
            [refused, node, positions = *selected_positions, seen = std::make_shared<std::uint64_t>(0)] {
                const std::uint64_t count = refused.get();
                // Zero means nothing has been refused yet, which covers the first run; an
                // unchanged count is skipped as well.
                if (count == 0 || count == std::exchange(*seen, count)) return;
                // Untracked, so that a refusal triggers the reselection and ordinary selection or
                // expansion changes do not.
                const std::vector<std::uint64_t> shown = untrack([&] { return positions(); });
                post_main([node, shown] { app_list_select_rows(node, shown); });
            },
            0);
    // Automation's row queries and moves find the tree's outline on the list
    // node; the rows carry their own cells and menus.
    TreeSpec spec;
    spec.row_height = RowHeight{piece.row_height ? 0u : 1u, piece.row_height.value_or(0)};
    // Without `has_parent` the parent number is ignored and the top-level rows are meant.
    spec.child_count = [shared](bool has_parent, std::uint64_t parent) -> std::uint64_t {
        return shared->store->child_count(has_parent ? std::optional(parent) : std::nullopt);
    };
    // A position past the last child answers 0, as the store does.
    spec.child_at = [shared](bool has_parent, std::uint64_t parent, std::uint64_t at) {
        return shared->store->child_at(has_parent ? std::optional(parent) : std::nullopt, static_cast<std::size_t>(at));
    };
    spec.attributes = {[shared](std::uint64_t key) -> std::uint8_t { return shared->can_expand(key) ? 1 : 0; },
                       [shared](std::uint64_t key) -> std::uint8_t { return shared->is_section(key) ? 1 : 0; },
                       [shared](std::uint64_t key) -> std::uint8_t {
                           return untrack([&] { return shared->is_expanded(key); }) ? 1 : 0;
                       }};
    spec.cell_builder = [](std::uint64_t, NodeId cell) {
        return BuiltCell{cell, SharedFn<void(std::uint64_t)>([](std::uint64_t) {})};
    };
    spec.row_title = [](std::uint64_t) { return std::string(); };
    spec.resolve_key = [shared, row_id = piece.row_id](std::string_view id) {
        return row_key_for_id(*shared->store, row_id, id);
    };
    if (piece.movable) {
        spec.move_guard = [shared, guard = piece.move_guard](const OutlineMoveRequest& request) {
            return row_move_refused(*shared->store, shared->can_expand_fn, request, guard);
        };
        // Asks the guard again instead of relying on an earlier `move_guard` call, so a refused
        // request is not posted.
        spec.move = [shared, node, guard = piece.move_guard](const OutlineMoveRequest& request) {
            if (!row_move_refused(*shared->store, shared->can_expand_fn, request, guard)) post_row_move(node, request);
        };
    }
    tree_outline_install(node, std::move(spec));

    tree_attach_event_handler(node, [shared, on_move = piece.on_move](const PieceEvent& event) {
        if (const auto* flag = event.get<PieceEvent::TreeRowFlag>()) {
            // Goes through `set_expanded`, so an event that repeats the current state does not
            // call `on_expand` again.
            shared->set_expanded(flag->row, flag->flag != 0);
        } else if (const auto* moved = event.get<PieceEvent::TreeRowMoved>()) {
            detail::forward_row_move(*shared->store, on_move, *moved);
        }
    });
    return node;
}

}  // namespace vuro::pieces
