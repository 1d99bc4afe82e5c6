// Test hooks of the core: reads of the thread's executor and status record,
// and a way to drop queued tree actions, for tests that check what the
// public operations left behind. The program never calls them.
#pragma once

#include <cstddef>

#include "vuro/core/status_items.hpp"

namespace vuro {

// Tasks spawned on the main executor that have not finished.
std::size_t app_pending_task_count();
// The thread's status record; borrowed only for the moment of the copy.
StatusItemState app_status_items_snapshot();
// Drops every queued tree action without running it.
void tree_action_queue_clear();

}  // namespace vuro
