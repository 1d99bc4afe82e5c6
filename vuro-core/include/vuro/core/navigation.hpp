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
#include <string>
#include <string_view>

#include "vuro/core/navigation_state.hpp"

namespace vuro {

std::uint64_t app_nav_register_back_handler(BackHandler handler);
// Runs the chosen handler's action; false when none qualifies.
bool app_nav_dispatch_system_back();
// The platform's back action: releases it when no handler qualifies.
void app_nav_system_back();
// Tells the platform when the answer changed; waits for the tree when it is in use.
void app_nav_sync_system_back();

void app_nav_state_store_install(std::shared_ptr<NavStateStore> store);
bool app_nav_state_store_installed();
std::optional<std::string> app_nav_state_load(std::string_view key);
void app_nav_state_save(std::string_view key, std::string_view value);

// A new tree: every registration, the id counter, the pending segments and
// the query start afresh; the published path, its listener and the store stay.
void app_nav_reset();

}  // namespace vuro
