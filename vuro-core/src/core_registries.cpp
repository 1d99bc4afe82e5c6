/*
 * Fills and reads handler lists, list handlers and toolbar scopes, all held in the state behind
 * tree_core_state(). A registry is borrowed just for the statement or block that touches it, so
 * the borrow is over when the caller goes on. Toolbar scopes form a stack: push and pop must pair
 * up, and top returns a copy of the innermost one.
 */
#include "vuro/core/core_registries.hpp"

#include <utility>

#include "vuro/core/container_layouts.hpp"
#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/lifecycle.hpp"
#include "vuro/core/tree_access.hpp"

namespace vuro {

void app_register_url_handler(const OpenUrlHandler& handler) {
    tree_core_state().url_handlers.borrow_mut()->push_back(handler);
}

void app_lifecycle_register(LifecyclePhase phase, LifecycleHandler handler) {
    (*tree_core_state().lifecycle_handlers.borrow_mut())[static_cast<std::size_t>(phase)].push_back(std::move(handler));
}

void on_lifecycle(LifecyclePhase phase, LifecycleHandler handler) {
    app_lifecycle_register(phase, std::move(handler));
    // The handler is stored either way; the check for an unsupported phase needs an installed
    // tree, so an earlier registration passes without it.
    if (tree_is_installed()) app_lifecycle_warn_unsupported(phase);
}

std::shared_ptr<void> app_list_register(NodeId list, std::shared_ptr<void> handler) {
    auto lists = tree_core_state().list_handlers.borrow_mut();
    // A list without a handler gets an empty slot here, so its first registration returns null; a
    // later one hands the replaced handler back to the caller.
    std::shared_ptr<void>& slot = (*lists)[list];
    return std::exchange(slot, std::move(handler));
}

std::shared_ptr<void> app_list_handler(NodeId list) {
    const auto lists = tree_core_state().list_handlers.borrow();
    const auto found = lists->find(list);
    return found != lists->end() ? found->second : nullptr;
}

void tree_toolbar_scope_push(NodeId owner, std::uint8_t placement, NodeId host, SharedFn<bool()> active) {
    tree_core_state().toolbar_scopes.borrow_mut()->push_back({owner, host, std::move(active), placement});
}

void tree_toolbar_scope_pop() {
    // Declared outside the block so that the scope and its active closure are destroyed after the
    // borrow ends; a destructor that reaches the toolbar scopes would otherwise meet the open
    // borrow.
    std::optional<ToolbarScope> popped;
    {
        auto scopes = tree_core_state().toolbar_scopes.borrow_mut();
        if (scopes->empty()) return;
        popped = std::move(scopes->back());
        scopes->pop_back();
    }
}

std::optional<ToolbarScope> tree_toolbar_scope_top() {
    const auto scopes = tree_core_state().toolbar_scopes.borrow();
    if (scopes->empty()) return std::nullopt;
    return scopes->back();
}

void tree_build_node_under_root(NodeId window_root, NodeId content) {
    BuildParentScope scope(window_root);
    if (tree_move_node(content, window_root)) return;
    app_mount_layout_node(window_root, std::make_shared<NaturalLayout>(), LayoutParams{.flexible = 1}, 0);
}

}  // namespace vuro
