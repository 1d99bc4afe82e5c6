// Keeps a picker's selected index and a preference in step. Each direction
// is an effect under the current owner (the picker row's), acting only on
// later changes, and writes only when the value differs, so a change on one
// side reaches the other once and its echo stops there. A preference value
// that no option holds leaves the selection alone; an index past the last
// option writes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vuro/prefs/typed.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro {

// The options' values in option order.
void bind_pref_to_picker(const PrefChoiceKey& key, std::vector<std::uint8_t> options, Signal<std::size_t> selected);
void bind_pref_to_picker(const PrefKey<std::string>& key, std::vector<std::string> options,
                         Signal<std::size_t> selected);
void bind_pref_to_picker(const PrefKey<std::int64_t>& key, std::vector<std::int64_t> options,
                         Signal<std::size_t> selected);

void bind_picker_to_pref(const PrefChoiceKey& key, std::vector<std::uint8_t> options, Signal<std::size_t> selected);
void bind_picker_to_pref(const PrefKey<std::string>& key, std::vector<std::string> options,
                         Signal<std::size_t> selected);
void bind_picker_to_pref(const PrefKey<std::int64_t>& key, std::vector<std::int64_t> options,
                         Signal<std::size_t> selected);

}  // namespace vuro
