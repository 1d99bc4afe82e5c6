/*
 * Tests the simulated WebSocket on a clock moved by hand, so opening, answers and failures fall on
 * exact milliseconds. A test registers a responder with echo, opens a socket and sends; answers go
 * through the simulation to the recorder, while the outcome of a send or probe goes to
 * completions. The two records are separate: a send can succeed although its answer is still
 * waiting for credit. Moving the clock drives the opening and the delivery of answers.
 */
#include <gtest/gtest.h>

#include "sim_recorder.hpp"
#include "vuro/http/simulation.hpp"

namespace vuro::http {
namespace simulated_websocket_test {
namespace {

using namespace std::chrono_literals;
using testing::Recorder;
using Events = std::vector<std::string>;

// The clock comes first because the simulation and the recorder are both built from it.
struct WebSocketFixture : ::testing::Test {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<HttpSimulation> sim = HttpSimulation::with_clock(clock);
    Recorder recorder{clock};
    int responder_calls = 0;
    std::vector<std::string> completions;

    // Accepts whatever address is opened and returns messages unchanged, except two texts: "bye"
    // is answered with a close and "boom" with an error. Calls are counted to show which sends
    // reached the responder.
    void echo() {
        sim->add_websocket_handler([](std::string_view, std::string_view) { return true; },
                                   [this](WebSocketMessage m) -> std::expected<WebSocketMessage, HttpError> {
                                       ++responder_calls;
                                       if (auto* t = std::get_if<WebSocketText>(&m); t && t->text == "bye") {
                                           return WebSocketClose{4000, "done"};
                                       }
                                       if (auto* t = std::get_if<WebSocketText>(&m); t && t->text == "boom") {
                                           return std::unexpected(HttpError::other("responder failed"));
                                       }
                                       return m;
                                   });
    }
    std::shared_ptr<WebSocketHandle> open(std::vector<std::string> protocols = {},
                                          std::chrono::nanoseconds timeout = 30s) {
        TransportRequest r;
        r.method = "GET";
        r.url = "wss://chat.test/socket";
        r.subprotocols = std::move(protocols);
        r.timeout = timeout;
        return sim->open_websocket(std::move(r), recorder.ws_sink());
    }
    // Appends the outcome when it is reported, so the list shows the order of completion.
    Completion note() {
        return [this](std::expected<void, HttpError> result) {
            completions.push_back(result ? "ok" : result.error().display());
        };
    }
    void send(WebSocketHandle& socket, std::string text) { socket.send(WebSocketText{std::move(text)}, note()); }
};

TEST_F(WebSocketFixture, OpensAfterLatencyWithTheFirstOfferedSubprotocol) {
    echo();
    sim->set_latency(40ms);
    auto a = open({"chat", "superchat"});
    auto b = open();
    // One millisecond short of the latency nothing has happened. At 40 both sockets open, in the
    // order they were asked for, the second without a protocol.
    clock->advance(39ms);
    EXPECT_EQ(recorder.take(), Events{});
    clock->advance(1ms);
    EXPECT_EQ(recorder.take(), (Events{"opened chat @40", "opened - @40"}));
}

TEST_F(WebSocketFixture, WithoutAHandlerItNeverOpens) {
    sim->set_latency(5ms);
    auto socket = open();
    clock->advance(5ms);
    EXPECT_EQ(recorder.take(), Events{"failed simulated connection failure @5"});
}

TEST_F(WebSocketFixture, AnswersWaitForCreditOnePerMessage) {
    echo();
    sim->set_bandwidth(1000);
    auto socket = open();
    send(*socket, "one");  // accepted while opening
    clock->advance(0ms);
    send(*socket, "two");
    send(*socket, "three");
    // The sends are all accepted, yet no answer arrives without credit.
    clock->advance(1s);
    EXPECT_EQ(recorder.take(), Events{"opened - @0"});
    EXPECT_EQ(completions, (std::vector<std::string>{"ok", "ok", "ok"}));

    // Transfer time starts with the credit, not the send. At 1000 bytes a second, three bytes take
    // 3 ms, so from 1000 the answers land at 1003 and 1006. The five bytes of "three" start at
    // 2000 and land at 2005.
    socket->grant_credit(2);
    clock->advance(1s);
    EXPECT_EQ(recorder.take(), (Events{"text one @1003", "text two @1006"}));
    socket->grant_credit(1);
    clock->advance(1s);
    EXPECT_EQ(recorder.take(), Events{"text three @2005"});

    std::vector<RequestRecord> log = sim->request_log();
    // The opening is logged too, before the three sends. Sends are counted apart from it, so the
    // last is attempt 3.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[1], (RequestRecord{"WS-SEND", "wss://chat.test/socket", 1, false}));
    EXPECT_EQ(log[3].attempt, 3u);
}

TEST_F(WebSocketFixture, AnswersToMessagesSentWhileOpeningFollowOpened) {
    echo();
    sim->set_latency(20ms);
    auto socket = open();
    // Credit given before the opening is kept, but the answer still may not overtake the opened
    // event.
    socket->grant_credit(4);
    send(*socket, "early");
    clock->advance(20ms);
    EXPECT_EQ(recorder.take(), (Events{"opened - @20", "text early @20"}));
}

TEST_F(WebSocketFixture, AFullQueueRefusesTheAnswerButStaysOpen) {
    echo();
    auto socket = open();
    clock->advance(0ms);
    // No credit is given, so 64 answers fill the queue and the next is refused. That failure
    // reaches only the sender: the probe succeeds and no failed event is recorded.
    for (int i = 0; i < 64; ++i) send(*socket, "m");
    send(*socket, "overflow");
    EXPECT_EQ(completions.back(), "simulated WebSocket queue full");
    socket->probe(note());
    EXPECT_EQ(completions.back(), "ok");
    EXPECT_EQ(recorder.take(), Events{"opened - @0"});
}

TEST_F(WebSocketFixture, ACloseAnswerClosesAtOnceAndLaterSendsAreCancelled) {
    echo();
    auto socket = open();
    clock->advance(0ms);
    send(*socket, "queued");
    // The close skips the queue: the answer to "queued" is dropped even though credit follows.
    // Later calls add no event and do not reach the responder, hence two calls.
    send(*socket, "bye");
    socket->grant_credit(5);
    clock->advance(1s);
    socket->close(1000, "again");
    send(*socket, "late");
    socket->probe(note());
    EXPECT_EQ(recorder.take(), (Events{"opened - @0", "closed 4000 done @0"}));
    EXPECT_EQ(completions, (std::vector<std::string>{"ok", "ok", "request cancelled", "request cancelled"}));
    EXPECT_EQ(responder_calls, 2);
}

TEST_F(WebSocketFixture, ResponderErrorsAndUnsupportedSendsFailTheSocket) {
    echo();
    auto socket = open();
    clock->advance(0ms);
    // The error goes both to the sender and to the socket, without the clock moving.
    send(*socket, "boom");
    EXPECT_EQ(recorder.take(), (Events{"opened - @0", "failed responder failed @0"}));
    EXPECT_EQ(completions, std::vector<std::string>{"responder failed"});

    auto lonely = HttpSimulation::with_clock(clock);
    auto orphan =
        lonely->open_websocket(TransportRequest{"GET", "ws://x.test/", {}, {}, {}, 1s, {}, {}}, recorder.ws_sink());
    // With no handler registered, a send made while opening fails the socket at once.
    send(*orphan, "hi");
    EXPECT_EQ(recorder.take(), Events{"failed not supported on this platform @0"});
    EXPECT_EQ(completions.back(), "not supported on this platform");
}

TEST_F(WebSocketFixture, HoldDelaysTheOpeningUntilItsDeadline) {
    echo();
    sim->set_hold(true);
    auto timed_out = open({}, 50ms);
    clock->advance(49ms);
    EXPECT_EQ(recorder.take(), Events{});
    clock->advance(10ms);
    EXPECT_EQ(recorder.take(), Events{"failed request timed out @50"});

    // The clock stands at 59 here. Lifting the hold at 84 delivers nothing by itself; the opening
    // comes at 89, once the clock runs on.
    auto waiting = open({}, 1s);
    clock->advance(25ms);
    sim->set_hold(false);
    clock->advance(10ms);
    EXPECT_EQ(recorder.take(), Events{"opened - @89"});
}

}  // namespace
}  // namespace simulated_websocket_test
}  // namespace vuro::http
