#include "browser/history_clearing.hpp"

#include <ctime>
#include <string_view>
#include <variant>
#include <vector>

#include "browser/tab_closing.hpp"
#include "library/library_queries.hpp"
#include "library/library_store.hpp"
#include "library/library_tasks.hpp"
#include "vuro/core/main_tasks.hpp"
#include "vuro/core/presentation.hpp"
#include "vuro/localization/localized_message.hpp"

namespace pellix {
namespace {

struct PeriodButton {
    std::string_view label;
    std::uint8_t role;  // 0 default, 1 cancel, 2 destructive
    std::uint8_t tag;
};

constexpr PeriodButton kPeriodButtons[] = {
    {"clear_last_hour", 0, 0}, {"clear_today", 0, 1}, {"clear_two_days", 0, 2},
    {"clear_all_history", 2, 3}, {"cancel", 1, kNoPeriod},
};

std::string text(std::string_view key) { return vuro::l10n_resolve_text(vuro::piece_l10n_message_new(key)); }

}  // namespace

std::int64_t browser_local_offset_seconds() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return 0;
    return local.tm_gmtoff;
}

void view_clear_history_since(const Browser& browser, HistoryClearPeriod period) {
    const auto cutoff = addr_history_cutoff(period, browser_now_ms(), browser_local_offset_seconds());
    auto reply = library_store().submit_edit<std::uint64_t>(
        false, [cutoff](ModelContainer& c) { return library_history_delete_since(c, cutoff); });
    vuro::app_spawn_local(settings_clear_history_task(std::move(reply)));
    if (period == HistoryClearPeriod::Everything) browser_clear_closed_tabs(browser);
}

vuro::Task<void> browser_clear_history_task(Browser browser) {
    vuro::PresentSpec::Dialog dialog;
    dialog.title = text("clear_history_prompt");
    dialog.message = text("clear_history_message");
    for (const PeriodButton& button : kPeriodButtons) {
        dialog.buttons.push_back(vuro::PresentButton{text(button.label), button.role});
    }
    vuro::PresentSpec spec{std::move(dialog)};
    auto request = vuro::app_present_request_new(std::move(spec));
    const vuro::PresentAnswer answer = co_await request;
    std::uint8_t tag = kNoPeriod;
    if (const auto* chosen = std::get_if<vuro::PresentAnswer::Button>(&answer.value)) {
        if (chosen->index < std::size(kPeriodButtons)) tag = kPeriodButtons[chosen->index].tag;
    }
    if (tag == kNoPeriod) co_return;
    view_clear_history_since(browser, static_cast<HistoryClearPeriod>(tag));
}

}  // namespace pellix
