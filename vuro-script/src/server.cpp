#include "vuro/script/server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "vuro/base/log.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/base/text.hpp"
#include "vuro/script/recorder.hpp"
#include "vuro/script/token_check.hpp"
#include "vuro/script_protocol/request.hpp"

#include "connection.hpp"
#include "memory_watch.hpp"

namespace vuro::script {
namespace {

constexpr std::string_view kTarget = "vuro_script";

// The server script_install starts serves until the process ends: held here
// (never freed) rather than let go, so a leak check still sees it.
std::atomic<ScriptServer*> g_installed_server{nullptr};

std::string os_error(int err) { return std::strerror(err); }

using detail::Connection;
using detail::MemoryWatch;

enum class LineRead { line, end, too_long, timed_out, give_way };

using Clock = std::chrono::steady_clock;

// How long a read may wait: until the connection's own deadline when it has
// one, and never longer than the stall limit once a line has begun. From
// `give_way_at` on, a driver waiting on `listen_fd` ends the read; it applies
// between lines only, unless `give_way_mid_line`.
struct ReadLimits {
    std::optional<Clock::time_point> deadline;
    Clock::duration stall;
    int listen_fd = -1;
    Clock::time_point give_way_at;
    bool give_way_mid_line = false;
};

// Milliseconds for poll() until `until`, rounded up; -1 without a limit.
int poll_ms(std::optional<Clock::time_point> until) {
    if (!until) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now()).count();
    return static_cast<int>(std::clamp<std::int64_t>(left, 0, std::numeric_limits<int>::max()));
}

// Waits until `fd` can be read or `until` has passed; false on the time-out.
bool wait_readable(int fd, std::optional<Clock::time_point> until) {
    for (;;) {
        pollfd entry{fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, poll_ms(until));
        if (ready < 0 && errno == EINTR) continue;
        return ready != 0;  // an error shows in the read that follows
    }
}

enum class Input { readable, timed_out, give_way };

// Waits until `fd` can be read or `until` has passed. While it waits, another
// driver on `listen_fd` makes it give way, at once or from `give_way_at` on if
// `fd` stays silent that long.
Input wait_input(int fd, std::optional<Clock::time_point> until, int listen_fd, Clock::time_point give_way_at) {
    for (;;) {
        pollfd entries[2] = {{fd, POLLIN, 0}, {listen_fd, POLLIN, 0}};
        const int ready = ::poll(entries, 2, poll_ms(until));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) return Input::timed_out;
        if (ready < 0 || entries[0].revents != 0) return Input::readable;  // an error shows in the read
        break;
    }
    const auto own_until = std::min(until.value_or(Clock::time_point::max()), give_way_at);
    if (own_until > Clock::now() && wait_readable(fd, own_until)) return Input::readable;
    return until && *until <= give_way_at ? Input::timed_out : Input::give_way;
}

// Buffered line reading with a hard cap on the line length.
class LineReader {
public:
    explicit LineReader(int fd) : fd_(fd), buffer_(8192) {}

    // Fills `line` up to and including the line feed; a last line without
    // one counts as a line.
    LineRead read(std::string& line, const ReadLimits& limits) {
        line.clear();
        for (;;) {
            if (start_ == end_) {
                std::optional<Clock::time_point> until = limits.deadline;
                if (!line.empty()) {
                    until = std::min(until.value_or(Clock::time_point::max()), Clock::now() + limits.stall);
                }
                if (line.empty() || limits.give_way_mid_line) {
                    const Input input = wait_input(fd_, until, limits.listen_fd, limits.give_way_at);
                    if (input == Input::timed_out) return LineRead::timed_out;
                    if (input == Input::give_way) return LineRead::give_way;
                } else if (!wait_readable(fd_, until)) {
                    return LineRead::timed_out;
                }
                const ssize_t n = ::recv(fd_, buffer_.data(), buffer_.size(), 0);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) return line.empty() ? LineRead::end : LineRead::line;
                start_ = 0;
                end_ = static_cast<std::size_t>(n);
            }
            const char* begin = buffer_.data() + start_;
            const auto* nl = static_cast<const char*>(std::memchr(begin, '\n', end_ - start_));
            const std::size_t take = nl ? static_cast<std::size_t>(nl - begin) + 1 : end_ - start_;
            if (line.size() + take > kMaxRequestLine) return LineRead::too_long;
            line.append(begin, take);
            start_ += take;
            if (nl) return LineRead::line;
        }
    }

private:
    int fd_;
    std::vector<char> buffer_;
    std::size_t start_ = 0;
    std::size_t end_ = 0;
};

