// The registries of the thread's core state that pieces and the application
// fill while they build: URL handlers, lifecycle handlers per phase, one
// row-move handler per list node, and the stack of open toolbar scopes; and
// building an existing node as the content of a window root. Each registry
// operation is one short exclusive access and never touches the tree.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "vuro/base/callables.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/core/open_url.hpp"
#include "vuro/core/registry_records.hpp"

namespace vuro {

// Appends another reference to the handler; the caller keeps its own.
void app_register_url_handler(const OpenUrlHandler& handler);

void app_lifecycle_register(LifecyclePhase phase, LifecycleHandler handler);
// Registers, then, with a tree installed, warns once per phase that the
// running backend never delivers.
void on_lifecycle(LifecyclePhase phase, LifecycleHandler handler);

// The list service's row-move handler of a list node (its type is that
// service's); answers the handler it replaced.
std::shared_ptr<void> app_list_register(NodeId list, std::shared_ptr<void> handler);
std::shared_ptr<void> app_list_handler(NodeId list);

void tree_toolbar_scope_push(NodeId owner, std::uint8_t placement, NodeId host, SharedFn<bool()> active);
// Popping an empty stack does nothing.
void tree_toolbar_scope_pop();
std::optional<ToolbarScope> tree_toolbar_scope_top();

// Moves an existing node, with its subtree, under a window root with that
// root as the current build parent; where the tree refuses (a stale node, a
// root, a cycle) the root gets a spacer instead.
void tree_build_node_under_root(NodeId window_root, NodeId content);

}  // namespace vuro
