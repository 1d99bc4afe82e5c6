// What the filter-list page does: adding a list by its address (downloaded
// and checked by the blocker through the HTTP client, then stored among the
// custom lists and switched on), removing an added list, updating the lists
// now, and the reload offered once new lists are in use. Every change is a
// preference write; the blocking watcher hands it to the blocker.
// User-interface thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pellix/adblock/blocker/blocker.hpp"
#include "vuro/base/callables.hpp"
#include "vuro/reactive/signal.hpp"

namespace pellix {

// Nothing happens without a blocker; else the add-list state turns to
// checking until the blocker's task reports added or failed.
void library_add_list_start(std::string_view address, const std::optional<Blocker>& blocker);
// Switches the list off when the level uses it, then drops it from the
// custom lists; an id that is not there leaves them unchanged.
void library_custom_list_remove(std::string_view id);
// The add-list field's submit and its button: adds the typed address unless
// it is blank or an earlier add is still running.
vuro::SharedFn<void()> view_add_filter_list(vuro::Signal<std::string> address, std::optional<Blocker> blocker);
// The remove button of an added list.
vuro::SharedFn<void()> view_remove_filter_list(std::string list_id);
// Starts the blocker's update task; nothing without a blocker.
void library_blocking_update_action(const std::optional<Blocker>& blocker);
// Clears the offer and reloads the selected tab of the settings' browser.
void library_reload_offer_accept();

}  // namespace pellix
