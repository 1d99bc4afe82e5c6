// The writing side of one driver connection. Replies and memory-watch
// samples are written through it whole, under its lock, so lines never cut
// into each other; the socket closes when the last holder lets go.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string_view>

namespace vuro::script::detail {

class Connection {
public:
    explicit Connection(int fd) : fd_(fd) {}
    ~Connection() { ::close(fd_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int fd() const { return fd_; }

    bool write_line(std::string_view line) {
        std::lock_guard lock(mutex_);
        while (!line.empty()) {
            const ssize_t n = ::send(fd_, line.data(), line.size(), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            line.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

private:
    std::mutex mutex_;
    const int fd_;
};

}  // namespace vuro::script::detail
