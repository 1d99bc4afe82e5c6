// Test helpers: a sink that writes each event with its simulated time, and a
// transport with chosen capabilities.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "vuro/http/simulation.hpp"

namespace vuro::http::testing {

inline std::string text_of(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Turns an event into the short text the tests compare literally, so a change of wording here
// breaks their expectations. std::visit needs an overload for each alternative: a new event type
// will not compile until it is given a text. A dash stands for a length or total that is absent.
inline std::string describe(const TransportEvent& event) {
    struct Visitor {
        std::string operator()(const TransportHead& h) const {
            return fmt::format("head {} len={}", h.status, h.content_length ? std::to_string(*h.content_length) : "-");
        }
        std::string operator()(const TransportData& d) const { return "data " + text_of(d.bytes); }
        std::string operator()(const UploadProgress& p) const {
            return fmt::format("upload {}/{}", p.sent, p.total ? std::to_string(*p.total) : "-");
        }
        std::string operator()(const TransportQuestion&) const { return "question"; }
        std::string operator()(const ExchangeReportRecord&) const { return "report"; }
        std::string operator()(const TransportEnd&) const { return "end"; }
        std::string operator()(const TransportFailed& f) const { return "failed " + f.error.display(); }
    };
    return std::visit(Visitor{}, event);
}

inline std::string describe(const WebSocketEvent& event) {
    struct Visitor {
        std::string operator()(const WebSocketOpened& o) const { return "opened " + o.protocol.value_or("-"); }
        // What is neither text nor binary is written as a close, without its code or reason.
        std::string operator()(const WebSocketMessage& m) const {
            if (auto* t = std::get_if<WebSocketText>(&m)) return "text " + t->text;
            if (auto* b = std::get_if<WebSocketBinary>(&m)) return "binary " + text_of(b->bytes);
            return "close-message";
        }
        std::string operator()(const WebSocketClosed& c) const { return fmt::format("closed {} {}", c.code, c.reason); }
        std::string operator()(const WebSocketFailed& f) const { return "failed " + f.error.display(); }
    };
    return std::visit(Visitor{}, event);
}

// Records "<event> @<ms>" with the time read from the manual clock.
struct Recorder {
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<std::vector<std::string>> events = std::make_shared<std::vector<std::string>>();
    // Time zero is the moment the recorder is made, not the start of a request. The clock must be
    // declared before this member, because its initializer reads it.
    SimulationClock::Instant start = clock->now();

    std::string stamp() const {
        // Parts of a millisecond are cut off, not rounded.
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(clock->now() - start).count();
        return fmt::format(" @{}", ms);
    }
    // The sink holds a copy of the recorder that shares the clock and the event list, so it may
    // outlive the original, and several sinks write into one list in order of arrival. No lock is
    // taken: events must come one at a time.
    TransportSink sink() const {
        return [events = events, self = *this](TransportEvent e) { events->push_back(describe(e) + self.stamp()); };
    }
    WebSocketSink ws_sink() const {
        return [events = events, self = *this](WebSocketEvent e) { events->push_back(describe(e) + self.stamp()); };
    }
    // Empties the list as it returns it, so a test sees only what happened since its last call.
    std::vector<std::string> take() { return std::exchange(*events, {}); }
};

// Keeps what it is handed and sends no events itself; a test plays the server by calling the
// stored sinks.
class FakeTransport final : public HttpTransport {
public:
    explicit FakeTransport(TransportCapabilities caps = {}) : caps_(caps) {}
    TransportCapabilities capabilities() const override { return caps_; }
    // Address and sink are added together, so the same index in both lists belongs to one request.
    std::shared_ptr<RequestHandle> start_request(TransportRequest request, TransportSink sink) override {
        requests.push_back(request.url);
        sinks.push_back(std::move(sink));
        return std::make_shared<Handle>(this);
    }
    std::shared_ptr<WebSocketHandle> open_websocket(TransportRequest, WebSocketSink) override { return nullptr; }

    // Holds a plain pointer to the transport, which must outlive its handles. Credits and cancels
    // are summed over all of them.
    struct Handle final : RequestHandle {
        explicit Handle(FakeTransport* t) : transport(t) {}
        void grant_credit(std::uint32_t n) override { transport->credits += n; }
        void answer(std::uint64_t, TransportVerdict) override {}
        void cancel() override { ++transport->cancels; }
        FakeTransport* transport;
    };

    std::vector<std::string> requests;
    std::vector<TransportSink> sinks;
    std::uint32_t credits = 0;
    int cancels = 0;

private:
    TransportCapabilities caps_;
};

inline TransportCapabilities caps_with(std::initializer_list<TransportCapabilities::Flag> flags) {
    TransportCapabilities caps;
    for (auto f : flags) caps.flags[f] = true;
    return caps;
}

}  // namespace vuro::http::testing
