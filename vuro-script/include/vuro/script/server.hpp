// The script server: a local driver connects over TCP on 127.0.0.1, sends one
// JSON request per line (the token and one step) and reads one reply line per
// request, in order, one connection at a time. The server never listens on
// another interface and never runs without a non-empty token; a request line
// is capped before anything in it is looked at.
//
// Because one connection holds the server, a connection that has not shown
// the token is closed once its receive time-out has passed since it was
// accepted (whatever it sends meanwhile), or as soon as it is silent while
// another driver is waiting; any connection whose request line stalls that
// long halfway is closed. A connection that showed the token may stay idle
// between lines, but gives way to a waiting driver once it has been idle for
// the receive time-out. A reply line that the driver does not take within
// the send time-out closes the connection. The pause after repeated wrong
// tokens ends early, with the connection, when another driver is waiting.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "vuro/base/callables.hpp"
#include "vuro/script/hand_off.hpp"
#include "vuro/script_protocol/step.hpp"
#include "vuro/script_protocol/step_reply.hpp"

namespace vuro::script {

// Runs one checked step (never memory_watch) and answers its reply; called on
// the server thread, it may block.
using StepRunner = SharedFn<StepReply(const Step&)>;

struct ServerConfig {
    std::uint16_t port = 0;  // 0: the system picks one
    std::string token;       // never empty
    std::chrono::milliseconds receive_timeout{30000};
    std::chrono::milliseconds send_timeout{15000};  // for one whole reply line
};

// Longest request line taken, line feed included.
inline constexpr std::size_t kMaxRequestLine = std::size_t{1} << 20;

// A decimal port with an optional leading "+" (leading zeros allowed);
// nothing else, up to 65535.
std::optional<std::uint16_t> parse_port(std::string_view text);

class ScriptServer {
public:
    // Binds 127.0.0.1 now and serves on a thread of its own. Refuses an empty
    // token; the error is the system's description of a failed bind.
    static std::expected<std::unique_ptr<ScriptServer>, std::string> start(ServerConfig config, StepRunner runner);

    // Stops accepting, closes the current connection and waits for the thread.
    ~ScriptServer();
    ScriptServer(const ScriptServer&) = delete;
    ScriptServer& operator=(const ScriptServer&) = delete;

    std::uint16_t port() const;

    struct State;
    explicit ScriptServer(std::unique_ptr<State> state);

private:
    std::unique_ptr<State> state_;
};

// Start-up, on the user-interface thread: VURO_RECORD (not empty) starts the
// recorder into that file, VURO_LOG_ACTIONS=1 switches the action log on.
// Then reads VUROSCRIPT_PORT and VUROSCRIPT_TOKEN once, takes the token out
// of the environment and, when both are usable and the token is not empty,
// serves for the rest of the process on a detached thread, waiting up to 15 s
// for a busy port. Steps run on the user-interface thread through `hand_off`.
void script_install(MainHandOff hand_off);

}  // namespace vuro::script
