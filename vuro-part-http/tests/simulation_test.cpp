/*
 * Tests the HTTP side of the simulation: pacing, credit, timeouts, seeded failures, the request
 * log, cancelling and the choice of which requests it claims. Most tests run on a clock moved by
 * hand. A request goes to a registered responder, its answer is cut into head, data and end
 * events, and the recorder stamps each with the time. Data needs credit from the handle, while
 * heads, ends and failures do not. The last test uses the default clock instead, where events
 * arrive on another thread and need a lock.
 */
#include "vuro/http/simulation.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "sim_recorder.hpp"
#include "vuro/base/panic.hpp"

namespace vuro::http {
namespace simulation_test {
namespace {

using namespace std::chrono_literals;
using testing::Recorder;
using testing::text_of;
using Events = std::vector<std::string>;

// The clock is declared before the simulation and the recorder because both are built from it.
struct SimFixture : ::testing::Test {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<HttpSimulation> sim = HttpSimulation::with_clock(clock);
    Recorder recorder{clock};
    int responder_calls = 0;

    // Registers a responder that claims all requests and gives the same stored answer each time.
    // The counter shows whether it was reached at all.
    void respond_with(SimulatedResponse response) {
        sim->add_http_handler([](std::string_view, std::string_view) { return true; },
                              [this, response](TransportRequest) -> std::expected<SimulatedResponse, HttpError> {
                                  ++responder_calls;
                                  return response;
                              });
    }
    // Each string becomes one chunk, and so one data event costing one credit; their summed size
    // is the length shown in the head.
    static SimulatedResponse body(std::vector<std::string> chunks, std::uint16_t status = 200) {
        SimulatedResponse r;
        r.status = status;
        r.headers = {{"Content-Type", "text/plain"}};
        for (const std::string& c : chunks) r.chunks.push_back(bytes_of(c));
        return r;
    }
    static TransportRequest request(std::string url, std::string method = "GET",
                                    std::chrono::nanoseconds timeout = std::chrono::seconds(30)) {
        TransportRequest r;
        r.method = std::move(method);
        r.url = std::move(url);
        r.timeout = timeout;
        return r;
    }
    // Handles are kept: a dropped handle ends its exchange quietly.
    std::vector<std::shared_ptr<RequestHandle>> handles;
    std::shared_ptr<RequestHandle> start(TransportRequest r) {
        return handles.emplace_back(sim->start_request(std::move(r), recorder.sink()));
    }
    // Runs a request on a second simulation while its events go to the same recorder. The
    // simulation should share the fixture's clock, or the stamps would mean nothing.
    std::shared_ptr<RequestHandle> start_on(HttpSimulation& other, TransportRequest r) {
        return handles.emplace_back(other.start_request(std::move(r), recorder.sink()));
    }
};

TEST_F(SimFixture, LatencyUploadTimeResponseDelayAndBandwidthPaceTheEvents) {
    sim->set_latency(100ms);
    sim->set_bandwidth(1000);
    SimulatedResponse response = body({"aaaaa", "bbbbbbbbbb"});
    // The delays add up: 100 ms latency, 500 ms to upload 500 bytes at 1000 bytes a second, and
    // this 50 ms, giving 650 for the head. The chunks of 5 and 10 bytes then take 5 and 10 ms, so
    // they land at 655 and 665.
    response.delay = 50ms;
    respond_with(response);
    TransportRequest r = request("http://site.test/page", "POST");
    r.body = TransportBody::Shared{shared_bytes(Bytes(500, 'u'))};
    auto handle = start(std::move(r));
    handle->grant_credit(4);

    clock->advance(649ms);
    EXPECT_EQ(recorder.take(), Events{});
    clock->advance(1s);
    EXPECT_EQ(recorder.take(), (Events{"upload 500/500 @650", "head 200 len=15 @650", "data aaaaa @655",
                                       "data bbbbbbbbbb @665", "end @665"}));
}

TEST_F(SimFixture, DataWaitsForCreditAndSilenceTimesOut) {
    respond_with(body({"one", "two"}));
    auto handle = start(request("http://site.test/", "GET", 1s));
    clock->advance(500ms);
    EXPECT_EQ(recorder.take(), Events{"head 200 len=6 @0"});

    // The timeout measures silence, not total time. The head came at 0 and "one" at 500, so the
    // limit of 1 s now ends at 1500 and not at 1000; "two" still lacks credit and the request
    // fails then.
    handle->grant_credit(1);
    clock->advance(0ms);
    EXPECT_EQ(recorder.take(), Events{"data one @500"});
    clock->advance(999ms);
    EXPECT_EQ(recorder.take(), Events{});
    clock->advance(1ms);
    EXPECT_EQ(recorder.take(), Events{"failed request timed out @1500"});
    // The exchange is over, so credit brings nothing more, even two grants whose sum exceeds 32
    // bits.
    handle->grant_credit(UINT32_MAX);
    handle->grant_credit(UINT32_MAX);
    clock->advance(1s);
    EXPECT_EQ(recorder.take(), Events{});
}

TEST_F(SimFixture, HeadAnd204And304CarryNoBodyAndNeedNoCredit) {
    respond_with(body({"hidden"}));
    // The responder offers six bytes, but the head reports length 0 and the end follows without
    // credit, as no data is due.
    start(request("http://site.test/", "HEAD"));
    clock->advance(0ms);
    EXPECT_EQ(recorder.take(), (Events{"head 200 len=0 @0", "end @0"}));

    for (std::uint16_t status : {204, 304}) {
        // A new simulation for each status keeps the earlier catch-all responder out of the way.
        auto fresh = HttpSimulation::with_clock(clock);
        fresh->add_http_handler(
            [](std::string_view, std::string_view) { return true; },
            [status](TransportRequest) -> std::expected<SimulatedResponse, HttpError> { return body({"x"}, status); });
        start_on(*fresh, request("http://site.test/"));
        clock->advance(0ms);
        EXPECT_EQ(recorder.take(), (Events{fmt::format("head {} len=0 @0", status), "end @0"}));
    }
}

TEST_F(SimFixture, SeededFailuresRepeatExactlyForTheSameSettings) {
    // Draws 32 attempts on a new simulation, so numbering starts afresh each time, and writes x
    // for a failure and a dot for success. The same seed must give the same string; a different
    // seed must not.
    auto pattern = [&](std::uint64_t seed, double rate) {
        auto fresh = HttpSimulation::with_clock(clock);
        fresh->set_seed(seed);
        fresh->set_failure_rate(rate);
        std::string failed;
        for (int i = 0; i < 32; ++i) failed += fresh->record_attempt("GET", "http://site.test/list") ? 'x' : '.';
        return failed;
    };
    std::string first = pattern(1, 0.5);
    EXPECT_EQ(first, pattern(1, 0.5));
    EXPECT_NE(first, pattern(2, 0.5));
    EXPECT_NE(first.find('x'), std::string::npos);
    EXPECT_NE(first.find('.'), std::string::npos);
    EXPECT_EQ(pattern(1, 1.0), std::string(32, 'x'));
    EXPECT_EQ(pattern(1, 0.0), std::string(32, '.'));
    // A rate that is not a number counts as zero.
    EXPECT_EQ(pattern(1, std::nan("")), std::string(32, '.'));

    // The failure is decided before the responder is asked, so its count stays at 0. It still
    // takes the latency, and the log marks the attempt as failed.
    sim->set_failure_rate(1.0);
    sim->set_latency(20ms);
    respond_with(body({"never"}));
    start(request("http://site.test/"));
    clock->advance(1s);
    EXPECT_EQ(recorder.take(), Events{"failed simulated connection failure @20"});
    EXPECT_EQ(responder_calls, 0);
    EXPECT_EQ(sim->request_log(), (std::vector<RequestRecord>{{"GET", "http://site.test/", 1, true}}));
}

TEST_F(SimFixture, TheLogKeepsTheLast256AttemptsAndCountsExactUrls) {
    // Numbers 0 to 256 make 257 attempts, one more than the log holds, so number 0 is gone and
    // number 1 is at the front.
    for (int i = 0; i <= 256; ++i) sim->record_attempt("GET", fmt::format("http://h.test/{}", i));
    std::vector<RequestRecord> log = sim->request_log();
    ASSERT_EQ(log.size(), 256u);
    EXPECT_EQ(log.front().url, "http://h.test/1");

    // Attempts are counted by method and exact address: the final slash makes another address, and
    // POST starts again at 1.
    sim->record_attempt("GET", "http://h.test/a");
    sim->record_attempt("GET", "http://h.test/a/");
    sim->record_attempt("GET", "http://h.test/a");
    sim->record_attempt("POST", "http://h.test/a");
    EXPECT_EQ(sim->attempts("GET", "http://h.test/a"), 2u);
    EXPECT_EQ(sim->attempts("GET", "http://h.test/a/"), 1u);
    EXPECT_EQ(sim->request_log().back(), (RequestRecord{"POST", "http://h.test/a", 1, false}));
}

TEST_F(SimFixture, UnmatchedRequestsAndResponderErrorsFailButAreLogged) {
    // No handler is registered yet. The failure names the address, which helps to find a forgotten
    // handler, and the attempt is logged all the same.
    start(request("http://nobody.test/x"));
    clock->advance(0ms);
    EXPECT_EQ(recorder.take(), Events{"failed unexpected HTTP request: http://nobody.test/x @0"});
    EXPECT_EQ(sim->attempts("GET", "http://nobody.test/x"), 1u);

    sim->add_http_handler([](std::string_view, std::string_view url) { return url.ends_with("/err"); },
                          [](TransportRequest) -> std::expected<SimulatedResponse, HttpError> {
                              // The responder's own error is passed on as it is; its text differs
                              // from that of a simulated failure.
                              return std::unexpected(HttpError::connection());
                          });
    start(request("http://h.test/err"));
    clock->advance(0ms);
    EXPECT_EQ(recorder.take(), Events{"failed connection failed @0"});
}

TEST_F(SimFixture, DisconnectAfterBreaksTheConnectionInPlaceOfMoreData) {
    SimulatedResponse two = body({"a", "b"});
    // The limit equals the number of chunks, so both arrive and the break takes the place of the
    // end event.
    two.disconnect_after = 2;
    respond_with(two);
    start(request("http://h.test/"))->grant_credit(10);
    clock->advance(0ms);
    EXPECT_EQ(recorder.take(),
              (Events{"head 200 len=2 @0", "data a @0", "data b @0", "failed simulated connection failure @0"}));

    auto fresh = HttpSimulation::with_clock(clock);
    SimulatedResponse none = body({"a"});
    // With zero not even the head is delivered.
    none.disconnect_after = 0;
    fresh->add_http_handler([](std::string_view, std::string_view) { return true; },
                            [none](TransportRequest) -> std::expected<SimulatedResponse, HttpError> { return none; });
    start_on(*fresh, request("http://h.test/"));
    clock->advance(0ms);
    EXPECT_EQ(recorder.take(), Events{"failed simulated connection failure @0"});
}

TEST_F(SimFixture, CancelFailsOnceAtOnceAndNothingAfterTheEnd) {
    respond_with(body({"a", "b"}));
    auto handle = start(request("http://h.test/"));
    clock->advance(0ms);
    // The failure is delivered inside the first call, without the clock moving, and the second
    // call is silent. Chunk data is still waiting for credit at this point and is never sent.
    handle->cancel();
    handle->cancel();
    EXPECT_EQ(recorder.take(), (Events{"head 200 len=2 @0", "failed request cancelled @0"}));
    handle->grant_credit(4);
    clock->advance(1min);
    EXPECT_EQ(recorder.take(), Events{});

    auto done = start(request("http://h.test/"));
    done->grant_credit(4);
    clock->advance(0ms);
    recorder.take();
    // The exchange has already ended, so cancelling must not add a failure after the end.
    done->cancel();
    EXPECT_EQ(recorder.take(), Events{});
}

TEST_F(SimFixture, NothingFollowsACancelMadeWhileAnEventIsHandled) {
    respond_with(body({"a", "b"}));
    // The sink below uses this variable, so it has to be assigned before the clock is advanced and
    // events start to flow.
    std::shared_ptr<RequestHandle> handle;
    TransportSink recording = recorder.sink();
    TransportSink cancelling = [&](TransportEvent e) {
        // Looked up before the event is moved into the recorder, since its content must not be
        // relied on afterwards.
        bool progress = std::holds_alternative<UploadProgress>(e);
        recording(std::move(e));
        if (progress) handle->cancel();
    };
    TransportRequest r = request("http://h.test/", "POST");
    r.body = TransportBody::Shared{shared_bytes(Bytes(3, 'u'))};
    handle = sim->start_request(std::move(r), cancelling);
    handle->grant_credit(4);
    clock->advance(1s);
    // The head due at the same time as the upload event still arrives after the cancel. Then comes
    // the failure, in place of the data that credit would have allowed.
    EXPECT_EQ(recorder.take(), (Events{"upload 3/3 @0", "head 200 len=2 @0", "failed request cancelled @0"}));
}

TEST_F(SimFixture, ACancelFromAnotherThreadWaitsForTheEventInHand) {
    respond_with(body({"a", "b"}));
    std::shared_ptr<RequestHandle> handle;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    TransportSink recording = recorder.sink();
    TransportSink sink = [&](TransportEvent e) {
        // Counts how many calls are inside the sink. A second call entering before the first has
        // left would find a number other than zero.
        if (inside.fetch_add(1) != 0) overlapped = true;
        bool data = std::holds_alternative<TransportData>(e);
        recording(std::move(e));
        // The sink joins the cancelling thread while it is still handling the data. So cancel must
        // return without waiting for the sink, or both would block forever; the failure is
        // delivered after this event instead.
        if (data) std::thread([&] { handle->cancel(); }).join();
        inside.fetch_sub(1);
    };
    handle = sim->start_request(request("http://h.test/"), sink);
    handle->grant_credit(4);
    clock->advance(1s);
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(recorder.take(), (Events{"head 200 len=2 @0", "data a @0", "failed request cancelled @0"}));
}

TEST_F(SimFixture, HoldDelaysDeliveriesUntilTheTimeoutAndOfflineFailsThem) {
    respond_with(body({"a"}));
    sim->set_hold(true);
    start(request("http://h.test/", "GET", 100ms));
    // A held request still obeys its limit: nothing at 99, failure at 100.
    clock->advance(99ms);
    EXPECT_EQ(recorder.take(), Events{});
    clock->advance(1ms);
    EXPECT_EQ(recorder.take(), Events{"failed request timed out @100"});

    auto held = start(request("http://h.test/"));
    held->grant_credit(1);
    // Started at 100 and released at 135, the request is delivered at 140, when the clock runs on.
    // Its three events then come together, as neither latency nor bandwidth is set.
    clock->advance(35ms);
    sim->set_hold(false);
    clock->advance(10ms);
    EXPECT_EQ(recorder.take(), (Events{"head 200 len=1 @140", "data a @140", "end @140"}));

    sim->set_offline(true);
    start(request("http://h.test/"));
    clock->advance(0ms);
    EXPECT_EQ(recorder.take(), Events{"failed simulated connection failure @145"});
}

TEST_F(SimFixture, ADroppedHandleEndsQuietly) {
    respond_with(body({"a"}));
    // The returned handle is the only one and is dropped at once. Neither an answer nor a failure
    // follows, and no work for the request is left on the clock.
    sim->start_request(request("http://h.test/"), recorder.sink()).reset();
    clock->advance(1min);
    EXPECT_EQ(recorder.take(), Events{});
    EXPECT_EQ(clock->pending(), 0u);
}

TEST_F(SimFixture, ClaimsRequestsByInterceptOrByMatchers) {
    EXPECT_TRUE(sim->handles("GET", "http://any.test/"));
    // With interception off, only registered matchers claim a request. WebSocket matchers count as
    // well, asked with GET as the method.
    sim->set_intercept_all(false);
    EXPECT_FALSE(sim->handles("GET", "http://any.test/"));
    sim->add_websocket_handler([](std::string_view, std::string_view url) { return url.starts_with("ws://"); },
                               [](WebSocketMessage m) -> std::expected<WebSocketMessage, HttpError> { return m; });
    EXPECT_TRUE(sim->handles("GET", "ws://any.test/"));
    EXPECT_FALSE(sim->handles("GET", "http://any.test/"));
    // The whole array is compared, so a change to a single capability shows up here.
    EXPECT_EQ(sim->capabilities().flags, (std::array<bool, 15>{1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0}));
}

// Time is bytes divided by rate, to the nearest nanosecond: a third of a second rounds down, two
// thirds round up to 666666667. No rate means no delay, while a rate of 0 behaves as one byte a
// second, so 10 bytes take 10 s. Results that do not fit in the nanosecond type panic instead of
// wrapping.
TEST(SimulationTiming, TransferTimeRoundsAndRefusesTheUnrepresentable) {
    EXPECT_EQ(HttpSimulation::transfer_time(1, std::nullopt), 0ns);
    EXPECT_EQ(HttpSimulation::transfer_time(1, 3), 333333333ns);
    EXPECT_EQ(HttpSimulation::transfer_time(2, 3), 666666667ns);
    EXPECT_EQ(HttpSimulation::transfer_time(10, 0), 10s);
    EXPECT_THROW(HttpSimulation::transfer_time(UINT64_MAX, 1), vuro::Panic);
    EXPECT_THROW(add_durations(std::chrono::nanoseconds::max(), 1ns), vuro::Panic);
}

TEST(SimulationDefaultClock, DeliversOnTheTimerThread) {
    auto sim = HttpSimulation::create();
    sim->add_http_handler([](std::string_view, std::string_view) { return true; },
                          [](TransportRequest) -> std::expected<SimulatedResponse, HttpError> {
                              SimulatedResponse r;
                              r.chunks = {bytes_of("hello")};
                              return r;
                          });
    // Declared before the handle, so the handle is destroyed first and its exchange ends while the
    // lock and the list that the sink refers to still exist.
    std::mutex lock;
    std::condition_variable done;
    std::vector<std::string> events;
    std::shared_ptr<RequestHandle> handle;
    TransportSink sink = [&](TransportEvent e) {
        std::lock_guard guard(lock);
        // Written without a time stamp, because real delays differ from run to run.
        events.push_back(testing::describe(e));
        done.notify_all();
    };
    TransportRequest r;
    r.method = "GET";
    r.url = "http://h.test/";
    r.timeout = 10s;
    handle = sim->start_request(r, sink);
    handle->grant_credit(4);
    std::unique_lock guard(lock);
    // Waiting releases the lock so that the sink can add events. The wait ends after 5 s, so a
    // lost event fails the test rather than hanging it.
    ASSERT_TRUE(done.wait_for(guard, 5s, [&] { return events.size() == 3; }));
    EXPECT_EQ(events, (Events{"head 200 len=5", "data hello", "end"}));
}

}  // namespace
}  // namespace simulation_test
}  // namespace vuro::http
