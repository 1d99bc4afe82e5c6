// The simulated network: an in-process transport that answers requests and
// WebSockets from handlers the application registers, after simulated
// latency and transfer time, with failures it can inject (offline, a seeded
// failure rate, disconnects) and the same credit flow as a real transport.
// Fixture mode and tests run the client over it.
//
// All timing goes through the simulation's clock; with a `ManualClock` a
// test decides exactly when each event is due. Matchers, responders and
// sinks are called with no lock held, so they may call the simulation back.
// Scheduled jobs hold only weak references: a dropped exchange or socket
// ends quietly.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/http/simulation_clock.hpp"
#include "vuro/http/transport.hpp"

namespace vuro::http {

struct SimulatedResponse {
    std::optional<std::uint64_t> disconnect_after;  // data events before the connection breaks
    HeaderList headers;
    std::vector<Bytes> chunks;          // one data event each
    std::chrono::nanoseconds delay{0};  // before the head
    std::uint16_t status = 200;
};

using RequestMatcher = SharedFn<bool(std::string_view method, std::string_view url)>;
using RequestResponder = SharedFn<std::expected<SimulatedResponse, HttpError>(TransportRequest)>;
using WebSocketResponder = SharedFn<std::expected<WebSocketMessage, HttpError>(WebSocketMessage)>;

// One attempt in the request log.
struct RequestRecord {
    std::string method;
    std::string url;
    std::uint64_t attempt = 0;  // 1 for the first with that method and URL
    bool failed = false;        // the failure decision failed it
    friend bool operator==(const RequestRecord&, const RequestRecord&) = default;
};

class HttpSimulation final : public HttpTransport, public std::enable_shared_from_this<HttpSimulation> {
public:
    static constexpr std::size_t kLogLimit = 256;

    // The default clock, the default settings, no handlers.
    static std::shared_ptr<HttpSimulation> create();
    static std::shared_ptr<HttpSimulation> with_clock(std::shared_ptr<SimulationClock> clock);

    void set_intercept_all(bool on);
    void add_http_handler(RequestMatcher matcher, RequestResponder responder);
    void add_websocket_handler(RequestMatcher matcher, WebSocketResponder responder);
    // Whether the simulation takes a request: always while intercepting all,
    // else when a matcher (HTTP first, then WebSocket) accepts it.
    bool handles(std::string_view method, std::string_view url) const;

    void set_latency(std::chrono::nanoseconds latency);           // before every answer and opening
    void set_bandwidth(std::optional<std::uint64_t> per_second);  // none: transfers take no time
    void set_failure_rate(double rate);                           // probability an attempt fails
    void set_seed(std::uint64_t seed);
    void set_hold(bool on);     // deliveries wait in 10 ms steps
    void set_offline(bool on);  // every attempt and delivery fails

    std::vector<RequestRecord> request_log() const;
    std::uint64_t attempts(std::string_view method, std::string_view url) const;
    const std::shared_ptr<SimulationClock>& clock() const { return clock_; }

    TransportCapabilities capabilities() const override;
    std::shared_ptr<RequestHandle> start_request(TransportRequest request, TransportSink sink) override;
    std::shared_ptr<WebSocketHandle> open_websocket(TransportRequest request, WebSocketSink sink) override;

    // Counts and logs one attempt; answers whether it fails.
    bool record_attempt(std::string_view method, std::string_view url);
    // bytes / bandwidth, rounded to the nearest nanosecond; zero without a bandwidth.
    static std::chrono::nanoseconds transfer_time(std::uint64_t bytes, std::optional<std::uint64_t> bandwidth);

    // Settings read together by deliveries.
    struct Flags {
        bool hold = false;
        bool offline = false;
    };
    Flags flags() const;
    std::chrono::nanoseconds latency() const;
    std::optional<std::uint64_t> bandwidth() const;

    explicit HttpSimulation(std::shared_ptr<SimulationClock> clock);

private:
    struct Settings {
        std::optional<std::uint64_t> bandwidth;
        std::chrono::nanoseconds latency{0};
        double failure_rate = 0.0;
        std::uint64_t seed = 1;
        bool hold = false;
        bool offline = false;
        std::vector<std::pair<RequestMatcher, RequestResponder>> http_handlers;
        std::vector<std::pair<RequestMatcher, WebSocketResponder>> websocket_handlers;
        std::vector<RequestRecord> log;  // oldest first
        std::map<std::string, std::uint64_t, std::less<>> attempt_counts;
        bool intercept_all = true;
    };

    std::shared_ptr<SimulationClock> clock_;
    mutable std::mutex lock_;
    Settings settings_;
};

}  // namespace vuro::http
