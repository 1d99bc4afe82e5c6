// The writing side of one driver connection. Replies and memory-watch
// samples are written through it whole, under its lock, so lines never cut
// into each other; the socket closes when the last holder lets go. A line
// that the peer does not take within the send limit fails the write, so a
// driver that stops reading cannot hold the server.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <limits>
#include <mutex>
#include <string_view>

namespace vuro::script::detail {

class Connection {
public:
    using Clock = std::chrono::steady_clock;

    Connection(int fd, Clock::duration send_limit) : fd_(fd), send_limit_(send_limit) {}
    ~Connection() { ::close(fd_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int fd() const { return fd_; }

    // How long one whole line may take to be sent, from the next write on.
    void set_send_limit(Clock::duration limit) { send_limit_.store(limit); }

    bool write_line(std::string_view line) {
        std::lock_guard lock(mutex_);
        const auto deadline = Clock::now() + send_limit_.load();
        while (!line.empty()) {
            const ssize_t n = ::send(fd_, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!wait_writable(deadline)) return false;
                continue;
            }
            if (n <= 0) return false;
            line.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

private:
    bool wait_writable(Clock::time_point deadline) const {
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return false;
            pollfd entry{fd_, POLLOUT, 0};
            const int ready =
                ::poll(&entry, 1, static_cast<int>(std::min<std::int64_t>(left, std::numeric_limits<int>::max())));
            if (ready < 0 && errno == EINTR) continue;
            return ready != 0;  // an error shows in the send that follows
        }
    }

    std::mutex mutex_;
    const int fd_;
    std::atomic<Clock::duration> send_limit_;
};

}  // namespace vuro::script::detail