std::expected<int, std::string> listen_loopback(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::unexpected(os_error(errno));
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 128) != 0) {
        const int err = errno;
        ::close(fd);
        return std::unexpected(os_error(err));
    }
    return fd;
}

}  // namespace

struct ScriptServer::State {
    ServerConfig config;
    StepRunner runner;
    int listen_fd = -1;
    std::uint16_t bound_port = 0;
    std::atomic<bool> stopping{false};
    std::mutex active_mutex;
    int active_fd = -1;  // the connection being served, for stopping
    FailedTokenPacer pacer;
    std::thread thread;

    // Token checks follow one another no faster than the pacing allows,
    // whichever connection they come on.
    Clock::time_point next_token_check{};

    // One connection's standing: until it shows the token it lives on a
    // deadline; a connection that gave way to a waiting driver ends after
    // its reply.
    struct Peer {
        int fd = -1;
        std::optional<Clock::time_point> unverified_until;
        bool yielded = false;
    };

    bool check_token(std::string_view given, Peer& peer, Connection& connection) {
        // A pause still running holds this check, so opening another
        // connection does not skip it.
        std::this_thread::sleep_until(next_token_check);
        if (tokens_equal(given, config.token)) {
            pacer.on_success();
            mark_verified(peer, connection);
            return true;
        }
        next_token_check = Clock::now() + pacer.on_failure();
        // The refused connection has no claim on the server: its pause ends
        // at its deadline, or at once when another driver is waiting, and
        // then so does the connection.
        Clock::time_point until = next_token_check;
        if (peer.unverified_until) until = std::min(until, *peer.unverified_until);
        if (until > Clock::now() && wait_readable(listen_fd, until)) peer.yielded = true;
        return false;
    }

    void mark_verified(Peer& peer, Connection& connection) {
        if (!peer.unverified_until) return;
        peer.unverified_until.reset();
        connection.set_send_limit(config.send_timeout);
    }

    StepReply answer(std::string_view line, const std::shared_ptr<Connection>& connection,
                     std::unique_ptr<MemoryWatch>& watch, Peer& peer) {
        auto request = read_request(trim_white_space(line));
        if (!request) return StepReply::failure("bad request: " + request.error().to_string(), false);
        if (!check_token(request->token, peer, *connection)) return StepReply::failure("bad token", false);
        if (const auto* asked = std::get_if<step::MemoryWatch>(&request->step)) {
            const std::uint64_t interval = asked->interval_ms;
            if (interval != 0 && (interval < 100 || interval > 60000))
                return StepReply::failure("memory_watch interval must be 0 or 100..60000 ms", false);
            watch.reset();  // its last sample comes before the reply
            if (interval != 0) watch = std::make_unique<MemoryWatch>(connection, interval);
            return StepReply::success();
        }
        // A broken invariant while running a step must not take the server
        // thread down with it.
        return contain(kTarget, "vuro-script: step failed", StepReply::failure("step failed unexpectedly", false),
                       [&] { return runner(request->step); });
    }

    void serve_connection(int fd) {
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        Peer peer{fd, Clock::now() + config.receive_timeout, false};
        // Until the token is shown, a reply that cannot be sent does not
        // outlast the receive time-out either.
        auto connection =
            std::make_shared<Connection>(fd, std::min<Clock::duration>(config.send_timeout, config.receive_timeout));
        std::unique_ptr<MemoryWatch> watch;  // stopped before the connection is let go
        // Forget the socket before it closes, so a stop never shuts down a
        // reused descriptor.
        struct Forget {
            State& state;
            ~Forget() {
                std::lock_guard lock(state.active_mutex);
                state.active_fd = -1;
            }
        } forget{*this};
        LineReader reader(fd);
        std::string line;
        for (;;) {
            if (peer.unverified_until && Clock::now() >= *peer.unverified_until) return timed_out(peer);
            // A connection without the token gives way to a waiting driver at
            // once; one that showed it, once it has been idle between lines
            // for the receive time-out.
            const bool verified = !peer.unverified_until;
            const ReadLimits limits{peer.unverified_until, config.receive_timeout, listen_fd,
                                    Clock::now() + (verified ? config.receive_timeout : Clock::duration::zero()),
                                    !verified};
            const LineRead got = reader.read(line, limits);
            if (got == LineRead::end) return;
            if (got == LineRead::timed_out) return timed_out(peer);
            if (got == LineRead::give_way) return gave_way(peer);
            if (got == LineRead::too_long) {
                // The rest of the line cannot be told from the next request,
                // so the connection ends after saying why.
                connection->write_line(
                    write_step_reply(StepReply::failure("bad request: line longer than 1 MiB", false)) + "\n");
                return;
            }
            if (!utf8_is_valid(line)) return;
            if (!connection->write_line(write_step_reply(answer(line, connection, watch, peer)) + "\n")) return;
            if (peer.yielded) return;
        }
    }

