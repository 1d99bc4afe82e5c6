/*
 * Keeps per-window ambient values as reactive signals, along with the shield trigger and one-shot
 * frame callbacks, all stored in the core thread state. A window's record is made the first time
 * any function asks for it and lives until app_ambient_forget disposes its owner. Measured size
 * classes flow into the effective signal that readers follow, unless an override on the root
 * window holds them back; the measured value is still kept for when the override ends. Code that
 * can run foreign callbacks or cleanups first takes what it needs out of the borrowed lists, then
 * runs it once the borrow is over.
 */
#include "vuro/core/ambient.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "env.hpp"
#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/reactive/batch.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro {
namespace {

// The stash is emptied by the first record that takes it, so later windows fall through to the
// environment or to zeros. VURO_SAFE_AREA_TOP=44 gives {44, 0, 0, 0}; text that does not parse
// gives zeros.
SafeAreaInsets initial_safe_area(CoreThreadState& state) {
    if (state.stashed_safe_area) return *std::exchange(state.stashed_safe_area, std::nullopt);
    if (const auto text = detail::env_text("VURO_SAFE_AREA_TOP")) {
        if (const auto top = detail::parse_decimal(*text)) return {*top, 0, 0, 0};
    }
    return {0, 0, 0, 0};
}

void lay_out_if_dirty() {
    if (tree_is_installed()) tree_layout_if_dirty();
}

void set_effective(const AmbientRecord& record, SizeClass size_class) {
    // An unchanged class stops here, so neither the dependents nor the layout run again. The
    // untracked read keeps a calling effect from subscribing to the value it is about to write.
    if (record.effective.get_untracked() == size_class) return;
    record.effective.set(size_class);
    lay_out_if_dirty();
}

}  // namespace

AmbientRecord app_ambient_record(NodeId node) {
    CoreThreadState& state = tree_core_state();
    auto list = state.ambient.borrow_mut();
    // The mutable borrow lasts until the return, covering both the search and the insertion, so
    // nothing run while the signals are made may borrow this list again.
    for (const AmbientEntry& entry : *list)
        if (entry.node == node) return entry.record;
    const SafeAreaInsets insets = initial_safe_area(state);
    // Under an owner of its own below the root one: the record outlives the
    // piece that asked first, and goes with its window, not with the program.
    const OwnerKey owner = reactive_owner_new_child(reactive_root_owner());
    AmbientRecord record = with_owner(owner, [&] {
        return AmbientRecord{
            signal_new(std::optional<SizeClass>{}),
            signal_new(std::optional<SizeClass>{}),
            signal_new(false),
            signal_new(insets),
        };
    });
    list->push_back(AmbientEntry{node, record, owner});
    return record;
}

// Classifies a window by its width and a possibly corrected height. A 400 by 700 window with a
// matching entry of extra height 50 is classified as 400 by 750; the first match wins.
SizeClass app_size_class_for(NodeId window_root, double width, double height) {
    const std::optional<NodeId> tree_root = tree_try_root_node();
    double measured = height;
    {
        auto adjustments = tree_core_state().size_adjustments.borrow();
        for (const SizeAdjustment& entry : *adjustments) {
            // Both sides are compared exactly, so an entry stops applying as soon as the window
            // has any other size.
            if (entry.width != width || entry.height != height) continue;
            // An entry without a window stands for the tree's root; with no root installed it
            // matches nothing.
            const bool window_matches =
                entry.window ? *entry.window == window_root : tree_root && *tree_root == window_root;
            if (!window_matches) continue;
            measured = height + entry.extra_height;
            break;
        }
    }
    return size_class_from_size(width, measured);
}

// During a build the parent being built decides which record is read, otherwise the root does. The
// read is tracked, so a calling effect reruns when the class changes.
std::optional<SizeClass> app_window_size_class() {
    CoreThreadState* state = tree_core_state_get();
    if (state == nullptr || !tree_is_installed()) return std::nullopt;
    const std::optional<NodeId> node = state->build_parent ? state->build_parent : tree_try_root_node();
    if (!node) return std::nullopt;
    return app_ambient_size_class_of(*node);
}

std::optional<SizeClass> app_ambient_size_class_of(NodeId node) { return app_ambient_record(node).effective.get(); }

std::optional<SizeClass> app_ambient_size_class_untracked(NodeId node) {
    return app_ambient_record(node).effective.get_untracked();
}

