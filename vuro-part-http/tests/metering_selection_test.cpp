/*
 * Covers three layers around a transport: the metering wrapper that counts traffic, the slot that
 * decides between a client's own transport and an installed simulation, and the client build that
 * settles cookies and supported options. The metering tests mostly run a simulation on a manual
 * clock, so nothing is delivered until a test advances it. The selection tests count factory calls
 * to tell reuse from rebuilding. The client tests mainly vary the capability flags of a fake
 * transport and look at the resulting snapshot.
 */
#include <gtest/gtest.h>

#include "sim_recorder.hpp"
#include "vuro/http/client.hpp"
#include "vuro/http/curl_transport.hpp"
#include "vuro/http/metering.hpp"
#include "vuro/http/transport_slot.hpp"

namespace vuro::http {
namespace metering_selection_test {
namespace {

using namespace std::chrono_literals;
using testing::caps_with;
using testing::FakeTransport;
using testing::Recorder;
using Flag = TransportCapabilities::Flag;

// Members are initialised in declaration order, and later ones take earlier ones: the clock feeds
// the simulation and the recorder, and the simulation and record feed the metered transport.
// Reordering them would pass on empty pointers.
struct MeteringFixture : ::testing::Test {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<HttpSimulation> sim = HttpSimulation::with_clock(clock);
    std::shared_ptr<NetworkRecord> record = std::make_shared<NetworkRecord>();
    // `true` marks the traffic as simulated, so its bytes also go into the simulated counters.
    MeteredTransport metered{sim, record, true};
    Recorder recorder{clock};

