// The list piece: a virtualised "vuro.list" node over a keyed item store. The
// native list never holds the items; it asks the callbacks of the list's
// description for the row count, each row's key hash and the cells it
// realises, and reports the user's choices as events on the list node.
//
// The user's own deletions and moves change the store at once and remember
// the resulting key hashes; when the application's source then comes back
// with exactly those rows, the list is not reloaded. Selection values that
// the list wrote back itself do not scroll it when they return.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <source_location>
#include <utility>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/core/list_records.hpp"
#include "vuro/core/lists.hpp"
#include "vuro/core/node_event_handler.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/core/piece_event.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/pieces/structure/keyed_item_store.hpp"
#include "vuro/pieces/structure/keyed_lookups.hpp"
#include "vuro/pieces/structure/list_rows.hpp"
#include "vuro/pieces/structure/piece_sources.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/post.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/reactive/signal.hpp"
#include "vuro/reactive/watch.hpp"

namespace vuro::pieces {

// A builder gets signals, not plain values, so a cell's content is built once and later rows reach
// it as writes to the same two signals.
template <class T, class K>
using RowBuilder = SharedFn<BoxedPiece(const CellSignals<T, K>&)>;

// Splits the rows into sections by a number per row position. A header is built by the same path
// as a row, from the item at the position the native list asks for.
template <class T, class K>
struct RowSections {
    // Run for every position on each refresh; the answers are cached, so the native list's section
    // queries do not call it.
    SharedFn<std::uint64_t(std::size_t)> section_of;
    RowBuilder<T, K> header;
};

// A description that `build` consumes. Each optional field that is set switches on its own event
// handler, part of the native description or effect; an unset one installs nothing.
template <class T, class K>
struct ListPiece {
    std::optional<double> row_height;  // none: rows are measured
    RowBuilder<T, K> row;
    // Moved out by `build`, which panics when it finds this empty.
    std::optional<KeyedItems<T, K>> items;
    std::optional<SharedFn<void(const K&)>> on_select;
    std::optional<SharedFn<void(const K&)>> on_activate;
    // Gets the whole selection as keys, in the order the event lists the rows; an empty vector
    // when nothing resolves.
    std::optional<SharedFn<void(const std::vector<K>&)>> on_selection_change;
    std::optional<SharedFn<std::vector<std::uint64_t>()>> selected_rows;
    // Two-way: the user's choice is written into it, and its value is matched against the rows'
    // key hashes to find the row to show.
    std::optional<ListSelectionBinding<K>> selection;
    // Reads the trigger; every change after the first reveals the last row.
    std::optional<SharedFn<void()>> scroll_trigger;
    // None leaves the scroll position alone.
    std::optional<Signal<std::optional<std::uint64_t>>> scroll_to;
    std::optional<Signal<std::uint64_t>> first_visible;
    std::optional<RowDeletion> deletion;
    std::optional<RowReorder> reorder;
    std::optional<RowActionsFn> leading_actions;
    std::optional<RowActionsFn> trailing_actions;
    // What the native list calls when the user invokes one of a row's
    // actions; the list answers the row-action event it posts by running the
    // action. None: the list offers no row actions.
    std::optional<RowActionPerform> perform_row_action;
    // A fixed flag is used once, for the initial properties; a callable one is also watched for
    // later changes.
    PieceFlag editing = false;
    std::optional<RowSections<T, K>> sections;
    // Scrolls after a reload caused by the source, but not after one that follows the user's own
    // move or deletion.
    bool reveal_on_reload = false;
    std::uint8_t list_option_a = 0;
    std::uint8_t list_option_b = 0;
    std::uint8_t list_option_c = 2;

