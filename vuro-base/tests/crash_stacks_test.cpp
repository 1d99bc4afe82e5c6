/*
 * Crashes forked children on purpose and checks the report that the installed handlers write. Each
 * child points its standard error at a pipe, installs the handlers and runs one crash function,
 * while the parent collects the text and the way the child ended. One test reads the failing
 * thread's own report for several kinds of crash; the other asks for all threads, which needs gdb
 * and leave to trace. Crashing in a child keeps the test program itself alive.
 */
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "child_ending.hpp"
#include "vuro/base/crash_stacks.hpp"

namespace vuro {
namespace crash_stacks_test {
namespace {

using child_ending::Ending;

// Runs `crash` in a child that writes its stacks to a pipe read here.
Ending crashed_child(CrashStacks which, void (*crash)()) {
    int pipe_ends[2];
    // The empty result has signal 0, which fails the callers' check for the expected signal.
    if (::pipe(pipe_ends) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_ends[0]);
        ::dup2(pipe_ends[1], STDERR_FILENO);
        // Installed in the child after the redirection, so the test program's own handlers stay as
        // they were. A crash function that returns leads to exit code 0, which the callers see as
        // a missing signal.
        crash_stacks_install(which, {SIGSEGV, SIGABRT});
        crash();
        std::_Exit(0);
    }
    ::close(pipe_ends[1]);
    // The parent's copy of the write end had to be closed first: while it is open, the read never
    // meets the end of the pipe.
    return child_ending::read_until_ended(child, pipe_ends[0]);
}

void write_through(std::uintptr_t address) {
    // The outer volatile hides the address from the optimiser and the inner one keeps the store,
    // so the faulting write really takes place.
    volatile int* volatile target = reinterpret_cast<volatile int*>(address);
    *target = 1;
}

// A page given back just before: nothing is mapped there.
void write_to_unmapped_page() {
    // Mapping first yields an address that is valid for the process, so the fault is a missing
    // page and not a malformed address.
    void* mapped = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ::munmap(mapped, 4096);
    write_through(reinterpret_cast<std::uintptr_t>(mapped));
}
// Outside the address space: the kernel names no address for it.
void write_to_non_canonical() { write_through(0x8000'0000'0000'0000ull); }
void abort_here() { std::abort(); }

TEST(CrashStacks, NameTheSignalItsCauseAndTheFailingThreadsFrames) {
    struct Case {
        const char* name;
        void (*crash)();
        int signal;
        std::string header_start;
        std::string header_rest;  // later on the header line
    };
    // The header is checked in two pieces where a varying part, the address or the process number,
    // stands between them.
    const Case cases[] = {
        {"unmapped page", &write_to_unmapped_page, SIGSEGV, "VURODBG crash stacks: SIGSEGV at 0x",
         " (nothing mapped at the address) in thread "},
        {"protection fault", &write_to_non_canonical, SIGSEGV,
         "VURODBG crash stacks: SIGSEGV at 0x0 (a protection fault, which names no address)", " in thread "},
        {"abort", &abort_here, SIGABRT, "VURODBG crash stacks: SIGABRT (sent by process ", ") in thread "},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const Ending ending = crashed_child(CrashStacks::FailingThread, each.crash);
        // Reporting must not swallow the crash: the child still has to die of the signal that
        // started the report.
        EXPECT_EQ(ending.signal, each.signal) << ending.output;
        EXPECT_TRUE(ending.output.starts_with(each.header_start)) << ending.output;
        // Cut to the first line, so that a match further down cannot stand in for the header.
        const std::string header = ending.output.substr(0, ending.output.find('\n'));
        EXPECT_NE(header.find(each.header_rest), std::string::npos) << header;
        const std::size_t frames = ending.output.find("\nthe failing thread, from inside:\n");
        ASSERT_NE(frames, std::string::npos) << ending.output;
        // Searching from the section's title on makes sure the frame address belongs to that
        // section.
        EXPECT_NE(ending.output.find("[0x", frames), std::string::npos) << ending.output;
        EXPECT_TRUE(ending.output.ends_with("\nVURODBG crash stacks end\n")) << ending.output;
        EXPECT_EQ(ending.output.find("every thread"), std::string::npos) << ending.output;
    }
}

void crash_beside_a_named_thread() {
    // The second thread only waits, giving the debugger a thread other than the failing one to
    // find by name.
    std::thread([] {
        ::pthread_setname_np(::pthread_self(), "held-thread");
        for (;;) ::pause();
    }).detach();
    write_to_unmapped_page();
}

TEST(CrashStacks, EveryThreadComesFromTheDebuggerWhereTheMachineLetsItAttach) {
    // The shell's lookup gives a nonzero status where gdb is not installed.
    if (std::system("command -v gdb > /dev/null 2>&1") != 0) GTEST_SKIP() << "no gdb";
    const Ending ending = crashed_child(CrashStacks::EveryThread, &crash_beside_a_named_thread);
    EXPECT_EQ(ending.signal, SIGSEGV) << ending.output;
    const std::size_t threads = ending.output.find("\nevery thread, as gdb reads them:\n");
    ASSERT_NE(threads, std::string::npos) << ending.output;
    EXPECT_TRUE(ending.output.ends_with("\nVURODBG crash stacks end\n")) << ending.output;
    // A machine that forbids tracing leaves gdb's refusal in place of the stacks.
    if (ending.output.find("ptrace: ", threads) != std::string::npos) return;
    EXPECT_NE(ending.output.find("\"held-thread\"", threads), std::string::npos) << ending.output;
    // gdb prints this marker for a signal frame, so its presence shows that the stack was read
    // while the handler was running.
    EXPECT_NE(ending.output.find("<signal handler called>", threads), std::string::npos) << ending.output;
}

}  // namespace
}  // namespace crash_stacks_test
}  // namespace vuro