    MeteringFixture() {
        // Accepts every URL and answers with ten bytes in two chunks.
        sim->add_http_handler([](std::string_view, std::string_view) { return true; },
                              [](TransportRequest) -> std::expected<SimulatedResponse, HttpError> {
                                  SimulatedResponse r;
                                  r.chunks = {bytes_of("12345"), bytes_of("67890")};
                                  return r;
                              });
        // Echoes each message, so a socket receives as many payload bytes as it sent.
        sim->add_websocket_handler([](std::string_view, std::string_view) { return true; },
                                   [](WebSocketMessage m) -> std::expected<WebSocketMessage, HttpError> { return m; });
    }
    static TransportRequest request(std::string url = "http://h.test/") {
        TransportRequest r;
        r.method = "GET";
        r.url = std::move(url);
        r.timeout = 30s;
        return r;
    }
};

TEST_F(MeteringFixture, CountsSimulatedBytesInTheEntryAndBothRecords) {
    // This record is shared by the whole process and may already hold counts from other tests, so
    // only differences are compared.
    NetworkCounters process_before = process_network_record()->counters();
    TransportRequest r = request();
    r.body = TransportBody::Shared{shared_bytes(Bytes(7, 'x'))};
    auto handle = metered.start_request(std::move(r), recorder.sink());
    // Credit is not counted in bytes: four units are enough for both five-byte chunks.
    handle->grant_credit(4);
    // A zero step leaves the time as it is but still delivers what is due now.
    clock->advance(0ms);

    NetworkEntry::Snapshot entry = record->recent().back()->snapshot();
    EXPECT_TRUE(entry.finished);
    EXPECT_FALSE(entry.error);
    // One request started and succeeded, with none active or failed. The 7 body bytes out and 5 +
    // 5 bytes in appear twice, as totals and as simulated traffic.
    EXPECT_EQ(entry.counters, (NetworkCounters{1, 0, 1, 0, 7, 10, 7, 10}));
    EXPECT_EQ(record->counters(), (NetworkCounters{1, 0, 1, 0, 7, 10, 7, 10}));
    NetworkCounters process = process_network_record()->counters();
    EXPECT_EQ(process.simulated_bytes_received - process_before.simulated_bytes_received, 10u);
    EXPECT_EQ(process.succeeded - process_before.succeeded, 1u);
}

TEST_F(MeteringFixture, ACancelFinishesTheEntryOnceAndLaterDataIsNotCounted) {
    auto handle = metered.start_request(request(), recorder.sink());
    // No credit has been granted yet, so no body bytes have been counted when the cancel comes.
    clock->advance(0ms);
    handle->cancel();
    // Credit and time after the cancel give late data a chance to arrive. The entry must keep zero
    // bytes, and the failure must not be counted twice.
    handle->grant_credit(4);
    clock->advance(1s);
    NetworkEntry::Snapshot entry = record->recent().back()->snapshot();
    EXPECT_EQ(entry.error, "cancelled");
    EXPECT_EQ(entry.counters.failed, 1u);
    EXPECT_EQ(entry.counters.active, 0u);
    EXPECT_EQ(entry.counters.bytes_received, 0u);
    EXPECT_EQ(record->counters().failed, 1u);
    EXPECT_EQ(record->counters().active, 0u);
}

TEST_F(MeteringFixture, KeepsThe256MostRecentEntries) {
    // Runs 257 times, 0 to 256, so exactly one entry, the one for "/0", is pushed out and "/1"
    // becomes the oldest.
    for (int i = 0; i <= 256; ++i) metered.start_request(request(fmt::format("http://h.test/{}", i)), recorder.sink());
    auto recent = record->recent();
    ASSERT_EQ(recent.size(), 256u);
    EXPECT_EQ(recent.front()->snapshot().url, "http://h.test/1");
    EXPECT_EQ(record->counters().started, 257u);
    // Totals outlive dropped entries. The clock never moves, so nothing completes, and letting go
    // of the returned handles does not count as a cancel.
    EXPECT_EQ(record->counters().active, 257u);
    EXPECT_GT(recent.back()->snapshot().id, recent.front()->snapshot().id);
}

TEST_F(MeteringFixture, CountsTheDeclaredBodyAtTheHeadWhenTheTransportReportsNoProgress) {
    // The test plays the transport itself by sending events into the sink that the wrapper passed
    // down.
    auto fake = std::make_shared<FakeTransport>();
    MeteredTransport plain{fake, record, false};
    TransportRequest r = request();
    // Only the declared length of 40 matters for the count.
    r.body = TransportBody::File{"/unused", 40};
    plain.start_request(std::move(r), recorder.sink());
    // No upload progress was reported, so the arrival of a head is taken to mean that the declared
    // body went out. The later failure does not take those 40 bytes back.
    fake->sinks[0](TransportHead{0, {}, "http://h.test/", 200});
    fake->sinks[0](TransportFailed{HttpError::connection()});
    NetworkEntry::Snapshot entry = record->recent().back()->snapshot();
    EXPECT_EQ(entry.counters.bytes_sent, 40u);
    EXPECT_EQ(entry.counters.simulated_bytes_sent, 0u);
    EXPECT_EQ(entry.error, "connection failed");
}

TEST_F(MeteringFixture, WebSocketsCountSentAndReceivedPayloads) {
    auto socket = metered.open_websocket(request("ws://h.test/"), recorder.ws_sink());
    clock->advance(0ms);
    std::vector<bool> sent;
    socket->send(WebSocketText{"hello"}, [&](std::expected<void, HttpError> r) { sent.push_back(r.has_value()); });
    // One unit of credit lets the single echoed message through.
    socket->grant_credit(1);
    clock->advance(0ms);
    socket->close(1000, "");
    NetworkEntry::Snapshot entry = record->recent().back()->snapshot();
    EXPECT_EQ(sent, std::vector<bool>{true});
    EXPECT_EQ(entry.counters.bytes_sent, 5u);
    EXPECT_EQ(entry.counters.bytes_received, 5u);
    // A normal close from this side counts as success, not as a cancel.
    EXPECT_EQ(entry.counters.succeeded, 1u);
    EXPECT_EQ(recorder.take(), (std::vector<std::string>{"opened - @0", "text hello @0", "closed 1000  @0"}));
}

// Each test gets its own slot, so installing a factory or simulation leaves the process-wide slot
// alone. `built` counts factory calls. The factory captures `this`, so the slot must not build
// transports once the fixture is gone.
struct SelectionFixture : ::testing::Test {
    std::shared_ptr<TransportSlot> slot = http_transport_slot_new();
    int built = 0;

