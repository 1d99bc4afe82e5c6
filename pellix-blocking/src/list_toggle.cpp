/*
 * Watches whether the preferences enable one list and writes later answers into the row's toggle,
 * holding its own copy of the id.
 */
#include "pellix/blocking/list_toggle.hpp"

#include <vuro/reactive/watch.hpp>

#include "pellix/preferences/blocking.hpp"

namespace pellix {

vuro::ReactiveKey adblock_list_toggle_follow(SourceId id, vuro::Signal<bool> toggle) {
    return vuro::effect_watch_new([id = std::move(id)] { return prefs_blocking_list_enabled(id); },
                                  [toggle](bool enabled, const auto&) { toggle.set(enabled); });
}

}  // namespace pellix
