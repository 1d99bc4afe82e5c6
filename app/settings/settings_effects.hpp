// The settings page's two-way bindings: a choice row's selected index and
// its preference, the document-blocking and same-site toggles and the
// blocking level, each filter list's toggle and the level's list set, and
// the add-list field that empties once a list was added. Both directions
// write only values that differ, so a change on either side settles after
// one round trip. User-interface thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pellix/blocking/blocking_signals.hpp"
#include "vuro/prefs/typed.hpp"
#include "vuro/reactive/signal.hpp"

namespace pellix {

// The row's selected index, starting at the current value's option (at
// `unknown` when none matches), with its two effects. A later value that
// matches no option leaves the row where it is.
vuro::Signal<std::size_t> settings_string_choice_row(const vuro::PrefKey<std::string>& key,
                                                     std::vector<std::string> options, std::size_t unknown = 0);
vuro::Signal<std::size_t> settings_number_choice_row(const vuro::PrefKey<std::int64_t>& key,
                                                     std::vector<std::int64_t> options);

enum class BlockingFlag : std::uint8_t { DocumentBlocking, SameSiteBlocking };
// The toggle's value under the current level; tracked.
bool blocking_flag_of_level(BlockingFlag flag);
// Both directions between a toggle and the level.
void blocking_flag_effects(BlockingFlag flag, vuro::Signal<bool> toggle);
// Both directions between a filter list's toggle and the level's list set.
void blocking_list_effects(std::string list_id, vuro::Signal<bool> toggle);
// Empties the add-list field when a list has been added.
void blocking_add_list_done_effect(vuro::Signal<AddListStatus> status, vuro::Signal<std::string> field);

}  // namespace pellix
