/*
 * Answers questions that automation asks about nodes: which host a toolbar member is bound to,
 * which modifiers are being simulated and what text identifies a node. Bindings live in the core
 * thread state, the modifiers in a thread-local.
 */
#include "vuro/core/automation_support.hpp"

#include <algorithm>
#include <utility>

#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/tree_access.hpp"

namespace vuro {
namespace {

// The user-interface thread's override; plain data, so it outlives no one.
thread_local std::optional<ModifierSet> t_synthetic_modifiers;

}  // namespace

void app_toolbar_scope_bind(NodeId node, NodeId host) {
    auto members = tree_core_state().toolbar_scope_members.borrow_mut();
    // Dropping the old pair first keeps each node bound to at most one host, while a host may have
    // many members.
    std::erase_if(*members, [&](const auto& member) { return member.second == node; });
    members->emplace_back(host, node);
}

std::optional<NodeId> app_toolbar_scope_host_of(NodeId node) {
    auto members = tree_core_state().toolbar_scope_members.borrow();
    for (const auto& [host, member] : *members)
        if (member == node) return host;
    return std::nullopt;
}

// Passing no value ends the override.
void app_synthetic_modifiers_set(std::optional<ModifierSet> modifiers) { t_synthetic_modifiers = modifiers; }

std::optional<ModifierSet> app_synthetic_modifiers() { return t_synthetic_modifiers; }

// A non-empty element id wins over the identifier in the semantics; an empty string counts as
// missing in both.
std::optional<std::string> app_node_identity_text(NodeId node) {
    if (auto id = tree_element_id_of(node.pack()); id && !id->empty()) return id;
    const std::optional<Semantics> semantics = tree_semantics_of(node.pack());
    if (semantics && semantics->identifier && !semantics->identifier->empty()) return semantics->identifier;
    return std::nullopt;
}

}  // namespace vuro
