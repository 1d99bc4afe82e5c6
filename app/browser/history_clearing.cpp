/*
 * Asks for a period, turns it into a cutoff and submits the deletion as a library edit, whose
 * reply goes to a spawned task. A dismissed or cancelled prompt ends before anything is submitted.
 */
#include "browser/history_clearing.hpp"

#include <string_view>
#include <variant>
#include <vector>

#include "browser/dialogs.hpp"
#include "browser/tab_closing.hpp"
#include "library/history_groups.hpp"
#include "library/library_queries.hpp"
#include "library/library_store.hpp"
#include "library/library_tasks.hpp"
#include "vuro/core/main_tasks.hpp"

namespace pellix {

void view_clear_history_since(const Browser& browser, HistoryClearPeriod period) {
    const std::int64_t now = browser_now_ms();
    // Computed before the edit is queued and captured by value, so a job that runs late still uses
    // the moment of the choice.
    const auto cutoff = view_history_clear_cutoff(period, now, view_local_utc_offsets());
    auto reply = library_store().submit_edit<std::uint64_t>(
        false, [cutoff](ModelContainer& c) { return library_history_delete_since(c, cutoff); });
    vuro::app_spawn_local(settings_clear_history_task(std::move(reply)));
    if (period == HistoryClearPeriod::Everything) browser_clear_closed_tabs(browser);
}

vuro::Task<void> browser_clear_history_task(Browser browser) {
    auto asked = view_choice_dialog_ask(view_clear_history_dialog());
    const std::optional<std::uint8_t> period = co_await asked;
    if (!period) co_return;
    view_clear_history_since(browser, static_cast<HistoryClearPeriod>(*period));
}

}  // namespace pellix
