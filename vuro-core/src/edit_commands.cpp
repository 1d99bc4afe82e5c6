/*
 * Tracks search fields by the toolbar host they were registered under, so the one for the key
 * window can be found, and feeds text into a node. A registration lasts until the current reactive
 * owner is cleaned up.
 */
#include "vuro/core/edit_commands.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/toolbar.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/core/window_registry.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro {
namespace {

void forget_search_field(NodeId field) {
    CoreThreadState* state = tree_core_state_ptr();
    if (state == nullptr) return;
    std::erase_if(*state->search_fields.borrow_mut(), [&](const auto& entry) { return entry.second == field; });
}

}  // namespace

void app_register_search_field(NodeId field) {
    const NodeId host = app_toolbar_scope_host();
    // Dropping any older entry first keeps one entry per field and moves a field registered again
    // to the end, under its new host.
    forget_search_field(field);
    tree_core_state().search_fields.borrow_mut()->emplace_back(host, field);
    on_cleanup(reactive_current_owner(), [field] { forget_search_field(field); });
}

std::optional<NodeId> app_search_field_of_key_window() {
    const std::optional<NodeId> active = app_window_active_root();
    const std::optional<NodeId> root = active ? active : tree_try_root_node();
    if (!root) return std::nullopt;
    auto fields = tree_core_state().search_fields.borrow();
    // Searching from the back lets the latest registration win: with (w, a) and then (w, b),
    // window w gets b.
    for (auto entry = fields->rbegin(); entry != fields->rend(); ++entry)
        if (entry->first == *root) return entry->second;
    return std::nullopt;
}

void app_input_text(NodeId node, std::string_view text) {
    tree_set_text(node, text);
    // The event carries its own copy of the text, so it does not depend on the caller's view.
    tree_post_node_event(node.pack(), PieceEvent(PieceEvent::TextChanged{std::string(text)}));
}

}  // namespace vuro
