// The exchange engine against a transport driven by hand: the credit
// window, attempts replaced by a redirect, and events that arrive before the
// transport handed its request handle back.
#include <gtest/gtest.h>

#include "sim_recorder.hpp"
#include "vuro/http/exchange.hpp"

namespace vuro::http {
namespace exchange_engine_test {
namespace {

using testing::FakeTransport;
using Flag = TransportCapabilities::Flag;

std::string text_of(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Turns a chunk into text so that a test can compare data, failure and end in one way. Whatever is
// neither bytes nor an error reads as "end".
std::string describe(const BodyChunk& chunk) {
    if (const auto* bytes = std::get_if<Bytes>(&chunk)) return "chunk " + text_of(*bytes);
    if (const auto* error = std::get_if<HttpError>(&chunk)) return "failed " + error->display();
    return "end";
}

// Tests play the transport's part: calling `sinks[n]` delivers an event to the attempt started as
// number n, counting from zero. Events are handled inside that call, so one poll afterwards shows
// their effect and a waker that does nothing is enough.
struct EngineFixture : ::testing::Test {
    // The sinks hold their exchanges, which hold the client and so the
    // transport: letting them go ends that cycle.
    ~EngineFixture() override { transport->sinks.clear(); }

    // The redirect test depends on this flag: the client itself has to start the second request.
    std::shared_ptr<FakeTransport> transport =
        std::make_shared<FakeTransport>(testing::caps_with({Flag::ClientFollowsRedirects}));
    Waker waker = Waker::noop();
    Context cx{waker};

    HttpClientRef client() {
        HttpClientConfig config;
        config.transport = transport;
        return http_client_build(std::move(config));
    }
    static HttpRequest get(std::string url) {
        HttpRequest r;
        r.url = std::move(url);
        return r;
    }
    // Polls once and expects the head to be there, so the test must have delivered it first.
    ResponseHead head_of(ExchangeHandle& handle) {
        Poll<HeadResult> poll = http_exchange_poll_head(handle, cx);
        EXPECT_TRUE(poll.is_ready());
        HeadResult head = poll.take();
        EXPECT_TRUE(head);
        return std::move(*head);
    }
    std::string next(BodyStream& body) {
        Poll<BodyChunk> poll = http_body_stream_poll(body, cx);
        return poll.is_ready() ? describe(poll.value()) : "pending";
    }
};

// `credits` is the running total granted. Four are out at first and three chunks use three of
// them. Reading "a" leaves two queued and one credit, three together, and nothing is granted;
// reading "b" leaves two together, so two more bring the total to six. An exchange that reached
// its end keeps answering "end" and does not cancel its request.
TEST_F(EngineFixture, ReadingKeepsQueuedChunksAndCreditsAtFour) {
    ExchangeHandle handle = http_client_start(client(), get("http://h.test/"));
    transport->sinks[0](TransportHead{std::nullopt, {}, "http://h.test/", 200});
    ResponseHead head = head_of(handle);
    EXPECT_EQ(transport->credits, 4u);
    for (const char* chunk : {"a", "b", "c"}) transport->sinks[0](TransportData{bytes_of(chunk)});

    EXPECT_EQ(next(head.body), "chunk a");  // two queued, one credit out: three
    EXPECT_EQ(transport->credits, 4u);
    EXPECT_EQ(next(head.body), "chunk b");  // one queued, one credit out: two, so two more
    EXPECT_EQ(transport->credits, 6u);
    EXPECT_EQ(next(head.body), "chunk c");
    EXPECT_EQ(next(head.body), "pending");
    transport->sinks[0](TransportEnd{});
    EXPECT_EQ(next(head.body), "end");
    EXPECT_EQ(next(head.body), "end");
    EXPECT_EQ(transport->cancels, 0);
}

// The redirect is handled inside the first sink call: the relative Location is resolved against
// the old URL, a second request starts and the first is cancelled. The old sink can still be
// called after that, and its failure and end must not reach the exchange, which goes on waiting
// for the head from `sinks[1]`.
TEST_F(EngineFixture, EventsOfAReplacedAttemptChangeNothing) {
    ExchangeHandle handle = http_client_start(client(), get("http://h.test/old"));
    transport->sinks[0](TransportHead{std::nullopt, {{"Location", "/new"}}, "http://h.test/old", 302});
    ASSERT_EQ(transport->requests, (std::vector<std::string>{"http://h.test/old", "http://h.test/new"}));
    EXPECT_EQ(transport->cancels, 1);

    transport->sinks[0](TransportFailed{HttpError::connection()});
    transport->sinks[0](TransportEnd{});
    EXPECT_TRUE(http_exchange_poll_head(handle, cx).is_pending());

    transport->sinks[1](TransportHead{std::nullopt, {}, "http://h.test/new", 200});
    ResponseHead head = head_of(handle);
    EXPECT_EQ(head.url, "http://h.test/new");
    transport->sinks[1](TransportData{bytes_of("x")});
    EXPECT_EQ(next(head.body), "chunk x");
}

// Data queued before the failure is still delivered, then the error once, then the end.
TEST_F(EngineFixture, AFailureAfterTheHeadEndsTheBodyOnce) {
    ExchangeHandle handle = http_client_start(client(), get("http://h.test/"));
    transport->sinks[0](TransportHead{std::nullopt, {}, "http://h.test/", 200});
    ResponseHead head = head_of(handle);
    transport->sinks[0](TransportData{bytes_of("a")});
    transport->sinks[0](TransportFailed{HttpError::connection()});
    EXPECT_EQ(next(head.body), "chunk a");
    EXPECT_EQ(next(head.body), "failed connection failed");
    EXPECT_EQ(next(head.body), "end");
}

// Answers every request from inside `start_request`, before the handle exists.
class EagerTransport final : public HttpTransport {
public:
    TransportCapabilities capabilities() const override { return {}; }
    // The sink runs three times before the return, so the exchange sees head, data and end while
    // it has no handle to grant credit on or to cancel.
    std::shared_ptr<RequestHandle> start_request(TransportRequest request, TransportSink sink) override {
        sink(TransportHead{1, {}, request.url, 200});
        sink(TransportData{bytes_of("z")});
        sink(TransportEnd{});
        return handle;
    }
    std::shared_ptr<WebSocketHandle> open_websocket(TransportRequest, WebSocketSink) override { return nullptr; }

    // Only counts the calls, so the test can tell a dropped grant from one that was passed on.
    struct Handle final : RequestHandle {
        void grant_credit(std::uint32_t n) override { granted += n; }
        void answer(std::uint64_t, TransportVerdict) override {}
        void cancel() override { ++cancels; }
        std::uint32_t granted = 0;
        int cancels = 0;
    };
    // Kept by the transport as well as returned, so the counts can still be read once the exchange
    // has let go of it.
    std::shared_ptr<Handle> handle = std::make_shared<Handle>();
};

// The handle comes back after the end was seen, so the client cancels it once instead of granting
// credit. The events taken in during the start are not lost: head, chunk and end can be read
// afterwards as usual.
TEST_F(EngineFixture, ATransportThatEndsInsideTheStartHasItsHandleCancelled) {
    auto eager = std::make_shared<EagerTransport>();
    HttpClientConfig config;
    config.transport = eager;
    ExchangeHandle handle = http_client_start(http_client_build(std::move(config)), get("http://h.test/"));
    EXPECT_EQ(eager->handle->cancels, 1);
    EXPECT_EQ(eager->handle->granted, 0u);  // the grant was dropped: the transport had already finished
    ResponseHead head = head_of(handle);
    EXPECT_EQ(next(head.body), "chunk z");
    EXPECT_EQ(next(head.body), "end");
}

}  // namespace
}  // namespace exchange_engine_test
}  // namespace vuro::http
