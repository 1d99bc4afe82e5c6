/*
 * Wraps a transport so that its requests and WebSockets are counted without changing what the
 * caller sees. Each start makes one entry and lists it in two records, the transport's own and the
 * process-wide one. Events pass through a tap that updates the entry and both records before
 * handing the event on, and the wrapped handles add what only the caller's side knows, such as
 * cancels and completed sends. The first finish settles an entry; later bytes and outcomes no
 * longer count. Locks are taken in the order entry, then record, one record at a time.
 */
#include "vuro/http/metering.hpp"

#include <array>
#include <atomic>

namespace vuro::http {

namespace {

// Starts at 1 and is shared by all transports, so ids are unique within the process whichever
// record lists the entry.
std::atomic<std::uint64_t> g_next_entry_id{1};

// Stops at 0, because an unsigned difference below zero would wrap to a huge count.
std::uint64_t saturating_sub(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }

}  // namespace

// The entry of one request with both records it counts in.
struct NetworkEntryHandle {
    std::shared_ptr<NetworkEntry> entry;
    std::shared_ptr<NetworkRecord> slot_record;
    std::shared_ptr<NetworkRecord> process_record;

    static std::shared_ptr<NetworkEntryHandle> begin(const std::shared_ptr<NetworkRecord>& slot_record,
                                                     const TransportRequest& request, bool simulated) {
        auto handle = std::make_shared<NetworkEntryHandle>();
        handle->entry = std::make_shared<NetworkEntry>();
        handle->slot_record = slot_record;
        handle->process_record = process_network_record();
        NetworkEntry& e = *handle->entry;
        e.started_at_ = std::chrono::steady_clock::now();
        e.state_.id = g_next_entry_id.fetch_add(1);
        e.state_.method = request.method;
        e.state_.url = request.url;
        e.state_.counters.started = 1;
        e.state_.counters.active = 1;
        e.state_.simulated = simulated;
        // The entry is fully filled in before this loop, since other threads can reach it through
        // recent() once it is listed.
        for (NetworkRecord* record : handle->records()) {
            std::lock_guard guard(record->lock_);
            ++record->counters_.started;
            ++record->counters_.active;
            record->recent_.push_back(handle->entry);
            // Only the oldest listing is dropped; the handle still owns its entry, so a
            // long-running request goes on being counted.
            if (record->recent_.size() > NetworkRecord::kRecentLimit) record->recent_.pop_front();
        }
        return handle;
    }

    std::array<NetworkRecord*, 2> records() const { return {slot_record.get(), process_record.get()}; }

    std::uint64_t bytes_sent() const {
        std::lock_guard guard(entry->lock_);
        return entry->state_.counters.bytes_sent;
    }

    // The entry's lock is held while both records are updated, so bytes cannot be added to a
    // record after finish has settled the entry.
    void add_bytes(std::uint64_t sent, std::uint64_t received) {
        std::lock_guard guard(entry->lock_);
        NetworkCounters& c = entry->state_.counters;
        if (entry->state_.finished) return;
        bool simulated = entry->state_.simulated;
        add_to(c, sent, received, simulated);
        for (NetworkRecord* record : records()) {
            std::lock_guard record_guard(record->lock_);
            add_to(record->counters_, sent, received, simulated);
        }
    }

    void finish(std::optional<std::string> error) {
        std::lock_guard guard(entry->lock_);
        NetworkEntry::Snapshot& s = entry->state_;
        // The first outcome wins. This keeps active from being lowered twice when, for example, a
        // cancel is followed by a failure event.
        if (s.finished) return;
        s.finished = true;
        auto elapsed = std::chrono::steady_clock::now() - entry->started_at_;
        s.duration = elapsed.count() < 0 ? std::chrono::nanoseconds(0)
                                         : std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed);
        // Read before the error is moved from on the next line; an absent error means success.
        bool success = !error;
        s.error = std::move(error);
        finish_counters(s.counters, success);
        for (NetworkRecord* record : records()) {
            std::lock_guard record_guard(record->lock_);
            finish_counters(record->counters_, success);
        }
    }

private:
    static void add_to(NetworkCounters& c, std::uint64_t sent, std::uint64_t received, bool simulated) {
        c.bytes_sent += sent;
        c.bytes_received += received;
        if (simulated) {
            // Simulated traffic is added to the totals as well, so these counters are a share of
            // them and not a separate sum.
            c.simulated_bytes_sent += sent;
            c.simulated_bytes_received += received;
        }
    }
    static void finish_counters(NetworkCounters& c, bool success) {
        c.active = saturating_sub(c.active, 1);
        ++(success ? c.succeeded : c.failed);
    }
};

