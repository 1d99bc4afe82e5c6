// Network metering: every transport an exchange uses is wrapped in a
// `MeteredTransport`, which passes each operation on and records each
// request and WebSocket as an entry, counted in two records: the transport
// slot's and the process-wide one. A record keeps lifetime counters and the
// 256 most recent entries. Only an entry's first finish counts.
//
// Lock order: an entry's lock, then the slot's record, then the process-wide
// record; the two record locks are never held together.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "vuro/http/transport.hpp"

namespace vuro::http {

struct NetworkCounters {
    std::uint64_t started = 0;
    std::uint64_t active = 0;
    std::uint64_t succeeded = 0;
    std::uint64_t failed = 0;
    std::uint64_t bytes_sent = 0;
    std::uint64_t bytes_received = 0;
    std::uint64_t simulated_bytes_sent = 0;
    std::uint64_t simulated_bytes_received = 0;
    friend bool operator==(const NetworkCounters&, const NetworkCounters&) = default;
};

class NetworkEntry;

class NetworkRecord {
public:
    static constexpr std::size_t kRecentLimit = 256;

    NetworkRecord();

    NetworkCounters counters() const;
    std::deque<std::shared_ptr<NetworkEntry>> recent() const;
    std::chrono::steady_clock::time_point started_at() const { return started_at_; }

private:
    friend class MeteredTransport;
    friend struct NetworkEntryHandle;
    mutable std::mutex lock_;
    std::deque<std::shared_ptr<NetworkEntry>> recent_;
    std::chrono::steady_clock::time_point started_at_;
    NetworkCounters counters_;
};

// The record every metered transport also counts in.
std::shared_ptr<NetworkRecord> process_network_record();

class NetworkEntry {
public:
    struct Snapshot {
        std::uint64_t id = 0;
        std::string method;
        std::string url;
        std::optional<std::string> error;  // the failure's display text
        NetworkCounters counters;
        std::optional<std::chrono::nanoseconds> duration;  // set when finished
        bool simulated = false;
        bool finished = false;
    };
    Snapshot snapshot() const;

private:
    friend struct NetworkEntryHandle;
    friend class MeteredTransport;
    mutable std::mutex lock_;
    Snapshot state_;
    std::chrono::steady_clock::time_point started_at_;
};

// Wraps `inner`, counting in `record` and the process-wide record.
class MeteredTransport final : public HttpTransport {
public:
    MeteredTransport(std::shared_ptr<HttpTransport> inner, std::shared_ptr<NetworkRecord> record, bool simulated)
        : inner_(std::move(inner)), record_(std::move(record)), simulated_(simulated) {}

    TransportCapabilities capabilities() const override { return inner_->capabilities(); }
    std::shared_ptr<RequestHandle> start_request(TransportRequest request, TransportSink sink) override;
    std::shared_ptr<WebSocketHandle> open_websocket(TransportRequest request, WebSocketSink sink) override;

    const std::shared_ptr<HttpTransport>& inner() const { return inner_; }
    bool simulated() const { return simulated_; }

private:
    std::shared_ptr<HttpTransport> inner_;
    std::shared_ptr<NetworkRecord> record_;
    bool simulated_;
};

}  // namespace vuro::http
