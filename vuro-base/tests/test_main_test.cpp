#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "child_ending.hpp"

namespace vuro {
namespace test_main_test {
namespace {

// Run only by the test below, in a program of their own.
TEST(TestMainChild, DISABLED_Aborts) { std::abort(); }

TEST(TestMainChild, DISABLED_Faults) {
    void* mapped = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ::munmap(mapped, 4096);
    *static_cast<volatile int*>(mapped) = 1;
}

using child_ending::Ending;

// This very program, as ctest starts it, running one test: its standard
// output and error both come back here.
Ending run_this_program(const std::string& test) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_ends[0]);
        ::dup2(pipe_ends[1], STDOUT_FILENO);
        ::dup2(pipe_ends[1], STDERR_FILENO);
        // The failing thread's frames are enough here, and come without
        // waiting on a debugger.
        ::unsetenv("VURO_CRASH_THREADS");
        const std::string filter = "--gtest_filter=" + test;
        char also[] = "--gtest_also_run_disabled_tests";
        char* arguments[] = {const_cast<char*>("/proc/self/exe"), const_cast<char*>(filter.c_str()), also, nullptr};
        ::execv("/proc/self/exe", arguments);
        ::_exit(127);
    }
    ::close(pipe_ends[1]);
    return child_ending::read_until_ended(child, pipe_ends[0]);
}

TEST(TestMain, AProgramThatDiesOfASignalWritesItsTestAndTheFailingThreadsFrames) {
    struct Case {
        const char* test;
        int signal;
        const char* header;
    };
    const Case cases[] = {
        {"TestMainChild.DISABLED_Aborts", SIGABRT, "VURODBG crash stacks: SIGABRT (sent by process "},
        {"TestMainChild.DISABLED_Faults", SIGSEGV, "VURODBG crash stacks: SIGSEGV at 0x"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.test);
        const Ending ending = run_this_program(each.test);
        const std::size_t running = ending.output.find(std::string("[ RUN      ] ") + each.test + "\n");
        ASSERT_NE(running, std::string::npos) << ending.output;
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizer reports the fault itself, with file and line.
        if (each.signal == SIGSEGV) {
            EXPECT_NE(ending.output.find("AddressSanitizer: SEGV", running), std::string::npos) << ending.output;
            EXPECT_EQ(ending.output.find("VURODBG crash stacks"), std::string::npos) << ending.output;
            EXPECT_NE(ending.code, 0) << ending.output;
            continue;
        }
#endif
        EXPECT_EQ(ending.signal, each.signal) << ending.output;
        const std::size_t header = ending.output.find(each.header, running);
        ASSERT_NE(header, std::string::npos) << ending.output;
        const std::size_t frames = ending.output.find("\nthe failing thread, from inside:\n", header);
        ASSERT_NE(frames, std::string::npos) << ending.output;
        EXPECT_NE(ending.output.find("[0x", frames), std::string::npos) << ending.output;
        EXPECT_NE(ending.output.find("VURODBG crash stacks end\n", frames), std::string::npos) << ending.output;
    }
}

}  // namespace
}  // namespace test_main_test
}  // namespace vuro