namespace {

class MeteredRequestHandle final : public RequestHandle {
public:
    MeteredRequestHandle(std::shared_ptr<RequestHandle> inner, std::shared_ptr<NetworkEntryHandle> entry)
        : inner_(std::move(inner)), entry_(std::move(entry)) {}
    void grant_credit(std::uint32_t n) override { inner_->grant_credit(n); }
    void answer(std::uint64_t id, TransportVerdict verdict) override { inner_->answer(id, std::move(verdict)); }
    void cancel() override {
        // Finishes first, so that any event the inner cancel triggers cannot record a different
        // outcome than "cancelled".
        entry_->finish("cancelled");
        inner_->cancel();
    }

private:
    std::shared_ptr<RequestHandle> inner_;
    std::shared_ptr<NetworkEntryHandle> entry_;
};

class MeteredWebSocketHandle final : public WebSocketHandle {
public:
    MeteredWebSocketHandle(std::shared_ptr<WebSocketHandle> inner, std::shared_ptr<NetworkEntryHandle> entry)
        : inner_(std::move(inner)), entry_(std::move(entry)) {}
    void send(WebSocketMessage message, Completion done) override {
        // Measured before the message is moved into the inner send; the completion needs the
        // length later.
        std::uint64_t length = payload_length(message);
        inner_->send(std::move(message),
                     [entry = entry_, length, done = std::move(done)](std::expected<void, HttpError> result) mutable {
                         // Bytes count only once the send has succeeded, and before the caller's
                         // completion runs, so that the caller sees them in the counters.
                         if (result) entry->add_bytes(length, 0);
                         done(std::move(result));
                     });
    }
    void probe(Completion done) override { inner_->probe(std::move(done)); }
    void close(std::uint16_t code, std::string reason) override {
        // A close from this side counts as success, and sends that complete after it no longer add
        // bytes.
        entry_->finish(std::nullopt);
        inner_->close(code, std::move(reason));
    }
    void grant_credit(std::uint32_t n) override { inner_->grant_credit(n); }

private:
    std::shared_ptr<WebSocketHandle> inner_;
    std::shared_ptr<NetworkEntryHandle> entry_;
};

}  // namespace

NetworkRecord::NetworkRecord() : started_at_(std::chrono::steady_clock::now()) {}

NetworkCounters NetworkRecord::counters() const {
    std::lock_guard guard(lock_);
    return counters_;
}

std::deque<std::shared_ptr<NetworkEntry>> NetworkRecord::recent() const {
    std::lock_guard guard(lock_);
    // Copies the list under the lock but shares the entries, so their snapshots can still change
    // after this returns.
    return recent_;
}

std::shared_ptr<NetworkRecord> process_network_record() {
    // Built on first use; the language makes this initialisation happen once even when several
    // threads call together.
    static const std::shared_ptr<NetworkRecord> record = std::make_shared<NetworkRecord>();
    return record;
}

// The copy is made under the entry's lock, so its counters, outcome and duration belong to the
// same moment.
NetworkEntry::Snapshot NetworkEntry::snapshot() const {
    std::lock_guard guard(lock_);
    return state_;
}

std::shared_ptr<RequestHandle> MeteredTransport::start_request(TransportRequest request, TransportSink sink) {
    std::shared_ptr<NetworkEntryHandle> entry = NetworkEntryHandle::begin(record_, request, simulated_);
    // Without upload progress from the inner transport, the declared body length stands in for the
    // bytes sent; an undeclared length counts as 0.
    std::uint64_t upload_base = inner_->capabilities().has(TransportCapabilities::ReportsUploadProgress)
                                    ? 0
                                    : declared_length(request.body).value_or(0);
    TransportSink tap = [entry, sink, upload_base](TransportEvent event) {
        struct Accounting {
            NetworkEntryHandle& entry;
            std::uint64_t upload_base;
            void operator()(const TransportHead&) const {
                // The head is taken as the sign that the upload went out. Only the difference is
                // added: with 500 declared and nothing counted, the first head adds 500 and a
                // second adds 0.
                entry.add_bytes(saturating_sub(upload_base, entry.bytes_sent()), 0);
            }
            void operator()(const TransportData& d) const { entry.add_bytes(0, d.bytes.size()); }
            void operator()(const UploadProgress& p) const {
                // Progress gives a running total, so the part already counted is taken off:
                // reports of 300 and then 800 add 300 and 500, and a lower report adds nothing.
                entry.add_bytes(saturating_sub(p.sent, entry.bytes_sent()), 0);
            }
            void operator()(const TransportEnd&) const { entry.finish(std::nullopt); }
            void operator()(const TransportFailed& f) const { entry.finish(f.error.display()); }
            void operator()(const TransportQuestion&) const {}
            void operator()(const ExchangeReportRecord&) const {}
        };
        // Accounting must come before the sink call, which moves the event away; it also means the
        // receiver finds the counters up to date.
        std::visit(Accounting{*entry, upload_base}, event);
        sink(std::move(event));
    };
    return std::make_shared<MeteredRequestHandle>(inner_->start_request(std::move(request), std::move(tap)), entry);
}

std::shared_ptr<WebSocketHandle> MeteredTransport::open_websocket(TransportRequest request, WebSocketSink sink) {
    std::shared_ptr<NetworkEntryHandle> entry = NetworkEntryHandle::begin(record_, request, simulated_);
    // The tap shares ownership of the entry, so events are still counted if the caller drops the
    // returned handle first.
    WebSocketSink tap = [entry, sink](WebSocketEvent event) {
        struct Accounting {
            NetworkEntryHandle& entry;
            void operator()(const WebSocketOpened&) const {}
            void operator()(const WebSocketMessage& m) const { entry.add_bytes(0, payload_length(m)); }
            void operator()(const WebSocketClosed&) const { entry.finish(std::nullopt); }
            void operator()(const WebSocketFailed& f) const { entry.finish(f.error.display()); }
        };
        std::visit(Accounting{*entry}, event);
        sink(std::move(event));
    };
    return std::make_shared<MeteredWebSocketHandle>(inner_->open_websocket(std::move(request), std::move(tap)), entry);
}

}  // namespace vuro::http