    NodeId build(NodeId parent) &&;
};

namespace detail {

ListProps list_props_of(std::optional<double> row_height, std::string delete_title, bool activatable, bool selectable,
                        std::uint8_t option_a, bool reorderable, bool deletable, bool has_row_actions, bool editing,
                        bool sectioned, std::uint8_t option_b, std::uint8_t option_c);
NodeId mount_list_node(NodeId parent, ListProps props);
std::int64_t move_target_of(const RowReorder& reorder, std::size_t from, std::size_t to);
std::vector<ListSwipeAction> display_actions(const std::optional<RowActionsFn>& provider, std::size_t position);
void run_row_action(const std::optional<RowActionsFn>& provider, std::size_t position, std::size_t index);

// The state that the event handlers, the native callbacks and the effects have in common. They
// hold it, or just its store, by shared pointer, so it outlives the piece that `build` consumes.
template <class T, class K>
struct ListShared {
    NodeId node;
    std::shared_ptr<KeyedItemStore<T, K>> store;
    std::optional<SharedFn<std::uint64_t(std::size_t)>> section_of;
    // One entry per item, in item order, when there are sections, and empty otherwise. Every edit
    // of the store has to be repeated here to keep the positions aligned.
    RefCell<std::vector<std::uint64_t>> section_ids;
    // The key hashes left by the user's last move or deletion, until the next run of the reload
    // effect takes them. Deleting position 1 of hashes 5, 6, 7 stores 5, 7; if the source then
    // answers 5, 7, no reload follows.
    RefCell<std::optional<std::vector<std::uint64_t>>> pending_keys;
    // Unset, or the value (possibly none) the list last wrote back.
    RefCell<std::optional<std::optional<std::uint64_t>>> selection_echo;
    // Armed by the selection effect and cleared once the selected row is found, so a value whose
    // row is not loaded yet still scrolls after a later reload brings it in.
    RefCell<bool> reveal_selection{false};
    std::optional<ListSelectionBinding<K>> selection;

    // Refreshes the store and the section ids together and answers the new hashes. Run in an
    // effect, it tracks what the source, the key callable and `section_of` read.
    std::vector<std::uint64_t> row_keys() {
        std::vector<std::uint64_t> hashes = store->refresh();
        // Has to follow the refresh, since the range runs over the new item count.
        if (section_of) section_ids.replace(render_collect_range_mapped(0, store->size(), *section_of));
        return hashes;
    }

    // Shows the binding's current value as the native selection.
    void apply_selection() {
        const std::optional<std::uint64_t> value = untrack([&] { return selection->current(); });
        std::optional<std::uint64_t> position;
        if (value) {
            const std::vector<std::uint64_t> keys = store->key_hashes();
            // With duplicate hashes the first row wins: value 9 in 7, 9, 9 selects position 1.
            for (std::size_t i = 0; i < keys.size(); ++i)
                if (keys[i] == *value) {
                    position = i;
                    break;
                }
        }
        // The order of the operands matters: without a position the flag is not touched and stays
        // armed.
        const bool reveal = position && reveal_selection.replace(false);
        // The task captures plain values, so it shows the position found now, even if the store
        // changes before it runs. No match passes an empty list of rows.
        post_main([node = node, position, reveal] {
            app_list_select_rows(node, position ? std::vector<std::uint64_t>{*position} : std::vector<std::uint64_t>{});
            if (reveal) app_list_scroll_to_row(node, *position);
        });
    }