    SelectionFixture() {
        http_install_transport_factory(*slot, [this](const TransportSettings&) -> std::shared_ptr<HttpTransport> {
            ++built;
            return std::make_shared<FakeTransport>();
        });
    }
    HttpClientRef client() {
        HttpClientConfig config;
        config.transport_slot = slot;
        return http_client_build(std::move(config));
    }
    static HttpRequest get(std::string url) {
        HttpRequest r;
        r.url = std::move(url);
        return r;
    }
    // Gives null when the snapshot's transport is not a metered one.
    static std::shared_ptr<MeteredTransport> metered(const HttpClientRef& snapshot) {
        return std::dynamic_pointer_cast<MeteredTransport>(snapshot->transport);
    }
};

TEST_F(SelectionFixture, EachClientBuildsOneTransportAndReusesIt) {
    HttpClientRef a = client();
    HttpClientRef b = client();
    auto first = metered(http_client_snapshot(*a, get("http://h.test/1")));
    auto second = metered(http_client_snapshot(*a, get("http://h.test/2")));
    auto other = metered(http_client_snapshot(*b, get("http://h.test/1")));
    EXPECT_EQ(built, 2);
    // The comparison is on the wrapped transport, since that is what a client must reuse; three
    // snapshots from two clients cost two builds.
    EXPECT_EQ(first->inner(), second->inner());
    EXPECT_NE(first->inner(), other->inner());
    EXPECT_FALSE(first->simulated());
}

TEST_F(SelectionFixture, AnInstalledSimulationTakesWhatItClaimsFromExistingClients) {
    HttpClientRef c = client();
    // Taken before the simulation exists, to show later that unclaimed URLs still reach this same
    // transport.
    auto before = metered(http_client_snapshot(*c, get("http://sim.test/")));

    auto clock = std::make_shared<ManualClock>();
    auto sim = HttpSimulation::with_clock(clock);
    // With this off, the simulation takes only URLs that a handler matches, and others fall
    // through to the client's own transport. The replacement below keeps the default and takes
    // "real.test" without having any handler.
    sim->set_intercept_all(false);
    sim->add_http_handler(
        [](std::string_view, std::string_view url) { return url.starts_with("http://sim.test/"); },
        [](TransportRequest) -> std::expected<SimulatedResponse, HttpError> { return SimulatedResponse{}; });
    http_install_simulation(*slot, sim);

    HttpClientRef claimed = http_client_snapshot(*c, get("http://sim.test/"));
    EXPECT_EQ(metered(claimed)->inner(), sim);
    EXPECT_TRUE(metered(claimed)->simulated());
    // A claimed request also runs on the simulation's clock, while a declined one has no runtime
    // of its own set.
    EXPECT_EQ(claimed->runtime, clock);
    EXPECT_EQ(claimed->capabilities, sim->capabilities());

    HttpClientRef declined = http_client_snapshot(*c, get("http://real.test/"));
    EXPECT_EQ(metered(declined)->inner(), before->inner());
    EXPECT_FALSE(declined->runtime);
    EXPECT_EQ(built, 1);

    auto replacement = HttpSimulation::with_clock(clock);
    http_install_simulation(*slot, replacement);
    // This snapshot still holds the first simulation and has to go before the use count is
    // checked.
    claimed.reset();
    EXPECT_EQ(metered(http_client_snapshot(*c, get("http://real.test/")))->inner(), replacement);
    // Only the local pointer is left, so neither the slot nor the client keeps a replaced
    // simulation alive.
    EXPECT_EQ(sim.use_count(), 1);
}

TEST(HttpClient, ResolvesItsCookieHandling) {
    HttpClientRef by_default = http_client_new();
    ASSERT_TRUE(by_default->jar);
    // Default clients do not share cookies; sharing takes an explicit jar, as below.
    EXPECT_NE(by_default->jar, http_client_new()->jar);
    EXPECT_FALSE(by_default->settings.no_cookie_jar);

    HttpClientConfig disabled;
    disabled.cookies = CookiePolicy::disabled();
    HttpClientRef none = http_client_build(std::move(disabled));
    EXPECT_FALSE(none->jar);
    EXPECT_TRUE(none->settings.no_cookie_jar);

    auto shared = std::make_shared<CookieJar>();
    HttpClientConfig one, two;
    one.cookies = CookiePolicy::use_jar(shared);
    two.cookies = CookiePolicy::use_jar(shared);
    EXPECT_EQ(http_client_build(std::move(one))->jar, http_client_build(std::move(two))->jar);

    HttpClientConfig automatic;
    automatic.cookies = CookiePolicy::automatic();
    EXPECT_TRUE(http_client_build(std::move(automatic))->jar);

    HttpClientConfig own;
    own.cookies = CookiePolicy::automatic();
    // Under the automatic policy, a transport that keeps its own cookies gets no jar from the
    // client, and the choice stays marked as unresolved. Other transports get a jar.
    own.transport = std::make_shared<FakeTransport>(caps_with({Flag::OwnCookies}));
    HttpClientRef keeps_own = http_client_build(std::move(own));
    EXPECT_FALSE(keeps_own->jar);
    EXPECT_TRUE(keeps_own->cookies_unresolved);
    EXPECT_FALSE(http_client_snapshot(*keeps_own, HttpRequest{})->jar);
}

TEST(HttpClient, RefusesConfigurationsTheTransportCannotServe) {
    auto sim = HttpSimulation::with_clock(std::make_shared<ManualClock>());
    auto platform_like =
        std::make_shared<FakeTransport>(caps_with({Flag::ClientFollowsRedirects, Flag::ClientCertificates}));
    auto no_redirects = std::make_shared<FakeTransport>();
    auto with_trust = std::make_shared<FakeTransport>(caps_with({Flag::ServerTrustQuestions}));

    // Building succeeds even for an unsupported combination. The refusal appears only when a
    // snapshot is asked, so each case goes through build, snapshot and check.
    auto supports = [](std::shared_ptr<HttpTransport> transport, auto configure) {
        HttpClientConfig config;
        config.transport = std::move(transport);
        configure(config);
        HttpClientRef client = http_client_build(std::move(config));
        return http_client_supports(*http_client_snapshot(*client, HttpRequest{}));
    };
    auto redirect_hook = [](HttpClientConfig& c) { c.redirect_hook = [](RedirectQuestion, QuestionResponder) {}; };
    auto manual_hook = [](HttpClientConfig& c) {
        c.redirect_hook = [](RedirectQuestion, QuestionResponder) {};
        // Under the manual policy the hook does not depend on the transport's redirect support, so
        // even the transport without flags passes.
        c.redirect_policy = RedirectPolicy::manual_policy();
    };
    auto pinned = [](HttpClientConfig& c) { c.certificate_pins = {CertificatePin{"h.test", 1, {}}}; };
    auto trust_hook = [](HttpClientConfig& c) { c.trust_hook = [](ServerTrust, QuestionResponder) {}; };
    auto identity = [](HttpClientConfig& c) { c.client_identity = ClientIdentity{"secret", shared_bytes({})}; };
    auto plain = [](HttpClientConfig&) {};

    EXPECT_TRUE(supports(sim, plain));
    EXPECT_TRUE(supports(sim, redirect_hook));
    EXPECT_FALSE(supports(no_redirects, redirect_hook));
    EXPECT_TRUE(supports(no_redirects, manual_hook));
    EXPECT_FALSE(supports(sim, pinned));
    EXPECT_FALSE(supports(platform_like, trust_hook));
    // Pins are accepted where the transport can ask about server trust, a flag that
    // `platform_like` lacks.
    EXPECT_TRUE(supports(with_trust, pinned));
    EXPECT_FALSE(supports(sim, identity));
    EXPECT_TRUE(supports(platform_like, identity));
}

TEST(HttpClient, WithoutATransportItUsesThePlatformTransport) {
    HttpClientRef client = http_client_new();
    // No slot was configured, so the client falls back to the process-wide one.
    EXPECT_EQ(client->transport_slot, http_transport_slot());
    EXPECT_EQ(client->capabilities, curl_transport_capabilities());
    std::vector<std::string> events;
    TransportRequest ftp;
    ftp.url = "ftp://h.test/";
    // An unsupported scheme fails before start_request returns: the event is checked straight
    // away, with no waiting.
    client->transport->start_request(ftp, [&](TransportEvent e) { events.push_back(testing::describe(e)); });
    EXPECT_EQ(events, std::vector<std::string>{"failed bad url: ftp://h.test/"});
}

}  // namespace
}  // namespace metering_selection_test
}  // namespace vuro::http
