/*
 * Watches the three preference texts but decides on the settings read from them, so only a real
 * difference from the blocker's own settings is handed on.
 */
#include "pellix/blocking/prefs_watch.hpp"

#include <string>
#include <tuple>

#include <vuro/prefs/typed.hpp>
#include <vuro/reactive/watch.hpp>

#include "pellix/preferences/blocking.hpp"
#include "pellix/preferences/keys.hpp"

namespace pellix {

vuro::ReactiveKey adblock_blocking_prefs_watch(Blocker blocker, BlockingSettingsChanged changed) {
    return vuro::effect_watch_new(
        [] {
            // Reading all three here makes a change of one enough to run the callback.
            return std::tuple{vuro::prefs_string_signal(kPrefBlockingLevel).get(),
                              vuro::prefs_string_signal(kPrefBlockingCustom).get(),
                              vuro::prefs_string_signal(kPrefBlockingSites).get()};
        },
        [blocker = std::move(blocker), changed = std::move(changed)](const auto&, const auto&) {
            BlockerSettings settings = prefs_blocking_settings_read();
            // Preferences put back by a refused settings task equal the snapshot and stop here;
            // otherwise they would be staged again.
            if (settings == adblock_settings_snapshot(blocker)) return;
            changed(std::move(settings));
        });
}

}  // namespace pellix
