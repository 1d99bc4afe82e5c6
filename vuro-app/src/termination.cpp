/*
 * Turns a termination signal into a request to close all windows. A signal handler can do very
 * little, so it only writes one byte to a pipe; a detached thread blocked on the other end then
 * passes the close request to tk_post.
 */
#include "vuro/app/termination.hpp"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "vuro/base/log.hpp"
#include "vuro/core/windows.hpp"
#include "vuro/toolkit/native_events.hpp"

namespace vuro {
namespace {

constexpr std::array kSignals{SIGTERM, SIGINT, SIGHUP};
int g_wake[2] = {-1, -1};

// Only async-signal-safe calls: the default comes back for the next signal.
extern "C" void on_termination_signal(int signal_number) {
    std::signal(signal_number, SIG_DFL);
    const char byte = 1;
    (void)!write(g_wake[1], &byte, 1);
}

void wait_and_quit() {
    char byte = 0;
    // A read interrupted by a signal is not an answer, so EINTR waits again.
    while (read(g_wake[0], &byte, 1) < 0 && errno == EINTR) {}
    tk_post([] { app_window_close_all(); });
}

}  // namespace

void app_quit_on_termination_signals() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        if (pipe2(g_wake, O_CLOEXEC) != 0) {
            log_warn("vuro_app", "cannot watch for termination signals: {}", std::strerror(errno));
            return;
        }
        struct sigaction action {};
        action.sa_handler = &on_termination_signal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        // Installed only once the pipe exists, so the handler always finds a valid g_wake[1].
        for (int signal_number : kSignals) sigaction(signal_number, &action, nullptr);
        std::thread(wait_and_quit).detach();
    });
}

}  // namespace vuro
