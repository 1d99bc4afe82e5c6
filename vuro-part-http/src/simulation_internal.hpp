// The simulated request and WebSocket states behind the simulation's handles.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <variant>

#include "vuro/http/simulation.hpp"

namespace vuro::http {

inline constexpr std::string_view kSimulatedFailure = "simulated connection failure";
// Converts implicitly to the nanoseconds that scheduling takes, here 10,000,000.
inline constexpr auto kHoldRetry = std::chrono::milliseconds(10);

// Must be owned by a shared_ptr before shared_from_this is called, which otherwise throws.
class SimulatedExchange final : public RequestHandle, public std::enable_shared_from_this<SimulatedExchange> {
public:
    using Pending = std::variant<std::monostate, SimulatedResponse, HttpError>;

    SimulatedExchange(std::shared_ptr<HttpSimulation> simulation, std::string url, std::chrono::nanoseconds timeout,
                      std::uint64_t upload_size, TransportSink sink, Pending pending);

    // Schedules the first step after `first_delay` and the watchdog.
    void start(std::chrono::nanoseconds first_delay);

    void grant_credit(std::uint32_t n) override;
    void answer(std::uint64_t id, TransportVerdict verdict) override;
    void cancel() override;

private:
    void step();
    void schedule_next_step();
    void watchdog();
    void fail(HttpError error);
    // Takes a member function without arguments, so step and watchdog fit, while fail, which needs
    // an error, does not.
    void schedule(std::chrono::nanoseconds delay, void (SimulatedExchange::*job)());
    // Events are posted under the lock, in the order decided there, and
    // handed to the sink by one thread at a time outside it; after the final
    // event nothing more is posted.
    void post_locked(TransportEvent event);
    // Expects lock_ to be held already, as post_locked does; std::mutex is not recursive, so it
    // must not be locked again here.
    void end_locked(TransportEvent final_event);
    void flush();

    std::shared_ptr<HttpSimulation> simulation_;
    std::string url_;
    std::chrono::nanoseconds timeout_;
    TransportSink sink_;

    std::mutex lock_;
    std::optional<std::uint64_t> disconnect_after_;
    // Moving the response or error out leaves the variant on the same alternative, so
    // std::monostate has to be assigned to mark it as empty.
    Pending pending_;
    std::deque<Bytes> queue_;
    std::deque<TransportEvent> outbox_;
    bool delivering_ = false;
    // Without a value from the constructor this is the clock's epoch, not the present.
    SimulationClock::Instant last_activity_;
    std::uint64_t delivered_ = 0;
    std::uint32_t credit_ = 0;
    bool head_delivered_ = false;
    bool finished_ = false;
    // Starts true because start() schedules the first step itself; the WebSocket's
    // delivery_scheduled_ starts false, as its first job is the opening one.
    bool step_scheduled_ = true;
    // Members are initialised in the order declared here, so this one comes last although the
    // constructor takes it before the sink.
    std::uint64_t upload_size_;
};

class SimulatedWebSocket final : public WebSocketHandle, public std::enable_shared_from_this<SimulatedWebSocket> {
public:
    static constexpr std::size_t kQueueLimit = 64;

    SimulatedWebSocket(std::shared_ptr<HttpSimulation> simulation, std::string url, WebSocketSink sink,
                       std::optional<WebSocketResponder> responder);

    // Schedules the opening job after the simulation's latency.
    void start_opening(std::optional<std::string> protocol, SimulationClock::Instant deadline, bool attempt_failed);

    void send(WebSocketMessage message, Completion done) override;
    void probe(Completion done) override;
    void close(std::uint16_t code, std::string reason) override;
    void grant_credit(std::uint32_t n) override;

private:
    // Bundles what start_opening receives, so that one value can travel to open_step. The deadline
    // is a point in time rather than a duration, so waiting for the latency does not push it back.
    struct Opening {
        std::optional<std::string> protocol;
        SimulationClock::Instant deadline;
        bool attempt_failed = false;
    };
    void open_step(Opening opening);
    void schedule_delivery();
    void deliver();
    void fail(HttpError error);

    std::shared_ptr<HttpSimulation> simulation_;
    std::string url_;
    WebSocketSink sink_;
    std::optional<WebSocketResponder> responder_;

    std::mutex lock_;
    std::deque<WebSocketMessage> queue_;
    std::uint32_t credit_ = 0;
    bool opened_ = false;
    bool closed_ = false;
    bool delivery_scheduled_ = false;
};

}  // namespace vuro::http
