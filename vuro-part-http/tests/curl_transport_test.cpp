#include "vuro/http/curl_transport.hpp"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <fmt/format.h>

#include "../src/curl/curl_library.hpp"
#include "loopback_server.hpp"
#include "vuro/http/collect.hpp"
#include "vuro/http/transport_slot.hpp"
#include "vuro/testing/support.hpp"

namespace vuro::http {
namespace curl_transport_test {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackServer;
using testing::RouteRequest;
using testing::RouteResponse;

std::string text_of(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

RouteResponse ok(std::string body) { return RouteResponse{200, {}, {std::move(body)}, false, false}; }

// Sends `request` the completion way and waits for the answer.
ResponseResult fetch(const HttpClientRef& client, HttpRequest request) {
    auto wakes = std::make_shared<testing::WakeCounter>();
    Waker waker = Waker::from_shared(wakes);
    Context cx(waker);
    HttpPending pending = http_client_send(client, std::move(request));
    auto deadline = std::chrono::steady_clock::now() + 10s;
    for (;;) {
        std::uint64_t before;
        {
            std::lock_guard guard(wakes->lock);
            before = wakes->wakes;
        }
        Poll<ResponseResult> poll = http_pending_poll(pending, cx);
        if (poll.is_ready()) return poll.take();
        std::unique_lock guard(wakes->lock);
        if (!wakes->changed.wait_until(guard, deadline, [&] { return wakes->wakes != before; })) {
            return std::unexpected(HttpError::other("no answer before the deadline"));
        }
    }
}

HttpClientRef client_with(HttpClientConfig config = {}) {
    config.transport_slot = http_transport_slot_new();
    return http_client_build(std::move(config));
}

HttpRequest get(std::string url) {
    HttpRequest r;
    r.url = std::move(url);
    return r;
}

std::string echo(const RouteRequest& r) {
    std::optional<std::string_view> encoding = http_response_header(r.headers, "transfer-encoding");
    std::optional<std::string_view> auth = http_response_header(r.headers, "authorization");
    return fmt::format("{} {} te={} auth={} ua={} accept={} body={}", r.method, r.target, encoding.value_or("-"),
                       auth.value_or("-"), http_response_header(r.headers, "user-agent").value_or("-"),
                       http_response_header(r.headers, "accept").value_or("-"), r.body);
}

// Taken while the program starts, before any test asks for anything.
const bool g_curl_loaded_at_start = dlopen("libcurl.so.4", RTLD_LAZY | RTLD_NOLOAD) != nullptr;

// ... and by the transport's own thread, so the thread that asks (the
// user-interface thread, at start) never waits for it.
TEST(CurlTransport, LibcurlIsLoadedByTheFirstRequestNotWithTheProgram) {
    EXPECT_FALSE(g_curl_loaded_at_start);
    LoopbackServer server("127.0.0.1", "a", [](const RouteRequest&) { return ok("here"); });
    ResponseResult r = fetch(client_with(), get(fmt::format("http://127.0.0.1:{}/", server.port())));
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(text_of(r->body), "here");
    EXPECT_NE(dlopen("libcurl.so.4", RTLD_LAZY | RTLD_NOLOAD), nullptr);
    ASSERT_TRUE(detail::curl_library_loader());
    EXPECT_NE(*detail::curl_library_loader(), std::this_thread::get_id());
}

// Loading libcurl maps GnuTLS for protocols never asked for here, and
// OpenSSL's error texts are never shown: neither is started. Checked in a
// process of its own, as other tests start OpenSSL themselves.
TEST(CurlTransport, LoadingLibcurlStartsNeitherGnutlsNorOpensslsErrorTexts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto first_request = [] {
        std::string wrong;
        LoopbackServer server("127.0.0.1", "a", [](const RouteRequest&) { return ok("here"); });
        if (!fetch(client_with(), get(fmt::format("http://127.0.0.1:{}/", server.port())))) wrong += "no answer; ";
        if (ERR_reason_error_string(ERR_PACK(ERR_LIB_SSL, 0, SSL_R_CERTIFICATE_VERIFY_FAILED)) != nullptr ||
            ERR_reason_error_string(ERR_PACK(ERR_LIB_X509, 0, X509_R_CERT_ALREADY_IN_HASH_TABLE)) != nullptr) {
            wrong += "OpenSSL's error texts are loaded; ";
        }
        // A GnuTLS that never started refuses every call.
        if (void* gnutls = dlopen("libgnutls.so.30", RTLD_LAZY | RTLD_NOLOAD)) {
            auto random = reinterpret_cast<int (*)(int, void*, std::size_t)>(dlsym(gnutls, "gnutls_rnd"));
            unsigned char bytes[8];
            if (random == nullptr || random(0, bytes, sizeof bytes) >= 0) wrong += "GnuTLS started; ";
        }
        return wrong;
    };
    EXPECT_EXIT(
        {
            const std::string wrong = first_request();
            std::fputs(wrong.c_str(), stderr);
            std::fflush(stderr);
            std::_Exit(wrong.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Runs the test `name` in a run of this program of its own with `module`
// preloaded ahead of C's library, and expects it to pass there.
void run_preloaded(const char* module, const std::string& name) {
    std::vector<std::string> settings;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string_view setting(*entry);
        if (!setting.starts_with("LD_PRELOAD=") && !setting.starts_with("ASAN_OPTIONS="))
            settings.emplace_back(setting);
    }
    settings.push_back(std::string("LD_PRELOAD=") + module);
    // The sanitizers' runtime otherwise insists on being loaded first.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    settings.push_back(fmt::format("ASAN_OPTIONS={}:verify_asan_link_order=0", sanitizer != nullptr ? sanitizer : ""));
    std::vector<char*> environment;
    for (std::string& setting : settings) environment.push_back(setting.data());
    environment.push_back(nullptr);
    std::string program = "/proc/self/exe";
    std::string filter = "--gtest_filter=" + name;
    char* arguments[] = {program.data(), filter.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments, environment.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the preloaded run failed: " << status;
}

// The network stack binds its own libraries first only while C's library
// serves its allocations and connections: a layer put ahead of C's, as a
// preloaded proxy or allocator is, still gets its calls. Checked in a run of
// this program with such a layer preloaded, which takes the second branch.
TEST(CurlTransport, AConnectPreloadedAheadOfCsStillGetsTheRequestsConnection) {
    using Counter = int (*)();
    if (auto connects = reinterpret_cast<Counter>(dlsym(RTLD_DEFAULT, "vuro_test_connects"))) {
        LoopbackServer server("127.0.0.1", "a", [](const RouteRequest&) { return ok("here"); });
        ResponseResult r = fetch(client_with(), get(fmt::format("http://127.0.0.1:{}/", server.port())));
        ASSERT_TRUE(r) << r.error().display();
        EXPECT_GT(connects(), 0);
        return;
    }
    run_preloaded(VURO_HTTP_CONNECT_COUNTER, "CurlTransport.AConnectPreloadedAheadOfCsStillGetsTheRequestsConnection");
}

// A name server that never answers holds only the request for its name, and
// that only up to its time limit, where the network's one thread waited for
// the lookup to end as it gave the request up, and every other request with
// it. Checked in a run with a held lookup preloaded.
TEST(CurlTransport, AnUnansweredLookupEndsAtItsTimeLimitAndHoldsNoOtherRequest) {
    using Held = int (*)();
    using Release = void (*)();
    const auto held = reinterpret_cast<Held>(dlsym(RTLD_DEFAULT, "vuro_test_held_lookups"));
    const auto release = reinterpret_cast<Release>(dlsym(RTLD_DEFAULT, "vuro_test_release_lookups"));
    if (held == nullptr || release == nullptr) {
        run_preloaded(VURO_HTTP_HELD_LOOKUP,
                      "CurlTransport.AnUnansweredLookupEndsAtItsTimeLimitAndHoldsNoOtherRequest");
        return;
    }
    LoopbackServer server("127.0.0.1", "a", [](const RouteRequest&) { return ok("here"); });
    const HttpClientRef client = client_with();
    HttpRequest unanswered = get("http://held.example/");
    unanswered.timeout = 200ms;
    const ResponseResult given_up = fetch(client, std::move(unanswered));
    EXPECT_EQ(given_up.error(), HttpError::timeout());
    EXPECT_EQ(held(), 1) << "given up only once the lookup ended";
    const ResponseResult other = fetch(client, get(fmt::format("http://127.0.0.1:{}/", server.port())));
    ASSERT_TRUE(other) << other.error().display();
    EXPECT_EQ(held(), 1) << "answered only once the lookup ended";
    release();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (held() > 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_EQ(held(), 0);
}

TEST(CurlTransport, StreamsWithoutALengthGoChunkedByTheLibraryAndReportProgress) {
    LoopbackServer server("127.0.0.1", "a", [](const RouteRequest& r) { return ok(echo(r)); });
    HttpRequest put = get(fmt::format("http://127.0.0.1:{}/up", server.port()));
    put.method = HttpMethod::Put;
    put.headers = {{"Accept", "text/plain"}};
    Bytes payload(70'036, 'p');
    put.body = RequestBody::Stream{std::nullopt, make_reader_slot(std::make_unique<MemoryReader>(payload))};
    auto last_sent = std::make_shared<std::atomic<std::uint64_t>>(0);
    put.upload_observer = [last_sent](std::uint64_t sent, std::optional<std::uint64_t>) { *last_sent = sent; };
    ResponseResult r = fetch(client_with(), std::move(put));
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(text_of(r->body), "PUT /up te=chunked auth=- ua=vuro-part-http accept=text/plain body=" +
                                    std::string(payload.begin(), payload.end()));
    EXPECT_EQ(*last_sent, payload.size());
    ASSERT_TRUE(r->report);
    EXPECT_EQ(r->report->report.protocol, "http/1.1");
    EXPECT_EQ(r->report->report.bytes_received, r->body.size());
}

TEST(CurlTransport, UserInfoIsNotSentAndIpv6LiteralsAreFetched) {
    LoopbackServer server("127.0.0.1", "a", [](const RouteRequest& r) { return ok(echo(r)); });
    ResponseResult r = fetch(client_with(), get(fmt::format("http://user:secret@127.0.0.1:{}/who", server.port())));
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(text_of(r->body), "GET /who te=- auth=- ua=vuro-part-http accept=- body=");

    LoopbackServer v6("::1", "a", [](const RouteRequest& r) { return ok(echo(r)); });
    if (v6.port() == 0) GTEST_SKIP() << "no IPv6 loopback here";
    ResponseResult literal = fetch(client_with(), get(fmt::format("http://[::1]:{}/six", v6.port())));
    ASSERT_TRUE(literal) << literal.error().display();
    EXPECT_EQ(text_of(literal->body), "GET /six te=- auth=- ua=vuro-part-http accept=- body=");
}

TEST(CurlTransport, AnUploadLongerThanDeclaredSendsOnlyTheDeclaredBytes) {
    LoopbackServer server("127.0.0.1", "a", [](const RouteRequest& r) { return ok(echo(r)); });
    const HttpClientRef client = client_with();
    HttpRequest put = get(fmt::format("http://127.0.0.1:{}/up", server.port()));
    put.method = HttpMethod::Put;
    put.body = RequestBody::Stream{5, make_reader_slot(std::make_unique<MemoryReader>(bytes_of("0123456789")))};
    ResponseResult r = fetch(client, std::move(put));
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(text_of(r->body), "PUT /up te=- auth=- ua=vuro-part-http accept=- body=01234");

    // The next request on the kept-alive connection is read as itself.
    ResponseResult next = fetch(client, get(fmt::format("http://127.0.0.1:{}/next", server.port())));
    ASSERT_TRUE(next) << next.error().display();
    EXPECT_EQ(text_of(next->body), "GET /next te=- auth=- ua=vuro-part-http accept=- body=");
    EXPECT_EQ(server.seen().size(), 2u);
}

TEST(CurlTransport, ABodyShorterThanDeclaredFails) {
    LoopbackServer server("127.0.0.1", "a", [](const RouteRequest&) {
        RouteResponse response = ok("0123456789");
        response.short_body = true;
        return response;
    });
    ResponseResult r = fetch(client_with(), get(fmt::format("http://127.0.0.1:{}/", server.port())));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), HttpError::other("the connection closed after 10 of 15 body bytes"));
}

// Header lines are read as HTTP reads them: only blanks and tabs are
// trimmed, so a name that ends in another space is no such header, and a
// folded line continues the value before it rather than naming a header.
TEST(CurlTransport, ResponseHeaderLinesAreReadAsTheFieldsTheySay) {
    LoopbackServer server("127.0.0.1", "a", [](const RouteRequest&) {
        RouteResponse response = ok("here");
        response.headers = {
            {"X-Note", "first\r\n Set-Cookie: folded=1\r\n\tand more"},
            {"Location\u00a0", "/elsewhere"},
            {"ETag", "\"v1\"\u00a0"},
            {"Bad Name", "x"},
            {"X-Spaced ", "\t kept \t"},
        };
        return response;
    });
    ResponseResult r = fetch(client_with(), get(fmt::format("http://127.0.0.1:{}/", server.port())));
    ASSERT_TRUE(r) << r.error().display();
    const HeaderList& headers = r->headers;
    EXPECT_EQ(http_response_header(headers, "x-note"), "first Set-Cookie: folded=1 and more");
    EXPECT_EQ(http_response_header(headers, "set-cookie"), std::nullopt);
    EXPECT_EQ(http_response_header(headers, "location"), std::nullopt);
    EXPECT_EQ(http_response_header(headers, "etag"), "\"v1\"\u00a0");
    EXPECT_EQ(http_response_header(headers, "bad name"), std::nullopt);
    EXPECT_EQ(http_response_header(headers, "x-spaced"), "kept");
}

TEST(CurlTransport, NetworkFailuresMapToTheErrorTable) {
    std::uint16_t closed_port = 0;
    {
        LoopbackServer gone("127.0.0.1", "a", [](const RouteRequest& r) { return ok(echo(r)); });
        closed_port = gone.port();
    }
    ResponseResult refused = fetch(client_with(), get(fmt::format("http://127.0.0.1:{}/", closed_port)));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), HttpError::connection());

    TransportSettings settings;
    auto bad_agent = curl_transport_new(settings, "agent\r\nX-Injected: 1");
    HttpClientConfig config;
    config.transport = bad_agent;
    ResponseResult refused_agent = fetch(http_client_build(std::move(config)), get("http://127.0.0.1:1/"));
    ASSERT_FALSE(refused_agent);
    EXPECT_EQ(refused_agent.error().text(), "the user agent holds CR, LF or NUL");
}

TEST(CurlTransport, ACancelWaitsForADeliveryUnderWayAndNothingFollowsItsFailed) {
    LoopbackServer server("127.0.0.1", "a", [](const RouteRequest&) { return ok(std::string(200'000, 'b')); });
    struct Seen {
        std::mutex lock;
        std::condition_variable changed;
        std::vector<std::string> events;
        bool in_head = false;
        bool cancelling = false;
    };
    auto seen = std::make_shared<Seen>();
    auto note = [seen](std::string event) {
        std::lock_guard guard(seen->lock);
        seen->events.push_back(std::move(event));
        seen->changed.notify_all();
    };
    TransportSink sink([seen, note](TransportEvent event) {
        if (std::holds_alternative<TransportHead>(event)) {
            std::unique_lock guard(seen->lock);
            seen->in_head = true;
            seen->changed.notify_all();
            seen->changed.wait_for(guard, 10s, [&] { return seen->cancelling; });
            guard.unlock();
            note("head");
        } else if (std::holds_alternative<TransportFailed>(event)) {
            note("failed");
        } else if (std::holds_alternative<TransportData>(event)) {
            note("data");
        }
    });
    std::shared_ptr<HttpTransport> transport = curl_transport_new(TransportSettings{}, "agent");
    TransportRequest request;
    request.method = "GET";
    const std::string request_url = fmt::format("http://127.0.0.1:{}/", server.port());
    request.url = request_url;
    request.timeout = 10s;
    std::shared_ptr<RequestHandle> handle = transport->start_request(std::move(request), sink);
    handle->grant_credit(4);
    {
        std::unique_lock guard(seen->lock);
        ASSERT_TRUE(seen->changed.wait_for(guard, 10s, [&] { return seen->in_head; }));
        seen->cancelling = true;
        seen->changed.notify_all();
    }
    // Called while the head is still being delivered on the network thread:
    // it returns once the head is through, and the Failed is the last event.
    handle->cancel();
    std::vector<std::string> at_cancel;
    {
        std::lock_guard guard(seen->lock);
        at_cancel = seen->events;
    }
    ASSERT_GE(at_cancel.size(), 2u);
    EXPECT_EQ(at_cancel.front(), "head");
    EXPECT_EQ(at_cancel.back(), "failed");

    // A later request on the same network thread finishes; nothing more came.
    HttpClientConfig config;
    config.transport = transport;
    ASSERT_TRUE(fetch(http_client_build(std::move(config)), get(request_url)));
    std::lock_guard guard(seen->lock);
    EXPECT_EQ(seen->events, at_cancel);
}

// A loopback listener whose one connection the test answers itself, so the
// connection is seen from the server's side: kept alive or closed.
struct OneConnection {
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    int connection = -1;
    std::uint16_t port = 0;

    OneConnection() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(listener, 1), 0);
        socklen_t length = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~OneConnection() {
        if (connection >= 0) ::close(connection);
        ::close(listener);
    }
    std::string url() const { return fmt::format("http://127.0.0.1:{}/", port); }

    // Fetches `url()` with `client` while this side takes the connection (the
    // first time) and answers the one request on it.
    ResponseResult fetch_over_it(const HttpClientRef& client) {
        std::thread serving([this] {
            if (connection < 0) connection = ::accept(listener, nullptr, nullptr);
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
                if (n <= 0) return;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            const std::string_view answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
            ::send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
        });
        ResponseResult r = fetch(client, get(url()));
        serving.join();
        return r;
    }

    bool closed_within(int timeout_ms) const {
        pollfd closed{connection, POLLIN, 0};
        char byte = 0;
        return ::poll(&closed, 1, timeout_ms) == 1 && ::recv(connection, &byte, 1, MSG_DONTWAIT) == 0;
    }
};

TEST(CurlTransport, DroppingTheLastClientClosesItsConnections) {
    OneConnection server;
    HttpClientRef client = client_with();
    {
        // The answer holds its body, and through it the transport.
        ResponseResult r = server.fetch_over_it(client);
        ASSERT_TRUE(r) << r.error().display();
    }
    client.reset();

    // The network thread may hold the last reference for a moment after it
    // delivered the answer, and then the drop happens there; either way the
    // thread closes its connections as it ends.
    EXPECT_TRUE(server.closed_within(10'000));
}

std::size_t threads_named(std::string_view name) {
    std::size_t count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::FILE* comm = std::fopen((task.path() / "comm").c_str(), "r");
        if (comm == nullptr) continue;
        char text[32] = {};
        if (std::fgets(text, sizeof text, comm) != nullptr && std::string_view(text).substr(0, name.size()) == name &&
            text[name.size()] == '\n') {
            ++count;
        }
        std::fclose(comm);
    }
    return count;
}

// Clients held together run on one network thread, each over connections of
// its own: dropping one closes its connections and leaves the other's open.
TEST(CurlTransport, ClientsShareTheNetworkThreadButNotTheirConnections) {
    OneConnection first_server, second_server;
    HttpClientRef first = client_with(), second = client_with();
    ASSERT_TRUE(first_server.fetch_over_it(first));
    ASSERT_TRUE(second_server.fetch_over_it(second));
    // A thread of a transport dropped by an earlier test may still be ending.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (threads_named("vuro-curl") > 1 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_EQ(threads_named("vuro-curl"), 1u);

    first.reset();
    EXPECT_TRUE(first_server.closed_within(10'000));
    EXPECT_FALSE(second_server.closed_within(0));
    // The second request goes over the connection the first one left open.
    ResponseResult again = second_server.fetch_over_it(second);
    ASSERT_TRUE(again) << again.error().display();
    EXPECT_EQ(text_of(again->body), "ok");
}

struct TlsFixture : ::testing::Test {
    testing::SelfSigned certificate = testing::make_self_signed_certificate();
    LoopbackServer server{"127.0.0.1", "a", [](const RouteRequest&) { return ok("secure"); },
                          certificate.server_context};
    std::string url = fmt::format("https://127.0.0.1:{}/", server.port());

    HttpClientRef pinned(Sha256 digest, TrustHook hook = {}) {
        HttpClientConfig config;
        config.certificate_pins = {CertificatePin{"127.0.0.1", CertificatePin::kSpkiSha256, digest}};
        config.trust_hook = std::move(hook);
        return client_with(std::move(config));
    }
};

TEST_F(TlsFixture, ASelfSignedServerIsRefusedUnlessItsKeyIsPinnedOrTrusted) {
    ResponseResult plain = fetch(client_with(), get(url));
    ASSERT_FALSE(plain);
    EXPECT_EQ(plain.error().kind(), HttpError::Kind::Tls);

    ResponseResult pinned_ok = fetch(pinned(certificate.spki_digest), get(url));
    ASSERT_TRUE(pinned_ok) << pinned_ok.error().display();
    EXPECT_EQ(text_of(pinned_ok->body), "secure");

    Sha256 wrong = certificate.spki_digest;
    wrong[0] ^= 0xFF;
    ResponseResult mismatch = fetch(pinned(wrong), get(url));
    ASSERT_FALSE(mismatch);
    EXPECT_EQ(mismatch.error().kind(), HttpError::Kind::Tls);

    HttpClientConfig reviewed;
    reviewed.trust_hook = [](ServerTrust trust, QuestionResponder responder) {
        responder.answer(PromptAnswer::of(trust.platform_rejected && trust.chain.size() == 1
                                              ? PromptAnswer::Kind::Trust
                                              : PromptAnswer::Kind::Distrust));
    };
    ResponseResult trusted = fetch(client_with(std::move(reviewed)), get(url));
    ASSERT_TRUE(trusted) << trusted.error().display();
}

// An HTTP proxy on the loopback that tunnels CONNECT requests, one
// connection at a time, to the loopback port they name.
class ConnectProxy {
public:
    ConnectProxy() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener_, 4) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            ADD_FAILURE() << "the proxy could not listen";
            return;
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~ConnectProxy() {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        ::close(listener_);
    }
    std::uint16_t port() const { return port_; }
    std::vector<std::string> requests() {
        std::lock_guard guard(lock_);
        return requests_;
    }

private:
    void serve() {
        while (!stopping_) {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            tunnel(client);
            ::close(client);
        }
    }

    void tunnel(int client) {
        std::string head;
        char byte = 0;
        while (!head.ends_with("\r\n\r\n") && head.size() < 8192 && ::recv(client, &byte, 1, 0) == 1)
            head.push_back(byte);
        {
            std::lock_guard guard(lock_);
            requests_.push_back(head.substr(0, head.find("\r\n")));
        }
        const std::size_t colon = head.find(':');
        const std::size_t space = head.find(' ', colon);
        if (!head.starts_with("CONNECT 127.0.0.1:") || space == std::string::npos) return;
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        target.sin_port = htons(static_cast<std::uint16_t>(std::stoi(head.substr(colon + 1, space - colon - 1))));
        const int origin = ::socket(AF_INET, SOCK_STREAM, 0);
        if (::connect(origin, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0) {
            const std::string established = "HTTP/1.1 200 Connection established\r\nProxy-Agent: test\r\n\r\n";
            ::send(client, established.data(), established.size(), MSG_NOSIGNAL);
            relay(client, origin);
        }
        ::close(origin);
    }

    void relay(int a, int b) {
        pollfd fds[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
        char buffer[16384];
        while (!stopping_) {
            if (::poll(fds, 2, 100) < 0) return;
            for (int i = 0; i < 2; ++i) {
                if (fds[i].revents == 0) continue;
                const ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
                if (n <= 0 || ::send(fds[1 - i].fd, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) return;
            }
        }
    }

    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_ = false;
    std::thread thread_;
    std::mutex lock_;
    std::vector<std::string> requests_;
};

TEST(CurlTransport, ThroughAProxyTunnelTheOriginsAnswerIsTheResponse) {
    testing::SelfSigned certificate = testing::make_self_signed_certificate();
    LoopbackServer server(
        "127.0.0.1", "a",
        [](const RouteRequest&) {
            return RouteResponse{404, {{"X-Origin", "yes"}}, {"gone"}, false, false};
        },
        certificate.server_context);
    ConnectProxy proxy;
    vuro::testing::ScopedEnv env;
    for (const char* name : {"https_proxy", "HTTPS_PROXY"})
        env.set(name, fmt::format("http://127.0.0.1:{}", proxy.port()));
    for (const char* name : {"no_proxy", "NO_PROXY"}) env.unset(name);

    HttpClientConfig config;
    config.certificate_pins = {CertificatePin{"127.0.0.1", CertificatePin::kSpkiSha256, certificate.spki_digest}};
    ResponseResult r =
        fetch(client_with(std::move(config)), get(fmt::format("https://127.0.0.1:{}/missing", server.port())));
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(r->status, 404);
    EXPECT_EQ(http_response_header(r->headers, "x-origin"), "yes");
    EXPECT_FALSE(http_response_header(r->headers, "proxy-agent"));
    EXPECT_EQ(text_of(r->body), "gone");
    EXPECT_EQ(proxy.requests(),
              (std::vector<std::string>{fmt::format("CONNECT 127.0.0.1:{} HTTP/1.1", server.port())}));
}

TEST_F(TlsFixture, AnOpenTrustQuestionHoldsBackOnlyItsOwnRequest) {
    auto responders = std::make_shared<std::vector<QuestionResponder>>();
    auto lock = std::make_shared<std::mutex>();
    HttpClientConfig config;
    config.trust_hook = [responders, lock](ServerTrust, QuestionResponder responder) {
        std::lock_guard guard(*lock);
        responders->push_back(std::move(responder));
    };
    const HttpClientRef client = client_with(std::move(config));
    LoopbackServer plain("127.0.0.1", "a", [](const RouteRequest& r) { return ok(echo(r)); });

    std::optional<ResponseResult> secure;
    std::thread waiting([&] { secure = fetch(client, get(url)); });
    auto asked = [&] {
        std::lock_guard guard(*lock);
        return !responders->empty();
    };
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!asked() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_TRUE(asked());

    // The same transport carries another request while the question is open.
    ResponseResult other = fetch(client, get(fmt::format("http://127.0.0.1:{}/other", plain.port())));
    ASSERT_TRUE(other) << other.error().display();
    EXPECT_EQ(text_of(other->body), "GET /other te=- auth=- ua=vuro-part-http accept=- body=");

    {
        std::lock_guard guard(*lock);
        responders->front().answer(PromptAnswer::of(PromptAnswer::Kind::Trust));
    }
    waiting.join();
    ASSERT_TRUE(secure && *secure) << (secure ? secure->error().display() : "no answer");
    EXPECT_EQ(text_of((*secure)->body), "secure");
}

// A PFX holding `certificate.`s key pair under `password`.
SharedBytes make_pfx(const char* password) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    X509_set_version(cert, 2);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("client"), -1, -1, 0);
    X509_set_issuer_name(cert, X509_get_subject_name(cert));
    X509_sign(cert, key, EVP_sha256());
    PKCS12* p12 = PKCS12_create(password, "client", key, cert, nullptr, 0, 0, 0, 0, 0);
    int length = i2d_PKCS12(p12, nullptr);
    Bytes der(static_cast<std::size_t>(length));
    unsigned char* out = der.data();
    i2d_PKCS12(p12, &out);
    PKCS12_free(p12);
    X509_free(cert);
    EVP_PKEY_free(key);
    return shared_bytes(std::move(der));
}

TEST_F(TlsFixture, AClientCertificateFromAPfxIsPresented) {
    SSL_CTX_set_verify(certificate.server_context.get(), SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT,
                       [](int, X509_STORE_CTX*) { return 1; });
    SharedBytes pfx = make_pfx("pw");
    auto client = [&](ClientIdentity identity) {
        HttpClientConfig config;
        config.client_identity = std::move(identity);
        config.certificate_pins = {CertificatePin{"127.0.0.1", CertificatePin::kSpkiSha256, certificate.spki_digest}};
        return client_with(std::move(config));
    };
    ResponseResult presented = fetch(client(ClientIdentity{"pw", pfx}), get(url));
    ASSERT_TRUE(presented) << presented.error().display();

    ResponseResult without = fetch(pinned(certificate.spki_digest), get(url));
    ASSERT_FALSE(without);

    ResponseResult wrong_password = fetch(client(ClientIdentity{"nope", pfx}), get(url));
    ASSERT_FALSE(wrong_password);
    EXPECT_TRUE(wrong_password.error().text().starts_with("the client identity could not be read ("))
        << wrong_password.error().display();
    ResponseResult garbage = fetch(client(ClientIdentity{"", shared_bytes(bytes_of("not a pfx"))}), get(url));
    ASSERT_FALSE(garbage);
    EXPECT_EQ(garbage.error().kind(), HttpError::Kind::Tls);
}

}  // namespace
}  // namespace curl_transport_test
}  // namespace vuro::http
