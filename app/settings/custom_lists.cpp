/*
 * Turns the filter-list page's buttons into preference writes, blocker tasks and changes to the
 * shared blocking signals. The two `view_` functions wrap an action in a callable that keeps its
 * own copies of what it needs, so a button can hold it after the page builder has returned. Adding
 * and removing meet in `add_list_status`, which both of them write.
 */
#include "settings/custom_lists.hpp"

#include <algorithm>
#include <string>
#include <variant>

#include "actions/library_actions.hpp"
#include "pellix/blocking/blocking_signals.hpp"
#include "pellix/blocking/blocking_tasks.hpp"
#include "pellix/preferences/blocking.hpp"
#include "settings/filter_list_texts.hpp"
#include "settings/settings_browser.hpp"
#include "vuro/base/text.hpp"
#include "vuro/reactive/scope.hpp"

namespace pellix {

void library_add_list_start(std::string_view address, const std::optional<Blocker>& blocker) {
    if (!blocker) return;
    const std::string trimmed(vuro::trim_white_space(address));
    // Set before the task starts, so that it cannot overwrite a result the task reports.
    blocking_signals().add_list_status.set(AddListAdding{});
    adblock_app_custom_list_task(trimmed, *blocker);
}

void library_custom_list_remove(std::string_view id) {
    // Untracked, so a caller running inside an effect does not come to depend on the list's
    // switch.
    if (vuro::untrack([&] { return prefs_blocking_list_enabled(id); })) prefs_blocking_list_toggle(id, false);
    CustomLists lists = prefs_custom_lists_peek();
    std::erase_if(lists.added, [&](const Source& source) { return source.id == id; });
    std::erase_if(lists.sources, [&](const SourceId& source) { return source == id; });
    prefs_custom_lists_set(lists);
    // The message that the list was added goes with the list.
    const auto& status = blocking_signals().add_list_status;
    const AddListStatus now = status.get_untracked();
    // Only a message about this very list is cleared; one about another list, or an add still
    // being checked, stays.
    if (const auto* added = std::get_if<AddListAdded>(&now); added != nullptr && added->id == id) {
        status.set(AddListIdle{});
    }
}

vuro::SharedFn<void()> view_add_filter_list(vuro::Signal<std::string> address, std::optional<Blocker> blocker) {
    return vuro::SharedFn<void()>([address, blocker] {
        if (!vuro::untrack([&] { return library_add_list_enabled(address); })) return;
        library_add_list_start(address.get_untracked(), blocker);
    });
}

vuro::SharedFn<void()> view_remove_filter_list(std::string list_id) {
    return vuro::SharedFn<void()>([list_id] { library_custom_list_remove(list_id); });
}

void library_blocking_update_action(const std::optional<Blocker>& blocker) {
    if (blocker) adblock_app_update_task(*blocker);
}

void library_reload_offer_accept() {
    if (const auto browser = settings_browser()) {
        view_reload_for_blocking (*browser)();
        return;
    }
    blocking_signals().reload_offer.set(false);
}

}  // namespace pellix
