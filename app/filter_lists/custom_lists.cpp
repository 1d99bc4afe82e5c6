/*
 * Carries out the settings actions for blocking lists: adding or removing a custom list, updating,
 * and reloading the page afterwards. Adding and updating do nothing without a blocker.
 */
#include "filter_lists/custom_lists.hpp"

#include <algorithm>
#include <string>

#include "browser/navigation.hpp"
#include "browser/tab_set.hpp"
#include "pellix/adblock/blocking_signals.hpp"
#include "pellix/adblock/blocking_tasks.hpp"
#include "pellix/preferences/blocking.hpp"
#include "settings/settings_browser.hpp"
#include "vuro/base/text.hpp"
#include "vuro/reactive/scope.hpp"

namespace pellix {

void library_add_list_start(std::string_view address, const std::optional<Blocker>& blocker) {
    if (!blocker) return;
    const std::string trimmed(vuro::trim_white_space(address));
    // The status is set before the task starts, so it cannot overwrite one that the task writes.
    blocking_signals().add_list_status.set(AddListAdding{});
    adblock_app_custom_list_task(trimmed, *blocker);
}

void library_custom_list_remove(std::string_view id) {
    // The list is switched off before its records go, so no enabled id is left behind without a
    // source.
    if (vuro::untrack([&] { return prefs_blocking_list_enabled(id); })) prefs_blocking_list_toggle(id, false);
    CustomLists lists = prefs_custom_lists_peek();
    std::erase_if(lists.added, [&](const Source& source) { return source.id == id; });
    std::erase_if(lists.sources, [&](const SourceId& source) { return source == id; });
    prefs_custom_lists_set(lists);
}

void library_blocking_update_action(const std::optional<Blocker>& blocker) {
    if (blocker) adblock_app_update_task(*blocker);
}

void library_reload_offer_accept() {
    // The offer is withdrawn first, so it disappears even when there is no browser or selected tab
    // to reload.
    blocking_signals().reload_offer.set(false);
    const auto browser = settings_browser();
    if (!browser) return;
    if (const auto tab = signal_untrack_selected_tab(*browser)) browser_stop_or_reload(*tab);
}

}  // namespace pellix
