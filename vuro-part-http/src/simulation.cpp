/*
 * Holds the settings of a simulated network and creates its exchanges and sockets. A request is
 * first recorded as an attempt, which also decides whether it fails; otherwise the first handler
 * that accepts it supplies the outcome, and a SimulatedExchange or SimulatedWebSocket plays that
 * back on the clock. The settings, counts and log share one lock. Handlers are copied out before
 * they are called, so they can use the simulation without deadlock.
 */
#include "vuro/http/simulation.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "simulation_internal.hpp"
#include "vuro/base/hash.hpp"
#include "vuro/base/panic.hpp"

namespace vuro::http {

namespace {

// The simulation's failure decision for attempt `n` of `key`.
bool attempt_fails(std::string_view key, std::uint64_t n, std::uint64_t seed, double failure_rate) {
    // The outcome depends only on key, attempt number, seed and rate, so a run can be repeated and
    // requests for other keys do not shift it. The steps below spread small input differences over
    // all 64 bits.
    std::uint64_t x = fnv1a64(key) ^ (n * 0x9e3779b97f4a7c15ull) ^ seed;
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    x ^= x >> 31;
    // The top 53 bits fit a double exactly, and the scale puts u in [0, 1).
    double u = static_cast<double>(x >> 11) * 0x1.0p-53;
    // Strict, so a rate of 0 fails nothing, and a rate of 1 fails everything because u stays below
    // 1.
    return failure_rate > u;
}

// Handlers are tried in the order they were added, so a specific one must be added before a
// general one that also accepts the request.
template <class Handler>
std::optional<typename Handler::second_type> first_accepting(const std::vector<Handler>& handlers,
                                                             std::string_view method, std::string_view url) {
    for (const Handler& h : handlers) {
        if (h.first(method, url)) return h.second;
    }
    return std::nullopt;
}

}  // namespace

HttpSimulation::HttpSimulation(std::shared_ptr<SimulationClock> clock) : clock_(std::move(clock)) {}

std::shared_ptr<HttpSimulation> HttpSimulation::create() { return with_clock(default_simulation_clock()); }

// Ownership by shared_ptr is required: start_request and open_websocket call shared_from_this.
std::shared_ptr<HttpSimulation> HttpSimulation::with_clock(std::shared_ptr<SimulationClock> clock) {
    return std::make_shared<HttpSimulation>(std::move(clock));
}

void HttpSimulation::set_intercept_all(bool on) {
    std::lock_guard guard(lock_);
    settings_.intercept_all = on;
}

void HttpSimulation::add_http_handler(RequestMatcher matcher, RequestResponder responder) {
    std::lock_guard guard(lock_);
    settings_.http_handlers.emplace_back(std::move(matcher), std::move(responder));
}

void HttpSimulation::add_websocket_handler(RequestMatcher matcher, WebSocketResponder responder) {
    std::lock_guard guard(lock_);
    settings_.websocket_handlers.emplace_back(std::move(matcher), std::move(responder));
}

// With intercept_all set this is true even for requests without a handler; start_request then
// answers those with an error. HTTP and WebSocket matchers are both asked, whatever the method.
bool HttpSimulation::handles(std::string_view method, std::string_view url) const {
    std::vector<RequestMatcher> matchers;
    {
        std::lock_guard guard(lock_);
        if (settings_.intercept_all) return true;
        for (const auto& h : settings_.http_handlers) matchers.push_back(h.first);
        for (const auto& h : settings_.websocket_handlers) matchers.push_back(h.first);
    }
    for (const RequestMatcher& m : matchers) {
        if (m(method, url)) return true;
    }
    return false;
}

void HttpSimulation::set_latency(std::chrono::nanoseconds latency) {
    std::lock_guard guard(lock_);
    settings_.latency = latency;
}

// nullopt means transfers take no time, while 0 is treated by transfer_time as one byte per
// second.
void HttpSimulation::set_bandwidth(std::optional<std::uint64_t> per_second) {
    std::lock_guard guard(lock_);
    settings_.bandwidth = per_second;
}

void HttpSimulation::set_failure_rate(double rate) {
    std::lock_guard guard(lock_);
    settings_.failure_rate = rate;
}

void HttpSimulation::set_seed(std::uint64_t seed) {
    std::lock_guard guard(lock_);
    settings_.seed = seed;
}

void HttpSimulation::set_hold(bool on) {
    std::lock_guard guard(lock_);
    settings_.hold = on;
}

void HttpSimulation::set_offline(bool on) {
    std::lock_guard guard(lock_);
    settings_.offline = on;
}

std::vector<RequestRecord> HttpSimulation::request_log() const {
    std::lock_guard guard(lock_);
    return settings_.log;
}

// Looks up the same "METHOD url" key that record_attempt writes, so both formats must stay equal.
// The count is not reduced when old log entries are dropped.
std::uint64_t HttpSimulation::attempts(std::string_view method, std::string_view url) const {
    std::lock_guard guard(lock_);
    auto found = settings_.attempt_counts.find(fmt::format("{} {}", method, url));
    return found == settings_.attempt_counts.end() ? 0 : found->second;
}

HttpSimulation::Flags HttpSimulation::flags() const {
    std::lock_guard guard(lock_);
    return Flags{settings_.hold, settings_.offline};
}

std::chrono::nanoseconds HttpSimulation::latency() const {
    std::lock_guard guard(lock_);
    return settings_.latency;
}

std::optional<std::uint64_t> HttpSimulation::bandwidth() const {
    std::lock_guard guard(lock_);
    return settings_.bandwidth;
}

TransportCapabilities HttpSimulation::capabilities() const {
    TransportCapabilities caps;
    // These are positions in the flags array, so they must be kept in step with its order in
    // TransportCapabilities.
    for (std::size_t i : {0, 1, 2, 3, 11, 12, 13}) caps.flags[i] = true;
    return caps;
}

bool HttpSimulation::record_attempt(std::string_view method, std::string_view url) {
    std::lock_guard guard(lock_);
    std::string key = fmt::format("{} {}", method, url);
    // Attempts are numbered from 1, separately for each method and URL. Counting, deciding and
    // logging happen under one lock, so two threads cannot get the same number.
    std::uint64_t n = ++settings_.attempt_counts[key];
    bool failed = settings_.offline || attempt_fails(key, n, settings_.seed, settings_.failure_rate);
    settings_.log.push_back(RequestRecord{std::string(method), std::string(url), n, failed});
    // Drops the oldest entry, so the log keeps the latest kLogLimit attempts.
    if (settings_.log.size() > kLogLimit) settings_.log.erase(settings_.log.begin());
    return failed;
}

std::chrono::nanoseconds HttpSimulation::transfer_time(std::uint64_t bytes, std::optional<std::uint64_t> bandwidth) {
    if (!bandwidth) return std::chrono::nanoseconds(0);
    // 1500 bytes at 1000 per second give 1.5 s, or 1,500,000,000 ns.
    double seconds = static_cast<double>(bytes) / static_cast<double>(std::max<std::uint64_t>(*bandwidth, 1));
    double nanos = std::round(seconds * 1e9);
    // Written as a negated comparison so that NaN is caught as well. The maximum becomes 2^63 as a
    // double, so any value that passes fits the cast below.
    if (!(nanos < static_cast<double>(std::numeric_limits<std::int64_t>::max()))) {
        panic("cannot convert float seconds to Duration: value is either too big or NaN");
    }
    return std::chrono::nanoseconds(static_cast<std::int64_t>(nanos));
}

std::shared_ptr<RequestHandle> HttpSimulation::start_request(TransportRequest request, TransportSink sink) {
    bool failed = record_attempt(request.method, request.url);
    // Copied, like the timeout and upload size, because the request itself may be moved into the
    // responder.
    std::string url = request.url;
    std::chrono::nanoseconds timeout = request.timeout;
    std::uint64_t upload_size = declared_length(request.body).value_or(0);
    std::vector<std::pair<RequestMatcher, RequestResponder>> handlers;
    {
        std::lock_guard guard(lock_);
        handlers = settings_.http_handlers;
    }

    SimulatedExchange::Pending pending;
    bool head_request = request.method == "HEAD";
    // A failed attempt skips the responder, so side effects in a handler do not happen for it.
    if (failed) {
        pending = HttpError::other(std::string(kSimulatedFailure));
    } else if (auto responder = first_accepting(handlers, request.method, request.url)) {
        std::expected<SimulatedResponse, HttpError> result = (*responder)(std::move(request));
        if (result)
            pending = std::move(*result);
        else
            pending = std::move(result.error());
    } else {
        pending = HttpError::other("unexpected HTTP request: " + url);
    }
    std::chrono::nanoseconds response_delay{0};
    if (auto* response = std::get_if<SimulatedResponse>(&pending)) {
        // These answers carry no body. The exchange derives the head's length from the chunks, so
        // it reports 0 for them.
        if (head_request || response->status == 204 || response->status == 304) response->chunks.clear();
        response_delay = response->delay;
    }

    // Latency, upload time and the response's own delay add up: 50 ms, 1000 bytes at 10,000 per
    // second and 20 ms give 50 + 100 + 20 = 170 ms before the first event.
    std::chrono::nanoseconds first_delay = latency();
    first_delay = add_durations(first_delay, transfer_time(upload_size, bandwidth()));
    first_delay = add_durations(first_delay, response_delay);

    auto exchange = std::make_shared<SimulatedExchange>(shared_from_this(), std::move(url), timeout, upload_size,
                                                        std::move(sink), std::move(pending));
    // A separate call because scheduling needs the finished shared_ptr.
    exchange->start(first_delay);
    return exchange;
}

std::shared_ptr<WebSocketHandle> HttpSimulation::open_websocket(TransportRequest request, WebSocketSink sink) {
    std::vector<std::pair<RequestMatcher, WebSocketResponder>> handlers;
    {
        std::lock_guard guard(lock_);
        handlers = settings_.websocket_handlers;
    }
    // A missing responder is not an error here; like a failed attempt, it is passed on and
    // reported by open_step once the latency has passed.
    std::optional<WebSocketResponder> responder = first_accepting(handlers, request.method, request.url);
    bool failed = record_attempt(request.method, request.url);
    auto socket =
        std::make_shared<SimulatedWebSocket>(shared_from_this(), request.url, std::move(sink), std::move(responder));
    std::optional<std::string> protocol;
    // The simulated server accepts the first subprotocol offered, or none if the list is empty.
    if (!request.subprotocols.empty()) protocol = request.subprotocols.front();
    SimulationClock::Instant deadline = add_delay(clock_->now(), request.timeout);
    socket->start_opening(std::move(protocol), deadline, failed);
    return socket;
}

}  // namespace vuro::http