    // Call this after the store has changed, as it copies the hashes as they then stand.
    void remember_own_edit() { pending_keys.replace(store->key_hashes()); }
};

// A cell for the row at `position`: signals under the cell's owner, content
// under a child of it; past the end the cell stays empty.
template <class T, class K>
BuiltCell make_cell(const std::shared_ptr<KeyedItemStore<T, K>>& store, const RowBuilder<T, K>& builder,
                    std::size_t position, NodeId cell) {
    std::optional<CellSignals<T, K>> signals = store->new_signals(position);
    // The cell still needs an update callback, so it gets one that does nothing.
    if (!signals) return BuiltCell{cell, SharedFn<void(std::uint64_t)>([](std::uint64_t) {})};
    const OwnerKey content = reactive_owner_new();
    with_owner(content, [&] { build_boxed(builder(*signals), cell); });
    // Reusing the cell for another row rebuilds nothing: the callback writes that row's key and
    // item into the signals the content already reads. It also keeps the store alive.
    return BuiltCell{cell, SharedFn<void(std::uint64_t)>([store, cells = *signals](std::uint64_t row) {
                         store->update(cells, static_cast<std::size_t>(row));
                     })};
}

// Attaches a separate handler per feature to the one list node; each picks out its own event kinds
// and ignores the others. Positions become keys through the store when the event arrives, so one
// past the current end yields no key.
template <class T, class K>
void install_list_handlers(const std::shared_ptr<ListShared<T, K>>& shared, ListPiece<T, K>& piece) {
    const NodeId node = shared->node;
    const auto store = shared->store;
    if (piece.on_activate)
        tree_attach_event_handler(node, [store, on_activate = *piece.on_activate](const PieceEvent& event) {
            if (const auto* row = event.get<PieceEvent::RowActivated>())
                if (auto key = store->key_at(row->index)) on_activate(*key);
        });
    // One handler serves both callbacks. A single-row event reaches both, a multi-row event only
    // `on_selection_change`.
    if (piece.on_select || piece.on_selection_change)
        tree_attach_event_handler(
            node, [store, on_select = piece.on_select, on_change = piece.on_selection_change](const PieceEvent& event) {
                if (const auto* row = event.get<PieceEvent::ItemSelected>()) {
                    const std::optional<K> key = store->key_at(row->index);
                    if (on_select && key) (*on_select)(*key);
                    // Called even when the row has no key any more, then with an empty vector.
                    if (on_change) (*on_change)(key ? std::vector<K>{*key} : std::vector<K>{});
                } else if (const auto* rows = event.get<PieceEvent::RowsSelected>()) {
                    if (!on_change) return;
                    std::vector<K> keys;
                    // Positions past the end are dropped: rows 0 and 5 of a three-item list give
                    // one key.
                    for (std::uint64_t index : rows->rows)
                        if (auto key = store->key_at(index)) keys.push_back(std::move(*key));
                    (*on_change)(keys);
                }
            });
    if (piece.selection)
        tree_attach_event_handler(node, [shared](const PieceEvent& event) {
            std::optional<std::uint64_t> position;
            if (const auto* row = event.get<PieceEvent::ItemSelected>())
                position = row->index;
            else if (const auto* rows = event.get<PieceEvent::RowsSelected>()) {
                // The binding holds a single value, so of several rows the first reported one
                // counts.
                if (!rows->rows.empty()) position = rows->rows.front();
            } else {
                // Leaving here keeps unrelated events from falling through and clearing the
                // selection.
                return;
            }
            // Stays none for an empty selection or a position without a key, and the binding is
            // then set to none.
            std::optional<std::uint64_t> value;
            if (position)
                if (auto key = shared->store->key_at(*position)) value = shared->selection->value_of(*key);
            // Must come before the write below: the selection effect compares the new value with
            // this echo to decide whether to scroll.
            shared->selection_echo.replace(value);
            shared->selection->set(value);
        });
    // The event is posted by the move callback of the list's description after the store has moved
    // the row, so `on_move` reports a move already made.
    if (piece.reorder)
        tree_attach_event_handler(node, [on_move = piece.reorder->on_move](const PieceEvent& event) {
            if (const auto* moved = event.get<PieceEvent::ListPair>()) on_move(moved->a, moved->b);
        });
    // As with moves, the row has already left the store when `on_delete` runs.
    if (piece.deletion)
        tree_attach_event_handler(node, [on_delete = piece.deletion->on_delete](const PieceEvent& event) {
            if (const auto* deleted = event.get<PieceEvent::ListValue>()) on_delete(deleted->value);
        });
    if (piece.leading_actions || piece.trailing_actions)
        tree_attach_event_handler(
            node, [leading = piece.leading_actions, trailing = piece.trailing_actions](const PieceEvent& event) {
                if (const auto* action = event.get<PieceEvent::RowAction>())
                    run_row_action(action->second != 0 ? trailing : leading, action->a, action->b);
            });
    if (piece.first_visible)
        tree_attach_event_handler(node, [signal = *piece.first_visible](const PieceEvent& event) {
            const auto* named = event.get<PieceEvent::Named>();
            // Named events are shared by kind, so the name decides whether this one is about
            // scrolling.
            if (named == nullptr || named->name != kFirstVisibleEvent) return;
            const std::optional<std::uint64_t> position = first_visible_position(named->number);
            // The signal is written only when the position differs, so repeated reports of the
            // same row notify nobody.
            if (position && untrack([&] { return signal.get(); }) != *position) signal.set(*position);
        });
}

// Collects the callbacks through which the native list reads and edits the rows. They capture
// copies of the piece's fields and shared pointers, never the piece itself, and look at the store
// afresh on each call.
template <class T, class K>
ListSpec list_spec_of(const std::shared_ptr<ListShared<T, K>>& shared, const ListPiece<T, K>& piece) {
    const auto store = shared->store;
    const NodeId node = shared->node;
    ListSpec spec;
    spec.row_height = list_row_height(piece.row_height);
    spec.row_count = [store] { return store->size(); };
    spec.row_key = [store](std::size_t position) { return store->key_hash_at(position); };
    spec.row_cell = [store, row = piece.row](std::uint64_t position, NodeId cell) {
        return make_cell(store, row, static_cast<std::size_t>(position), cell);
    };
    if (piece.reorder)
        spec.reorder = ListReorder{
            [reorder = *piece.reorder](std::size_t from, std::size_t to) { return move_target_of(reorder, from, to); },
            [shared, node](std::size_t from, std::size_t to) {
                // A refused move ends here, with no remembered hashes and no event.
                if (!shared->store->move_row(from, to)) return;
                {
                    auto ids = shared->section_ids.borrow_mut();
                    // The row takes its section id along until the next refresh recomputes the
                    // ids. `to` counts after the removal: moving 0 to 2 in a, b, c, d gives b, c,
                    // a, d. Without sections the ids are empty and this is skipped.
                    if (from < ids->size() && to < ids->size()) KeyedItemStore<T, K>::move_entry(*ids, from, to);
                }
                // Done before the event is posted, so the hashes are in place when the application
                // answers by changing its source.
                shared->remember_own_edit();
                tree_post_node_event(node.pack(), PieceEvent::ListPair{from, to});
            }};
    if (piece.deletion)
        spec.remove = ListDelete{[deletion = *piece.deletion](std::size_t position) {
                                     // Read at each query, so switching deletion off takes effect
                                     // without a new description.
                                     if (!piece_flag_read_untracked(deletion.enabled)) return false;
                                     // Without a `can_delete` callable every position may be
                                     // deleted.
                                     return !deletion.can_delete || (*deletion.can_delete)(position);
                                 },
                                 [shared, node](std::size_t position) {
                                     if (!shared->store->erase_at(position)) return;
                                     {
                                         auto ids = shared->section_ids.borrow_mut();
                                         // Guards the case without sections, where the list of ids
                                         // is empty.
                                         if (position < ids->size())
                                             ids->erase(ids->begin() + static_cast<std::ptrdiff_t>(position));
                                     }
                                     // Same order as for a move: edit, remember, then tell the
                                     // application.
                                     shared->remember_own_edit();
                                     tree_post_node_event(node.pack(), PieceEvent::ListValue{position});
                                 }};
    // Actions alone are not enough; without the callable that performs them no swipe is offered.
    if ((piece.leading_actions || piece.trailing_actions) && piece.perform_row_action)
        spec.swipe = ListSwipe{[leading = piece.leading_actions, trailing = piece.trailing_actions](
                                   std::size_t position, std::uint8_t edge) {
                                   // A nonzero edge means trailing, the same reading as in the
                                   // row-action handler.
                                   return display_actions(edge != 0 ? trailing : leading, position);
                               },
                               [store, node, perform = *piece.perform_row_action](
                                   std::size_t position, std::uint8_t edge, std::size_t index) {
                                   perform(store->size(), node, position, edge, index);
                               }};
    if (piece.sections)
        spec.sections = ListSections{[shared](std::size_t position) {
                                         // Answered from the cached ids; a position without one
                                         // reads as section 0.
                                         const auto ids = shared->section_ids.borrow();
                                         return position < ids->size() ? (*ids)[position] : std::uint64_t{0};
                                     },
                                     [store, header = piece.sections->header](std::uint64_t position, NodeId cell) {
                                         return make_cell(store, header, static_cast<std::size_t>(position), cell);
                                     }};
    spec.track_first_visible = piece.first_visible.has_value();
    return spec;
}

}  // namespace detail

// The order counts: the node exists before handlers attach to it, the description is applied and
// the store filled before the first reload asks for rows, and the effects come last.
template <class T, class K>
NodeId ListPiece<T, K>::build(NodeId parent) && {
    // An activation callback alone also makes the list selectable.
    const bool selectable = on_select || on_activate || on_selection_change || selection;
    const std::string delete_title =
        deletion && deletion->title ? struct_piece_text_resolve(*deletion->title) : std::string();
    const NodeId node = detail::mount_list_node(
        parent,
        detail::list_props_of(row_height, delete_title, on_activate.has_value(), selectable, list_option_a,
                              reorder.has_value(), deletion.has_value() && !sections.has_value(),
                              (leading_actions || trailing_actions) && perform_row_action,
                              piece_flag_read_untracked(editing), sections.has_value(), list_option_b, list_option_c));
    if (!items) panic("List built once");
    KeyedItems<T, K> source = std::move(*items);
    items.reset();

    auto shared = std::make_shared<detail::ListShared<T, K>>();
    shared->node = node;
    shared->store = std::make_shared<KeyedItemStore<T, K>>(std::move(source.items), std::move(source.key));
    if (sections) shared->section_of = sections->section_of;
    shared->selection = selection;

    detail::install_list_handlers(shared, *this);
    app_list_apply_spec(node, detail::list_spec_of(shared, *this));
    // Untracked, so an effect that happens to surround the build does not subscribe to the source;
    // the effect below does the subscribing.
    untrack([&] { shared->row_keys(); });
    app_list_reload_rows(node);

    reactive_effect_new(
        [shared, reveal = reveal_on_reload, ran = std::make_shared<bool>(false)] {
            // Has to run before the early return: the first run loads nothing new into view but
            // reads the source to track it.
            const std::vector<std::uint64_t> keys = shared->row_keys();
            if (!std::exchange(*ran, true)) return;
            untrack([&] {
                // Taken whether or not it matches, so one edit can hold back at most one reload.
                const std::optional<std::vector<std::uint64_t>> pending = shared->pending_keys.replace(std::nullopt);
                if (pending && *pending == keys) return;  // the list already shows its own edit
                app_list_reload_rows(shared->node);
                if (!pending && reveal) app_list_initial_scroll(shared->node);
                // A reload can shift positions, so the selected value is looked up again among the
                // new hashes.
                if (shared->selection) shared->apply_selection();
            });
        },
        1);
    if (scroll_trigger)
        effect_watch_new(
            [trigger = *scroll_trigger] {
                trigger();
                return 0;
            },
            [node](int) { app_list_initial_scroll(node); });
    if (scroll_to)
        effect_watch_new([signal = *scroll_to] { return signal.get(); },
                         [node](const std::optional<std::uint64_t>& row) {
                             if (row) app_list_scroll_to_row(node, *row);
                         });
    // Only a callable flag can change later; a fixed one was already passed at mounting.
    if (const FlagFn* flag = std::get_if<FlagFn>(&editing))
        effect_watch_new([flag = *flag] { return flag(); }, [node](bool on) { app_list_set_editing(node, on); });
    if (selection)
        reactive_effect_new(
            [shared, first = std::make_shared<bool>(true),
             last = std::make_shared<std::optional<std::optional<std::uint64_t>>>()] {
                const std::optional<std::uint64_t> value = shared->selection->current();
                // The first run goes on even when the value is none, since `last` is still unset
                // then.
                if (!*first && *last == value) return;
                untrack([&] {
                    const bool was_first = std::exchange(*first, false);
                    // Taken out as it is read, so an echo excuses one change only.
                    const auto echo = shared->selection_echo.replace(std::nullopt);
                    // Scrolls only for a change from outside. If the user picks a row with value
                    // 9, the echo is 9 and the list stays put; if the application then sets 4,
                    // there is no echo and row 4 is revealed.
                    shared->reveal_selection.replace(value && !was_first && !(echo && *echo == value));
                    shared->apply_selection();
                });
                *last = value;
            },
            0);
    if (selected_rows)
        reactive_effect_new(
            [rows = *selected_rows, node, last = std::make_shared<std::optional<std::vector<std::uint64_t>>>()] {
                std::vector<std::uint64_t> now = rows();
                // Until something has been shown `last` is unset, so the first run posts even an
                // empty selection.
                if (*last && **last == now) return;
                // The task copies the rows, which leaves `now` free to be moved into `last`
                // afterwards.
                untrack([&] { post_main([node, now] { app_list_select_rows(node, now); }); });
                *last = std::move(now);
            },
            0);
    return node;
}

}  // namespace vuro::pieces