void app_ambient_set_measured_size_class(NodeId node, SizeClass size_class) {
    const AmbientRecord record = app_ambient_record(node);
    // Stored even while overridden, because clearing the override returns to this value.
    record.measured.set(size_class);
    if (record.overridden.get_untracked()) return;
    set_effective(record, size_class);
}

void app_ambient_override_size_class(SizeClass size_class) {
    const AmbientRecord record = app_ambient_record(tree_root_node());
    // Raised before the effective value is written, so a measurement arriving during the reactions
    // to that write cannot replace the override.
    record.overridden.set(true);
    set_effective(record, size_class);
}

void app_ambient_clear_size_class_override() {
    const AmbientRecord record = app_ambient_record(tree_root_node());
    record.overridden.set(false);
    const std::optional<SizeClass> measured = record.measured.get_untracked();
    // With no measurement so far there is nothing to return to, and the effective class keeps its
    // present value.
    if (!measured) return;
    set_effective(record, *measured);
}

void app_ambient_set_safe_area(NodeId node, SafeAreaInsets insets) { app_ambient_record(node).safe_area.set(insets); }

void app_ambient_set_root_safe_area(SafeAreaInsets insets) { app_ambient_set_safe_area(tree_root_node(), insets); }

void app_ambient_stash_safe_area(SafeAreaInsets insets) { tree_core_state().stashed_safe_area = insets; }

void app_ambient_forget(NodeId node) {
    // Owners are gathered under the borrow and disposed after it, since disposal can run cleanups
    // that ask for ambient records again.
    std::vector<OwnerKey> owners;
    {
        auto list = tree_core_state().ambient.borrow_mut();
        std::erase_if(*list, [&](const AmbientEntry& entry) {
            if (entry.node != node) return false;
            owners.push_back(entry.owner);
            return true;
        });
    }
    for (const OwnerKey owner : owners) reactive_owner_dispose(owner);
    app_ambient_forget_adjustments(node);
}

void app_ambient_forget_adjustments(NodeId node) {
    auto adjustments = tree_core_state().size_adjustments.borrow_mut();
    // Entries without a window never equal a node, so those meant for the root survive this.
    std::erase_if(*adjustments, [&](const SizeAdjustment& entry) { return entry.window == node; });
}

namespace {
// Made under the root owner on first use; otherwise it would belong to whichever effect asked
// first and be disposed with it.
Trigger shield_signal() {
    CoreThreadState& state = tree_core_state();
    if (!state.shield_signal)
        state.shield_signal = with_owner(reactive_root_owner(), [] { return reactive_trigger_new(); });
    return *state.shield_signal;
}
}  // namespace

bool app_shield_active() {
    // Tracking comes before the list is read, so a caller that finds no shields still reruns after
    // app_shield_notify. The list itself notifies nobody.
    reactive_track(shield_signal().key);
    return !tree_core_state().shields.borrow()->empty();
}

void app_shield_notify() { reactive_trigger_notify(shield_signal()); }

std::uint64_t app_frame_register(FrameCallback callback) {
    CoreThreadState& state = tree_core_state();
    const std::uint64_t id = ++state.last_frame_callback_id;
    state.frame_callbacks.borrow_mut()->insert_or_assign(id, std::move(callback));
    return id;
}

// Runs a callback at most once. An unknown, cancelled or already fired id is ignored.
void app_frame_fire(std::uint64_t id, double frame_time) {
    std::optional<FrameCallback> callback;
    {
        auto callbacks = tree_core_state().frame_callbacks.borrow_mut();
        const auto found = callbacks->find(id);
        if (found == callbacks->end()) return;
        // Moved out and erased before the call, so the callback can register or cancel others, or
        // itself again, without meeting this borrow.
        callback.emplace(std::move(found->second));
        callbacks->erase(found);
    }
    reactive_batch([&] { (*callback)(frame_time); });
}

void app_frame_cancel(std::uint64_t id) {
    // Declared outside the block so that the callback's captures are destroyed after the borrow
    // ends; their destructors may come back to the frame list.
    std::optional<FrameCallback> dropped;
    {
        auto callbacks = tree_core_state().frame_callbacks.borrow_mut();
        const auto found = callbacks->find(id);
        if (found == callbacks->end()) return;
        dropped.emplace(std::move(found->second));
        callbacks->erase(found);
    }
}

}  // namespace vuro
