// In-place write steps for the browser's collection signals (tab map, tab
// opening records, tab view times), for `Signal::update`. Each counts as a
// change, also when it finds nothing to edit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "browser/browser_state.hpp"

namespace pellix {

// Replaces an entry with that id.
inline auto tab_map_insert(TabId id, BrowserTab tab) {
    return [id, tab = std::move(tab)](TabMap& map) mutable { map.insert_or_assign(id, std::move(tab)); };
}

inline auto tab_map_remove(TabId id) {
    return [id](TabMap& map) { map.erase(id); };
}

inline auto tab_open_specs_insert(TabId id, TabSpec spec) {
    return [id, spec = std::move(spec)](PendingTabs& map) mutable { map.insert_or_assign(id, std::move(spec)); };
}

inline auto tab_open_specs_remove(TabId id) {
    return [id](PendingTabs& map) { map.erase(id); };
}

// Stamps the selected and the previously selected key with `time`, then
// drops entries of keys no longer in `keys`.
inline auto tab_view_times_on_select(std::optional<std::string> selected, std::optional<std::string> previous,
                                     std::int64_t time, std::vector<std::string> keys) {
    return [selected = std::move(selected), previous = std::move(previous), time,
            keys = std::move(keys)](ViewedTimes& times) {
        if (selected) times.insert_or_assign(*selected, time);
        if (previous) times.insert_or_assign(*previous, time);
        std::erase_if(times, [&](const auto& entry) {
            for (const auto& key : keys) {
                if (key == entry.first) return false;
            }
            return true;
        });
    };
}

inline auto tab_view_times_restore(std::string key, std::int64_t time) {
    return [key = std::move(key), time](ViewedTimes& times) mutable { times.insert_or_assign(std::move(key), time); };
}

}  // namespace pellix
