// What a forked child of a test wrote, and how it ended.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>

namespace vuro::child_ending {

struct Ending {
    int signal = 0;  // 0: it did not end of a signal
    int code = -1;   // its exit code, where it exited
    std::string output;
};

// Reads what the child writes to the pipe's `read_end` until it closes it,
// then waits for the child to end.
inline Ending read_until_ended(pid_t child, int read_end) {
    Ending ending;
    char buffer[4096];
    for (ssize_t got; (got = ::read(read_end, buffer, sizeof buffer)) != 0;) {
        if (got > 0)
            ending.output.append(buffer, static_cast<std::size_t>(got));
        else if (errno != EINTR)
            break;
    }
    ::close(read_end);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    if (WIFSIGNALED(status)) ending.signal = WTERMSIG(status);
    if (WIFEXITED(status)) ending.code = WEXITSTATUS(status);
    return ending;
}

}  // namespace vuro::child_ending
