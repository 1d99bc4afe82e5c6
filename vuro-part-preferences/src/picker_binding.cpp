/*
 * Ties a preference to a picker's selected index through a list of options, one direction per
 * function. From preference to index, follow_pref searches the list; from index to preference,
 * follow_picker looks up the position. A caller that binds both directions needs the same options
 * in the same order for both, or an index would stand for different values each way.
 */
#include "vuro/prefs/picker_binding.hpp"

#include <algorithm>
#include <utility>

#include "vuro/reactive/watch.hpp"

namespace vuro {
namespace {

// With options {10, 20, 30}, a preference of 20 selects index 1. A value that is not in the list
// leaves the selection as it was, and a value listed twice selects its first position.
template <class T>
void follow_pref(Signal<T> pref, std::vector<T> options, Signal<std::size_t> selected) {
    effect_watch_new([pref] { return pref.get(); },
                     [options = std::move(options), selected](const T& value) {
                         const auto it = std::ranges::find(options, value);
                         if (it != options.end())
                             selected.set_if_changed(static_cast<std::size_t>(it - options.begin()));
                     });
}

// The preference is looked up at each write, as the key names it, not kept.
template <class T, class Write>
void follow_picker(std::vector<T> options, Signal<std::size_t> selected, Write write) {
    effect_watch_new([selected] { return selected.get(); },
                     [options = std::move(options), write = std::move(write)](std::size_t index) {
                         // An index past the list, such as 3 with three options, writes nothing.
                         if (index < options.size()) write(options[index]);
                     });
}

}  // namespace

void bind_pref_to_picker(const PrefChoiceKey& key, std::vector<std::uint8_t> options, Signal<std::size_t> selected) {
    follow_pref(prefs_choice_signal(key), std::move(options), selected);
}

void bind_pref_to_picker(const PrefKey<std::string>& key, std::vector<std::string> options,
                         Signal<std::size_t> selected) {
    follow_pref(prefs_string_signal(key), std::move(options), selected);
}

void bind_pref_to_picker(const PrefKey<std::int64_t>& key, std::vector<std::int64_t> options,
                         Signal<std::size_t> selected) {
    follow_pref(prefs_i64_signal(key), std::move(options), selected);
}

void bind_picker_to_pref(const PrefChoiceKey& key, std::vector<std::uint8_t> options, Signal<std::size_t> selected) {
    // The key is captured by copy because the watch can run after the caller's reference is gone.
    follow_picker(std::move(options), selected,
                  [key](std::uint8_t value) { prefs_choice_signal(key).set_if_changed(value); });
}

void bind_picker_to_pref(const PrefKey<std::string>& key, std::vector<std::string> options,
                         Signal<std::size_t> selected) {
    follow_picker(std::move(options), selected, [key](const std::string& value) { prefs_string_set(key, value); });
}

void bind_picker_to_pref(const PrefKey<std::int64_t>& key, std::vector<std::int64_t> options,
                         Signal<std::size_t> selected) {
    follow_picker(std::move(options), selected, [key](std::int64_t value) { prefs_i64_set(key, value); });
}

}  // namespace vuro
