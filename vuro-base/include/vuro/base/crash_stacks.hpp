// Where a process that dies of a signal was: written from its fatal-signal
// handler, so a crash seen once in a test run leaves more than its address.
// The failing thread's frames come from the unwinder inside the process;
// every thread's stack comes from gdb, started from the handler and
// attached from outside, when the process asks for it and gdb is on the
// PATH. Whatever the machine refuses (no gdb, no tracing) leaves the
// failing thread's frames alone, never a hang or a second crash.
//
// Everything that needs memory or the file system is done beforehand by
// `crash_stacks_prepare`; the writer itself makes only async-signal-safe
// calls.
#pragma once

#include <csignal>
#include <initializer_list>

namespace vuro {

enum class CrashStacks { FailingThread, EveryThread };

// VURO_CRASH_THREADS=1 asks for every thread's stack; otherwise the failing
// thread's.
CrashStacks crash_stacks_from_env();

// Loads the unwinder and looks gdb up; call while the process is sound and
// again to change what is written.
void crash_stacks_prepare(CrashStacks which);

// From a handler of `signal`: a header line naming the signal, its cause and
// the thread, then the stacks, to `fd`. Returns once gdb has let go.
void crash_stacks_write(int fd, int signal, const siginfo_t* info);

// For a process with no crash reporter of its own: prepares, and writes the
// stacks on each of these signals before the process ends of it as it
// would have without the handler.
void crash_stacks_install(CrashStacks which, std::initializer_list<int> signal_numbers);

}  // namespace vuro
