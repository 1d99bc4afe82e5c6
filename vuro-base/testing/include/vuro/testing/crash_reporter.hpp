// A test program that dies of a signal writes where it was, as the
// browser's programs do: without it, a crash in one run of the suite shows
// only that the program ended. Every test program's main calls this first,
// before any thread starts. Test code only.
#pragma once

#include <csignal>

#include "vuro/base/crash_stacks.hpp"

namespace vuro::testing {

inline void report_crashes() {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's own report of a fault names file and line; a handler
    // here would take its place.
    crash_stacks_install(crash_stacks_from_env(), {SIGABRT, SIGILL, SIGTRAP});
#else
    crash_stacks_install(crash_stacks_from_env(), {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP});
#endif
}

}  // namespace vuro::testing
