/*
 * Collects a thread's change records into undo steps. The listener made with the history fills
 * `pending`; opening an outermost group flushes what was there, and closing it turns what came
 * since into a step. Each push trims the old steps, drops the redo list and then refreshes the
 * signals from the lists, so the signals must be refreshed after every change to either list.
 */
#include "vuro/model/undo_history.hpp"

#include <exception>
#include <utility>

#include "vuro/base/panic.hpp"
#include "vuro/model/model_registry.hpp"

namespace vuro {

namespace {

std::string formatted_label(const UndoLabelFormatter& formatter, const UndoStep* step) {
    return step != nullptr ? formatter(step->label) : std::string();
}

}  // namespace

UndoHistory::UndoHistory(std::uint64_t limit_, UndoLabelFormatter formatter, std::optional<SelectionHooks> hooks)
    : can_undo(signal_new(false)),
      can_redo(signal_new(false)),
      undo_label(signal_new(std::string())),
      redo_label(signal_new(std::string())),
      limit(limit_),
      label_formatter(std::move(formatter)),
      selection_hooks(std::move(hooks)) {}

UndoHistory::~UndoHistory() {
    // An exception must not leave a destructor, so a failed detach ends the process with a
    // message.
    try {
        store_detach_undo_history(change_listener);
    } catch (...) {
        abort_process("undo history could not detach: " + current_panic_message(std::current_exception()));
    }
}

Rc<UndoHistory> store_undo_history_new(std::uint64_t limit, UndoLabelFormatter formatter,
                                       std::optional<SelectionHooks> hooks) {
    auto history = std::make_shared<UndoHistory>(limit, std::move(formatter), std::move(hooks));
    const std::uint64_t token = store_next_listener_token();
    // The listener holds the history weakly: the registry must not keep it alive.
    store_register_listener(token, [weak = Weak<UndoHistory>(history)](const ChangeRecord& record) {
        // Each record is copied, as the dispatcher keeps its own. A record that arrives when the
        // history is gone is ignored.
        if (auto h = weak.lock()) h->pending.borrow_mut()->push_back(record);
    });
    history->change_listener = token;
    // Matched by the detach in the destructor, which lowers the count again.
    store_attach_undo_recorder();
    return history;
}

UndoGroup::~UndoGroup() {
    // Empty after a move or an explicit end, so the level is not closed twice.
    if (!history_) return;
    contain_void("vuro_model::undo", "closing a dropped undo group failed", [this] { store_undo_group_end(*this); });
}

UndoGroup store_undo_group_begin(const Rc<UndoHistory>& history, std::string_view label) {
    if (history->group_depth == 0) {
        // Must come before the label is set, or the earlier records would become a step under this
        // group's name.
        store_undo_push_step(*history);
        history->group_label = label;
    }
    history->group_depth += 1;
    return UndoGroup(history);
}

void store_undo_group_end(UndoGroup& group) {
    // Taking the handle first makes a second end do nothing, and the local copy keeps the history
    // alive until the step is pushed.
    Rc<UndoHistory> history = std::exchange(group.history_, nullptr);
    if (!history) return;
    if (history->group_depth > 0) history->group_depth -= 1;
    if (history->group_depth != 0) return;
    store_undo_push_step(*history);
    // The push leaves the label in place when nothing was pending; without this reset it would
    // name a later, unrelated step.
    history->group_label.reset();
}

void store_undo_push_step(UndoHistory& history) {
    // Emptied up front, so changes emitted from here on, say by the selection capture, collect for
    // the next step.
    std::vector<ChangeRecord> changes = std::exchange(*history.pending.borrow_mut(), {});
    // Without changes there is no step, and the redo list survives.
    if (changes.empty()) return;
    // The group's label is used up here; outside a group the first change's label names the step.
    const std::string_view label =
        history.group_label ? *std::exchange(history.group_label, std::nullopt) : changes.front().label;
    SharedValue selection;
    {
        auto hooks = history.selection_hooks.borrow();
        if (hooks->has_value() && (*hooks)->capture) selection = (*hooks)->capture();
    }
    // Holds the trimmed steps until the function returns, so their values are not released while
    // the list is borrowed.
    std::deque<UndoStep> trimmed;
    {
        auto steps = history.undo_steps.borrow_mut();
        steps->push_back(UndoStep{std::move(changes), label, std::move(selection)});
        // With a limit of 3, a fourth step pushes out the oldest. With a limit of 0 the new step
        // goes too.
        while (steps->size() > history.limit) {
            trimmed.push_back(std::move(steps->front()));
            steps->pop_front();
        }
    }
    std::vector<UndoStep> redo = std::exchange(*history.redo_steps.borrow_mut(), {});
    store_undo_refresh_signals(history);
}

void store_undo_refresh_signals(UndoHistory& history) {
    // A copy, so the formatter's cell is not borrowed while it runs.
    const UndoLabelFormatter formatter = *history.label_formatter.borrow();
    {
        auto steps = history.undo_steps.borrow();
        history.can_undo.set_if_changed(!steps->empty());
        history.undo_label.set_if_changed(formatted_label(formatter, steps->empty() ? nullptr : &steps->back()));
    }
    {
        auto steps = history.redo_steps.borrow();
        history.can_redo.set_if_changed(!steps->empty());
        history.redo_label.set_if_changed(formatted_label(formatter, steps->empty() ? nullptr : &steps->back()));
    }
}

UndoSnapshot store_undo_snapshot(UndoHistory& history) {
    auto undo = history.undo_steps.borrow();
    auto redo = history.redo_steps.borrow();
    auto pending = history.pending.borrow();
    return UndoSnapshot{*undo, *redo, *pending};
}

void store_undo_restore(UndoHistory& history, UndoSnapshot snapshot) {
    // The swapped-out lists are released when `snapshot` goes, after every borrow.
    std::swap(*history.undo_steps.borrow_mut(), snapshot.undo_steps);
    std::swap(*history.redo_steps.borrow_mut(), snapshot.redo_steps);
    std::swap(*history.pending.borrow_mut(), snapshot.pending);
    store_undo_refresh_signals(history);
}

}  // namespace vuro
