// Named, detached background threads. Linux keeps at most 15 bytes of a
// thread's name, so longer names are shortened by one fixed rule: a leading
// "vuro-" becomes "v-", and what is still too long keeps its first 15 bytes
// (cut back to a whole UTF-8 character). "vuro-persistence" therefore shows
// as "v-persistence"; "vuro-blocking" and "vuro-timers" fit as they are.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "vuro/base/callables.hpp"

namespace vuro {

inline constexpr std::size_t kThreadNameLimit = 15;
inline constexpr std::size_t kBackgroundStackSize = 2 * 1024 * 1024;

// The name the operating system is given for `name`.
std::string os_thread_name(std::string_view name);

// Names the calling thread (shortened as above).
void set_current_thread_name(std::string_view name);
// The calling thread's name as the operating system reports it.
std::string current_thread_name();

// Starts a detached thread with the given stack size that names itself and
// runs `body`. False when the thread could not be created; `body` is then
// destroyed unrun.
bool spawn_detached_thread(std::string_view name, std::size_t stack_size, OnceFn<void()> body);

}  // namespace vuro
