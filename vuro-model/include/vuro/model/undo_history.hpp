// The undo history of one thread's record stores. Its change listener appends
// every change record the thread emits to `pending`; group boundaries cut the
// pending records into labelled steps. Pushing a step trims the oldest steps
// beyond `limit` and empties the redo list. Four signals follow the lists:
// whether undo and redo are possible and the display labels of the next ones.
//
// Single thread: the history, its cells and its signals belong to the thread
// that created it; it is shared there by counted references only. While it
// lives it counts as a recorder, which turns the stores' captures on.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/model/change_record.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro {

struct UndoStep {
    std::vector<ChangeRecord> changes;  // in emission order
    std::string_view label;             // static text
    SharedValue selection;              // what the selection capture gave when pushed
};

// The capture callback runs whenever a step is pushed; `restore` and `clear`
// are held for the operations that replay steps.
struct SelectionHooks {
    SharedFn<SharedValue()> capture;
    SharedFn<void(const SharedValue&)> restore;
    SharedFn<void()> clear;
};

// A store's replay operations, each holding a copy of the store handle.
struct UndoHandlers {
    SharedFn<bool(RecordKey, std::string_view, const SharedValue&)> set_field;
    SharedFn<bool(RecordKey, const SharedValue&, std::optional<std::uint64_t>)> insert;
    SharedFn<bool(RecordKey)> remove;
    SharedFn<bool(RecordKey, std::uint64_t)> move;
};

// Turns a step label into display text; must not use the history.
using UndoLabelFormatter = SharedFn<std::string(std::string_view)>;

// Made by `store_undo_history_new`, which also registers it with the thread.
struct UndoHistory {
    UndoHistory(std::uint64_t limit, UndoLabelFormatter formatter, std::optional<SelectionHooks> hooks);
    UndoHistory(const UndoHistory&) = delete;
    UndoHistory& operator=(const UndoHistory&) = delete;
    // Detaches from the thread's registry, then releases everything.
    ~UndoHistory();

    Signal<bool> can_undo;
    Signal<bool> can_redo;
    Signal<std::string> undo_label;
    Signal<std::string> redo_label;
    std::uint64_t limit;
    RefCell<std::deque<UndoStep>> undo_steps;   // oldest at the front
    RefCell<std::vector<UndoStep>> redo_steps;  // the back one is the next redo
    RefCell<std::vector<ChangeRecord>> pending;
    std::optional<std::string_view> group_label;
    std::uint64_t group_depth = 0;
    RefCell<std::unordered_map<std::uint64_t, UndoHandlers>> handlers;  // by store id
    RefCell<UndoLabelFormatter> label_formatter;
    std::optional<std::uint64_t> change_listener;  // token while registered
    RefCell<std::optional<SelectionHooks>> selection_hooks;
};

// A history on the calling thread: four signals (false, false, "", "") under
// the current owner, its listener registered, one recorder more.
Rc<UndoHistory> store_undo_history_new(std::uint64_t limit, UndoLabelFormatter formatter,
                                       std::optional<SelectionHooks> hooks = std::nullopt);

// One open group level; ending it (explicitly, or by dropping it) closes the
// level. A stop while a dropped group closes is logged, not rethrown.
class UndoGroup {
public:
    explicit UndoGroup(Rc<UndoHistory> history) : history_(std::move(history)) {}
    UndoGroup(UndoGroup&& other) noexcept = default;
    UndoGroup& operator=(UndoGroup&&) = delete;
    ~UndoGroup();

    const Rc<UndoHistory>& history() const { return history_; }

private:
    friend void store_undo_group_end(UndoGroup& group);
    Rc<UndoHistory> history_;
};

struct UndoSnapshot {
    std::deque<UndoStep> undo_steps;
    std::vector<UndoStep> redo_steps;
    std::vector<ChangeRecord> pending;
};

// Opens a level. At depth 0 the pending records first become a step of their
// own and `label` (static text) names the group's step; inner labels are ignored.
UndoGroup store_undo_group_begin(const Rc<UndoHistory>& history, std::string_view label);
// Closes the group's level (once); back at depth 0 the pending records become one step.
void store_undo_group_end(UndoGroup& group);
// Copies of the three lists; the values inside the records are shared.
UndoSnapshot store_undo_snapshot(UndoHistory& history);
// Puts the snapshot's lists in place and refreshes the signals; the open
// group depth and label stay as they are.
void store_undo_restore(UndoHistory& history, UndoSnapshot snapshot);
void store_undo_push_step(UndoHistory& history);
void store_undo_refresh_signals(UndoHistory& history);

}  // namespace vuro
