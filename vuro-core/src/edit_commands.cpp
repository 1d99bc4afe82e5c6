#include "vuro/core/edit_commands.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/core/window_registry.hpp"
#include "vuro/reactive/batch.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro {
namespace {

bool dispatch(RefCell<SharedFn<void(std::uint8_t)>>& slot, std::uint8_t command) {
    const SharedFn<void(std::uint8_t)> handler = *slot.borrow();
    if (!handler) return false;
    reactive_batch([&] { handler(command); });
    return true;
}

void forget_search_field(NodeId field) {
    CoreThreadState* state = tree_core_state_ptr();
    if (state == nullptr) return;
    std::erase_if(*state->search_fields.borrow_mut(), [&](const auto& entry) { return entry.second == field; });
}

std::optional<NodeId> current_window_root() {
    if (auto scopes = tree_core_state().toolbar_scopes.borrow(); !scopes->empty()) return scopes->back().host;
    if (auto active = app_window_active_root()) return active;
    return tree_try_root_node();
}

}  // namespace

bool app_dispatch_undo_redo(std::uint8_t command) { return dispatch(tree_core_state().undo_redo_handler, command); }

void app_dispatch_edit_command(std::uint8_t command) { dispatch(tree_core_state().edit_command_handler, command); }

void app_register_search_field(NodeId field) {
    const std::optional<NodeId> host = current_window_root();
    if (!host) return;
    forget_search_field(field);
    tree_core_state().search_fields.borrow_mut()->emplace_back(*host, field);
    on_cleanup(reactive_current_owner(), [field] { forget_search_field(field); });
}

std::optional<NodeId> app_search_field_of_key_window() {
    const std::optional<NodeId> active = app_window_active_root();
    const std::optional<NodeId> root = active ? active : tree_try_root_node();
    if (!root) return std::nullopt;
    auto fields = tree_core_state().search_fields.borrow();
    for (auto entry = fields->rbegin(); entry != fields->rend(); ++entry)
        if (entry->first == *root) return entry->second;
    return std::nullopt;
}

void app_input_text(NodeId node, std::string_view text) {
    tree_set_text(node, text);
    tree_post_node_event(node.pack(), PieceEvent(PieceEvent::TextChanged{std::string(text)}));
}

}  // namespace vuro
