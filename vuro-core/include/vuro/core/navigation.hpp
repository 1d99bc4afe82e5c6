// The system back action and saved navigation state. Pieces that can undo a
// step of navigation register back handlers; the system back runs the one
// with the highest priority (then the deepest node, then the newest) whose
// conditions hold, and the platform is told whether a back would currently do
// anything. Navigation pieces keep their state across runs in the installed
// store.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/core/navigation_state.hpp"
#include "vuro/core/node_id.hpp"

namespace vuro {

// For each node, how many ancestors `parent_of` (node -> optional parent)
// walks through; a walk stops at 4096 so that a cycle cannot hang it.
template <class ParentOf>
std::vector<std::size_t> app_nav_item_depths(std::span<const NodeId> nodes, ParentOf&& parent_of) {
    constexpr std::size_t kDepthLimit = 4096;
    std::vector<std::size_t> depths(nodes.size(), 0);
    for (std::size_t index = 0; index < nodes.size(); ++index) {
        std::optional<NodeId> parent = parent_of(nodes[index]);
        while (parent && depths[index] < kDepthLimit) {
            ++depths[index];
            parent = parent_of(*parent);
        }
    }
    return depths;
}

std::uint64_t app_nav_register_back_handler(BackHandler handler);
// Runs the chosen handler's action; false when none qualifies.
bool app_nav_dispatch_system_back();
// The platform's back action: releases it when no handler qualifies.
void app_nav_system_back();
// Tells the platform when the answer changed; waits for the tree when it is in use.
void app_nav_sync_system_back();
// Once, when the backend is ready: a back request without a node runs the system back.
void app_nav_install_system_back_service();

void app_nav_state_store_install(std::shared_ptr<NavStateStore> store);
bool app_nav_state_store_installed();
std::optional<std::string> app_nav_state_load(std::string_view key);
void app_nav_state_save(std::string_view key, std::string_view value);

// A new tree: every registration, the id counter, the pending segments and
// the query start afresh; the published path, its listener and the store stay.
void app_nav_reset();

}  // namespace vuro
