// Typed writes to the recorder's signals. A disposed signal drops the value
// (the runtime notes the write); writing during a read of the same signal is
// the runtime's broken invariant.
#pragma once

#include <cstdint>
#include <string>

#include "vuro/reactive/signal.hpp"

namespace vuro::script {

inline void runner_signal_set_text(const Signal<std::string>& signal, std::string text) { signal.set(std::move(text)); }
// Notifies only on a change, so watchers of the flag do not re-run for nothing.
inline void runner_signal_set_flag(const Signal<bool>& signal, bool flag) { signal.set_if_changed(flag); }
inline void runner_signal_bump(const Signal<std::uint64_t>& signal) { signal.bump(); }

}  // namespace vuro::script
