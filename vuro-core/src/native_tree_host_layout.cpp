// Layout invalidation and the layout pass's end step, which destroys the
// native views of removed nodes once their native parents have let go.
#include <utility>

#include "native_tree_host_internal.hpp"
#include "vuro/core/native_tree_host.hpp"

namespace vuro {

using tree_host_detail::stop_no_root;

// Marks measurements and placement as stale, then has layout_pass clear the dirty flag and work
// off the native destroys queued by dispose_subtree. With the flag clear the pass returns before
// it looks at the queue, so queued views wait for a pass that finds layout dirty.
void NativeTreeHost::invalidate_layout(NodeId node) { invalidate_upward(node); }

void NativeTreeHost::mark_layout_dirty() { layout_dirty_ = true; }

void NativeTreeHost::invalidate_all_layout() {
    nodes_.for_each([](SlotKey, TreeNode& record) {
        record.needs_measure = true;
        record.needs_place = true;
        record.measure_cache.clear();
    });
    for (auto& [list, state] : list_states_)
        for (auto& [row, entry] : state.cells) entry.measured_width.reset();
    for (auto& [tree, state] : tree_states_)
        for (auto& [row, entry] : state.rows) entry.measured_width.reset();
    layout_dirty_ = true;
}

void NativeTreeHost::layout_pass() {
    if (!layout_dirty_) return;
    // Cleared before the work, so a mark made by a backend call during the pass survives for the
    // next one. The queue is swapped out for the same reason: new entries cannot disturb the loop.
    layout_dirty_ = false;
    std::vector<PendingNativeDestroy> destroys = std::exchange(pending_native_destroys_, {});
    for (const PendingNativeDestroy& entry : destroys) {
        // The hook needs the element while it still exists, so it must run before the destroy
        // call.
        backend_->tk_renderer_destroy_hook(entry.kind, entry.element);
        backend_->tk_destroy_element(entry.element);
    }
}

void NativeTreeHost::set_main_root_size(double width, double height) {
    if (roots_.empty()) stop_no_root();
    RootEntry& main = roots_.front();
    // An unchanged size returns here and causes no new layout.
    if (main.width == width && main.height == height) return;
    main.width = width;
    main.height = height;
    invalidate_upward(main.root);
}

}  // namespace vuro
