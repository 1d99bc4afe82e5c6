// The task that reports a view's blocked loads to the application: one call
// of the handler per batch, at most one batch per 100 ms. It waits on the
// backlog's wake cell, without polling, while nothing is blocked, and ends
// when the backlog gives its cell up. Runs on the user-interface thread.
#pragma once

#include <memory>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/base/futures.hpp"
#include "vuro/webview/blocked_backlog.hpp"

namespace vuro::webview {

using BlockedLoadHandler = SharedFn<void(const std::vector<BlockedLoad>&)>;

inline constexpr std::uint32_t kBlockedBatchMillis = 100;

Task<void> blocked_loads_flush(std::shared_ptr<BlockedLoadBacklog> backlog, BlockedLoadHandler handler);

}  // namespace vuro::webview
