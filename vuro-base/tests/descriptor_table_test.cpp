#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "vuro/base/descriptor_table.hpp"

namespace descriptor_table_test {
namespace {

// The size of this process's descriptor table, as the kernel reports it.
int table_size() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("FDSize:")) return std::stoi(line.substr(7));
    }
    return -1;
}

int open_descriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// Runs the check in a process whose table starts at the kernel's first size:
// a child gets a table as large as its parent's highest open descriptor, and
// the test's own parent may hold one far up.
int in_fresh_table(int (*check)()) {
    ::close_range(64, ~0U, 0);
    const pid_t child = ::fork();
    if (child == 0) std::_Exit(check());
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 3;
    return WEXITSTATUS(status);
}

TEST(DescriptorTable, GrowsTheTableAndLeavesNothingOpen) {
    EXPECT_EXIT(std::_Exit(in_fresh_table([] {
                    const int before = open_descriptors();
                    if (table_size() >= 256) return 2;
                    const bool grown = vuro::reserve_descriptor_table(256);
                    return grown && table_size() >= 256 && open_descriptors() == before ? 0 : 1;
                })),
                ::testing::ExitedWithCode(0), "");
}

TEST(DescriptorTable, StopsAtTheProcessLimit) {
    EXPECT_EXIT(std::_Exit(in_fresh_table([] {
                    rlimit limit{};
                    ::getrlimit(RLIMIT_NOFILE, &limit);
                    limit.rlim_cur = 100;
                    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return 2;
                    if (table_size() >= 100) return 2;
                    const bool grown = vuro::reserve_descriptor_table(256);
                    return grown && table_size() >= 100 ? 0 : 1;
                })),
                ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace descriptor_table_test
