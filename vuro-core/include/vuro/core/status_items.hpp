// The application's status items (notification-area entries) and whether
// they keep it running once its last window closes. The shell window that
// owns the items is asked for only when they keep the application running
// or are always present. User-interface thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "vuro/core/platform_records.hpp"

namespace vuro {

enum class StatusKeepRunning : std::uint8_t { Automatic = 0, Always = 1, Never = 2 };
enum class StatusPresence : std::uint8_t { Automatic = 0, Always = 1, Never = 2 };

struct StatusItemState {
    StatusKeepRunning policy = StatusKeepRunning::Automatic;
    StatusPresence presence_mode = StatusPresence::Automatic;
    std::uint8_t cached_presence = 2;  // 0 absent, 1 present, 2 not known
    std::vector<StatusIcon> items;
};

void app_status_items_set(std::vector<StatusIcon> items);
void app_status_set_policy(StatusKeepRunning policy);
void app_status_set_presence_mode(StatusPresence mode);

// Whether the application stays when its last window closes.
bool app_status_items_keep_running();
// Tells the tree host when the items keep the application running.
void app_status_items_sync();
// Once the backend is ready: the presence the mode and the items ask for.
void app_status_sync_presence();

}  // namespace vuro
