/*
 * Ties a control's signal to a preference with two watchers, one for each direction. A change on
 * one side writes the other, whose watcher then meets an equal value and writes nothing more, so
 * the exchange ends. Choice rows translate between an option's index and its value, while the flag
 * and list toggles are compared with the current level before anything is stored. The add-list
 * field has a single watcher, from the status to the field.
 */
#include "settings/settings_effects.hpp"

#include <algorithm>
#include <utility>

#include "pellix/adblock/blocker/engine_set.hpp"
#include "pellix/preferences/blocking.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/reactive/watch.hpp"

namespace pellix {
namespace {

template <class T>
vuro::Signal<std::size_t> choice_row(vuro::Signal<T> pref, std::vector<T> options, std::size_t unknown = 0) {
    // Read untracked, so the scope that builds the row does not depend on the preference; the
    // second watcher follows later changes.
    const T current = pref.get_untracked();
    const auto found = std::find(options.begin(), options.end(), current);
    auto selected =
        vuro::signal_new(found == options.end() ? unknown : static_cast<std::size_t>(found - options.begin()));
    vuro::effect_watch_new([selected] { return selected.get(); },
                           [pref, options](std::size_t index, std::size_t) {
                               // An index outside the options, which `unknown` may be, leaves the
                               // preference alone.
                               if (index < options.size()) pref.set_if_changed(options[index]);
                           });
    vuro::effect_watch_new([pref] { return pref.get(); },
                           [selected, options](const T& value, const T&) {
                               const auto at = std::find(options.begin(), options.end(), value);
                               if (at != options.end()) {
                                   selected.set_if_changed(static_cast<std::size_t>(at - options.begin()));
                               }
                           });
    return selected;
}

}  // namespace

vuro::Signal<std::size_t> settings_string_choice_row(const vuro::PrefKey<std::string>& key,
                                                     std::vector<std::string> options, std::size_t unknown) {
    return choice_row(vuro::prefs_string_signal(key), std::move(options), unknown);
}

vuro::Signal<std::size_t> settings_number_choice_row(const vuro::PrefKey<std::int64_t>& key,
                                                     std::vector<std::int64_t> options) {
    return choice_row(vuro::prefs_i64_signal(key), std::move(options));
}

bool blocking_flag_of_level(BlockingFlag flag) {
    const Level level = prefs_blocking_level_get();
    return flag == BlockingFlag::DocumentBlocking ? adblock_level_document_blocking(level)
                                                  : adblock_level_same_site_blocking(level);
}

void blocking_flag_effects(BlockingFlag flag, vuro::Signal<bool> toggle) {
    vuro::effect_watch_new([flag] { return blocking_flag_of_level(flag); },
                           [toggle](bool on, bool) { toggle.set(on); });
    vuro::effect_watch_new([toggle] { return toggle.get(); },
                           [flag](bool on, bool) {
                               // Choosing another level sets the toggle, which fires this watcher
                               // as well. Without the comparison that echo would store custom
                               // flags although nobody touched the toggle.
                               if (on == blocking_flag_of_level(flag)) return;
                               if (flag == BlockingFlag::DocumentBlocking) {
                                   // The flag that was not switched is passed as nullopt, so the
                                   // call gives a value for one flag only.
                                   prefs_blocking_custom_flags_set(on, std::nullopt);
                               } else {
                                   prefs_blocking_custom_flags_set(std::nullopt, on);
                               }
                           });
}

void blocking_list_effects(std::string list_id, vuro::Signal<bool> toggle) {
    vuro::effect_watch_new([list_id] { return prefs_blocking_list_enabled(list_id); },
                           [toggle](bool on, bool) { toggle.set(on); });
    vuro::effect_watch_new([toggle] { return toggle.get(); },
                           [list_id](bool on, bool) {
                               // The same guard against the echo: a toggle that was just set from
                               // the level already agrees with it and must not write the list set.
                               if (on != prefs_blocking_list_enabled(list_id)) prefs_blocking_list_toggle(list_id, on);
                           });
}

void blocking_add_list_done_effect(vuro::Signal<AddListStatus> status, vuro::Signal<std::string> field) {
    vuro::effect_watch_new([status] { return status.get(); },
                           [field](const AddListStatus& now, const AddListStatus&) {
                               // After a failure the field keeps the address as typed.
                               if (std::holds_alternative<AddListAdded>(now)) field.set(std::string());
                           });
}

}  // namespace pellix