    void timed_out(const Peer& peer) const {
        log_warn(kTarget, "vuro-script: closing a connection that {} within {} ms",
                 peer.unverified_until ? "showed no valid token" : "left a request line unfinished",
                 config.receive_timeout.count());
    }

    void gave_way(const Peer& peer) const {
        log_info(kTarget, "vuro-script: closing {} connection for a waiting driver",
                 peer.unverified_until ? "an unverified" : "an idle");
    }

    void serve() {
        while (!stopping.load()) {
            const int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            {
                std::lock_guard lock(active_mutex);
                if (stopping.load()) {
                    ::close(fd);
                    return;
                }
                active_fd = fd;
            }
            serve_connection(fd);
        }
    }
};

ScriptServer::ScriptServer(std::unique_ptr<State> state) : state_(std::move(state)) {}

std::expected<std::unique_ptr<ScriptServer>, std::string> ScriptServer::start(ServerConfig config, StepRunner runner) {
    if (config.token.empty()) return std::unexpected("the script server needs a token");
    auto listener = listen_loopback(config.port);
    if (!listener) return std::unexpected(listener.error());
    auto state = std::make_unique<State>();
    state->config = std::move(config);
    state->runner = std::move(runner);
    state->listen_fd = *listener;
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    ::getsockname(*listener, reinterpret_cast<sockaddr*>(&addr), &len);
    state->bound_port = ntohs(addr.sin_port);
    State* raw = state.get();
    state->thread = std::thread([raw] { raw->serve(); });
    return std::make_unique<ScriptServer>(std::move(state));
}

ScriptServer::~ScriptServer() {
    state_->stopping.store(true);
    ::shutdown(state_->listen_fd, SHUT_RDWR);
    {
        std::lock_guard lock(state_->active_mutex);
        if (state_->active_fd >= 0) ::shutdown(state_->active_fd, SHUT_RDWR);
    }
    state_->thread.join();
    ::close(state_->listen_fd);
}

std::uint16_t ScriptServer::port() const { return state_->bound_port; }

std::optional<std::uint16_t> parse_port(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    // Leading zeros are digits like any other ("008080" is 8080).
    unsigned value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > 65535) return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

void script_install(MainHandOff hand_off) {
    if (const char* record = std::getenv("VURO_RECORD"); record != nullptr && *record != '\0')
        recorder_start_from_env(std::filesystem::path(record));
    if (const char* log_actions = std::getenv("VURO_LOG_ACTIONS");
        log_actions != nullptr && std::string_view(log_actions) == "1")
        recorder_start_log_actions();
    const char* port_text = std::getenv("VUROSCRIPT_PORT");
    const char* token_value = std::getenv("VUROSCRIPT_TOKEN");
    if (!token_value) return;
    // Every program started from here on (the engine's page processes, what
    // a link opens) inherits the environment: the token leaves it, so none of
    // them can drive the browser.
    const std::string token(token_value);
    ::unsetenv("VUROSCRIPT_TOKEN");
    if (!port_text || !utf8_is_valid(token) || !utf8_is_valid(port_text)) return;
    const auto port = parse_port(port_text);
    if (!port) return;
    if (token.empty()) {
        log_error(kTarget,
                  "vuro-script: VUROSCRIPT_TOKEN is empty — the script server needs a token and is not started");
        return;
    }
    std::thread([port = *port, token, hand_off = std::move(hand_off)] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        bool warned = false;
        StepRunner runner([hand_off](const Step& step) { return script_run_on_main(step, hand_off); });
        for (;;) {
            auto server = ScriptServer::start(ServerConfig{port, token}, runner);
            if (server) {
                g_installed_server.store(server->release());
                return;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                log_error(kTarget,
                          "vuro-script: bind 127.0.0.1:{} failed after 15s: {} — this app has NO vuroscript engine; "
                          "anything driving this port is reaching a DIFFERENT process",
                          port, server.error());
                return;
            }
            if (!warned) {
                log_warn(kTarget, "vuro-script: 127.0.0.1:{} still busy ({}) — waiting for it", port, server.error());
                warned = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    }).detach();
}

}  // namespace vuro::script
