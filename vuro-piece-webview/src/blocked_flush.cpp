/*
 * Passes blocked loads to the handler in batches, pausing after each, and ends once its wait cell
 * is closed.
 */
#include "vuro/webview/blocked_flush.hpp"

#include "vuro/core/sleep.hpp"

namespace vuro::webview {

Task<void> blocked_loads_flush(std::shared_ptr<BlockedLoadBacklog> backlog, BlockedLoadHandler handler) {
    for (;;) {
        auto drained = backlog->drain();
        if (auto* loads = std::get_if<std::vector<BlockedLoad>>(&drained)) {
            handler(*loads);
            co_await app_sleep_new(kBlockedBatchMillis);
            continue;
        }
        std::shared_ptr<WakeCell> cell = std::get<std::shared_ptr<WakeCell>>(std::move(drained));
        if (co_await *cell == WakeCell::Outcome::Closed) co_return;
        // The pause after the first load lets others that follow closely gather, so they reach the
        // handler in one batch.
        co_await app_sleep_new(kBlockedBatchMillis);
    }
}

}  // namespace vuro::webview
