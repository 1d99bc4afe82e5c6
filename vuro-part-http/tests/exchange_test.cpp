/*
 * Checks complete exchanges as a caller sees them: redirects, sign-in, cookies, validators, size
 * and time limits, streaming and cancelling. Each parameterized test installs its routes with
 * `serve`, builds a client on the same backend, and drives futures through `await`, which polls
 * inside the backend's `run_until`. Routes often echo what they received into the body, so a
 * single text comparison covers what the client sent. The global client has no backend behind it
 * and gets a simulation of its own at the end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <regex>

#include "exchange_backend.hpp"
#include "vuro/http/collect.hpp"
#include "vuro/http/digest.hpp"
#include "vuro/http/exchange.hpp"
#include "vuro/http/simulation.hpp"
#include "vuro/http/transport_slot.hpp"
#include "vuro/http/validators.hpp"

namespace vuro::http {
namespace exchange_test {
namespace {

using namespace std::chrono_literals;
using testing::Backend;
using testing::RouteRequest;
using testing::RouteResponse;

// Holds a function and not a backend, so that every test builds a fresh one and `seen()` counts
// just that test's requests.
struct BackendMaker {
    const char* name;
    std::unique_ptr<Backend> (*make)();
};

std::string text_of(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Sends the body as one chunk, even when it is empty; `status` below sends no chunk.
RouteResponse ok(std::string body, HeaderList headers = {}) {
    return RouteResponse{200, std::move(headers), {std::move(body)}, false, false};
}

RouteResponse status(std::uint16_t code, HeaderList headers = {}) {
    return RouteResponse{code, std::move(headers), {}, false, false};
}

// The "-" fallback makes a missing header visible in an echoed body, where an empty string would
// look like a header without a value.
std::string header_or(const HeaderList& headers, std::string_view name, std::string fallback = "-") {
    std::optional<std::string_view> value = http_response_header(headers, name);
    return value ? std::string(*value) : fallback;
}

struct ExchangeTest : ::testing::TestWithParam<BackendMaker> {
    std::unique_ptr<Backend> net = GetParam().make();

    HttpClientRef client(HttpClientConfig config = {}) { return net->client(std::move(config)); }

    HttpRequest get(std::string_view host, std::string_view target) {
        HttpRequest r;
        r.url = net->url(host, target);
        return r;
    }

    // Polls with the backend's waker until `poll` is ready; `late` past the deadline.
    template <class T, class PollOnce>
    T await(PollOnce poll, T late) {
        // Waker and context live in this frame for the whole wait, and the waker is the one whose
        // count `run_until` watches; with another, a sleeping backend would miss the progress.
        Waker waker = net->waker();
        Context cx(waker);
        std::optional<T> out;
        net->run_until([&] {
            // Once an answer has been taken the future is not polled again, however often the
            // backend asks.
            if (!out) {
                Poll<T> answer = poll(cx);
                if (answer.is_ready()) out = answer.take();
            }
            return out.has_value();
        });
        // The result of `run_until` is not needed, since an empty `out` already says that the
        // deadline passed.
        return out ? std::move(*out) : std::move(late);
    }

    // Sends, collects the body up to `limit` bytes and waits. The deadline of the test yields an
    // `other` error, which differs from the `timeout()` that the time limit tests expect, so a
    // hung exchange cannot pass for a client timeout.
    ResponseResult fetch(const HttpClientRef& c, HttpRequest request, std::uint64_t limit = kDefaultCollectLimit) {
        HttpPending pending = http_client_send(c, std::move(request), limit);
        return await([&](Context& cx) { return http_pending_poll(pending, cx); },
                     ResponseResult(std::unexpected(HttpError::other("no answer before the deadline"))));
    }

    HeadResult head_of(ExchangeHandle& handle) {
        return await([&](Context& cx) { return http_exchange_poll_head(handle, cx); },
                     HeadResult(std::unexpected(HttpError::other("no head before the deadline"))));
    }

    BodyChunk next_chunk(BodyStream& body) {
        return await([&](Context& cx) { return http_body_stream_poll(body, cx); },
                     BodyChunk(HttpError::other("no chunk before the deadline")));
    }
};

// A 302 turns the POST into a GET without a body, and the change of host removes the Authorization
// header. A 307 on the same host keeps method, body and credentials. The echo has the form "method
// host+target authorization body", so the first expected text ends in a space where the body would
// follow.
TEST_P(ExchangeTest, RedirectsAcrossHostsDropCredentialsAndTurnPostIntoGet) {
    // An absolute URL is needed to leave host "a"; the relative Location of "/same" stays on it.
    std::string end = net->url("b", "/end");
    net->serve([&](const RouteRequest& r) {
        if (r.target == "/start") return status(302, {{"Location", end}});
        if (r.target == "/same") return status(307, {{"Location", "/kept?x=1"}});
        if (r.target == "/ftp") return status(301, {{"Location", "ftp://a.test/"}});
        return ok(r.method + " " + r.host + r.target + " " + header_or(r.headers, "authorization") + " " + r.body);
    });
    HttpClientRef c = client();
    auto post = [&](std::string target) {
        HttpRequest r = get("a", target);
        r.method = HttpMethod::Post;
        r.headers = {{"Authorization", "Bearer t"}, {"Content-Type", "text/plain"}};
        r.body = RequestBody::Shared{shared_bytes(bytes_of("payload"))};
        return r;
    };

    ResponseResult across = fetch(c, post("/start"));
    ASSERT_TRUE(across) << across.error().display();
    EXPECT_EQ(across->status, 200);
    EXPECT_EQ(across->url, end);
    EXPECT_EQ(text_of(across->body), "GET b/end - ");

    ResponseResult same = fetch(c, post("/same"));
    ASSERT_TRUE(same) << same.error().display();
    EXPECT_EQ(text_of(same->body), "POST a/kept?x=1 Bearer t payload");

    // A redirect to a scheme the client does not speak is not followed and not an error: the 301
    // itself is delivered.
    ResponseResult ftp = fetch(c, get("a", "/ftp"));
    ASSERT_TRUE(ftp);
    EXPECT_EQ(ftp->status, 301);
}

// The limit counts redirects followed, not requests. Limit 0 sends one request and fails on its
// answer; limit 2 sends the first and two more, then fails. Both clients use the same backend, so
// it has seen 1 + 3 = 4 requests.
TEST_P(ExchangeTest, RedirectLimitsFailWithTooManyRedirects) {
    net->serve([](const RouteRequest&) { return status(302, {{"Location", "/loop"}}); });
    for (std::uint32_t limit : {0u, 2u}) {
        HttpClientConfig config;
        config.redirect_policy = RedirectPolicy::limited(limit);
        ResponseResult r = fetch(client(std::move(config)), get("a", "/loop"));
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), HttpError::too_many_redirects());
    }
    EXPECT_EQ(net->seen().size(), 1u + 3u);
}

// The first round gets a 401, asks the hook and repeats the request with credentials. The second
// round finds them in the client's cache, so `asked` stays at one.
TEST_P(ExchangeTest, BasicSignInIsAskedOnceThenAnsweredFromTheCache) {
    net->serve([](const RouteRequest& r) {
        if (header_or(r.headers, "authorization") == "Basic dTpw") return ok("secret");
        return RouteResponse{401, {{"WWW-Authenticate", "Basic realm=\"r\""}}, {"denied"}, false, false};
    });
    auto asked = std::make_shared<std::atomic<int>>(0);
    HttpClientConfig config;
    config.sign_in_hook = [asked](ChallengeInfo info, QuestionResponder responder) {
        ++*asked;
        responder.answer(info.realm == "r" ? PromptAnswer::credentials("u", "p") : PromptAnswer{});
    };
    HttpClientRef c = client(std::move(config));
    for (int round = 0; round < 2; ++round) {
        ResponseResult r = fetch(c, get("a", "/private"));
        ASSERT_TRUE(r) << r.error().display();
        EXPECT_EQ(r->status, 200);
        EXPECT_EQ(text_of(r->body), "secret");
    }
    EXPECT_EQ(*asked, 1);

    // A new client starts without the cached credentials and is asked again. An empty answer gives
    // up the sign-in, and the caller receives the 401 with its body, not an error.
    HttpClientConfig refusing;
    refusing.sign_in_hook = [](ChallengeInfo, QuestionResponder responder) { responder.answer(PromptAnswer{}); };
    ResponseResult denied = fetch(client(std::move(refusing)), get("a", "/private"));
    ASSERT_TRUE(denied);
    EXPECT_EQ(denied->status, 401);
    EXPECT_EQ(text_of(denied->body), "denied");
}

// The server side recomputes the signature from what the client sent, because the client picks the
// cnonce and the expected value cannot be written down beforehand.
TEST_P(ExchangeTest, DigestSignInSignsTheRequest) {
    net->serve([](const RouteRequest& r) {
        std::string authorization = header_or(r.headers, "authorization", "");
        std::smatch m;
        // The groups are uri, response and cnonce, in that order. The match covers the whole
        // header, so the order of the fields counts too. The challenge names no algorithm and the
        // client is expected to state MD5; nc is 1 because the nonce is used for the first time.
        static const std::regex kDigest(
            R"re(Digest username="u", realm="r", nonce="n1", uri="([^"]*)", algorithm=MD5, response="([0-9a-f]{32})", qop=auth, nc=00000001, cnonce="([0-9a-f]{16})", opaque="o")re");
        if (std::regex_match(authorization, m, kDigest)) {
            std::string ha1 = *http_digest_hex("MD5", "u:r:p");
            // For this request the hashed text is "GET:/d?q=1": the query belongs to the signed
            // uri.
            std::string ha2 = *http_digest_hex("MD5", r.method + ":" + m[1].str());
            std::string expected = *http_digest_hex("MD5", ha1 + ":n1:00000001:" + m[3].str() + ":auth:" + ha2);
            // The signed uri must also be the target really requested; a correct signature for
            // another path is refused.
            if (m[2] == expected && m[1] == r.target) return ok("signed");
        }
        return status(401, {{"WWW-Authenticate", "Digest realm=\"r\", nonce=\"n1\", qop=\"auth\", opaque=\"o\""}});
    });
    HttpClientConfig config;
    config.sign_in_hook = [](ChallengeInfo, QuestionResponder responder) {
        responder.answer(PromptAnswer::credentials("u", "p"));
    };
    ResponseResult r = fetch(client(std::move(config)), get("a", "/d?q=1"));
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(text_of(r->body), "signed");
}

// The path decides which cookies go along: "/echo" matches only "/", while "/other/x" matches
// both, and the longer path comes first, giving "t=2; s=1". Host "b" gets none, as the cookies
// were set by host "a".
TEST_P(ExchangeTest, CookiesAreStoredAndSentUnlessDisabled) {
    net->serve([](const RouteRequest& r) {
        if (r.target == "/set") return ok("", {{"Set-Cookie", "s=1; Path=/"}, {"Set-Cookie", "t=2; Path=/other"}});
        return ok(header_or(r.headers, "cookie"));
    });
    HttpClientRef with_jar = client();
    ASSERT_TRUE(fetch(with_jar, get("a", "/set")));
    EXPECT_EQ(text_of(fetch(with_jar, get("a", "/echo"))->body), "s=1");
    EXPECT_EQ(text_of(fetch(with_jar, get("a", "/other/x"))->body), "t=2; s=1");
    EXPECT_EQ(text_of(fetch(with_jar, get("b", "/echo"))->body), "-");

    // With cookies disabled the same Set-Cookie answer leaves nothing to send, and the echo shows
    // "-".
    HttpClientConfig no_cookies;
    no_cookies.cookies = CookiePolicy::disabled();
    HttpClientRef without = client(std::move(no_cookies));
    ASSERT_TRUE(fetch(without, get("a", "/set")));
    EXPECT_EQ(text_of(fetch(without, get("a", "/echo"))->body), "-");
}

// The validators taken from the first answer put its ETag into If-None-Match, which the route
// compares with "v1". The 304 comes back as an ordinary response with an empty body, and updating
// from it leaves the validators equal, so they can serve for the next request.
TEST_P(ExchangeTest, ValidatorsMakeTheServerAnswerNotModified) {
    net->serve([](const RouteRequest& r) {
        if (header_or(r.headers, "if-none-match") == "\"v1\"") return status(304, {{"ETag", "\"v1\""}});
        return ok("fresh", {{"ETag", "\"v1\""}});
    });
    HttpClientRef c = client();
    ResponseResult first = fetch(c, get("a", "/res"));
    ASSERT_TRUE(first);
    HttpValidators validators = http_update_validators({}, *first);
    ResponseResult second = fetch(c, http_apply_validators(get("a", "/res"), validators));
    ASSERT_TRUE(second) << second.error().display();
    EXPECT_EQ(second->status, 304);
    EXPECT_TRUE(second->body.empty());
    EXPECT_EQ(http_update_validators(validators, *second), validators);
}

// The body is two chunks of ten bytes. With a limit of 15 the whole exchange fails and no partial
// body is returned; a limit of exactly 20 is still enough.
TEST_P(ExchangeTest, ACollectedBodyIsCappedByTheCaller) {
    net->serve([](const RouteRequest&) { return RouteResponse{200, {}, {"0123456789", "0123456789"}, false, false}; });
    HttpClientRef c = client();
    ResponseResult capped = fetch(c, get("a", "/big"), 15);
    ASSERT_FALSE(capped);
    EXPECT_EQ(capped.error(), HttpError::too_large(15));
    ResponseResult exact = fetch(c, get("a", "/big"), 20);
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->body.size(), 20u);
}

// Each limit is tried twice, before the head arrives and in the middle of the body. The first pair
// leaves both unset, so the client's 300 ms apply. The second sets the request limit to an hour,
// which overrides those 300 ms, and leaves the total as the only limit that can fire.
TEST_P(ExchangeTest, ASilentServerHitsTheRequestAndTheTotalTimeLimits) {
    net->serve([](const RouteRequest& r) {
        RouteResponse response{200, {}, {"x", "y"}, r.target == "/silent", r.target == "/slow-body"};
        return response;
    });
    HttpClientConfig config;
    config.request_timeout = 300ms;
    HttpClientRef c = client(std::move(config));
    struct Limits {
        std::optional<std::chrono::nanoseconds> request;  // none: the client's
        std::optional<std::chrono::nanoseconds> total;
    };
    for (Limits limits : {Limits{std::nullopt, std::nullopt}, Limits{1h, 200ms}}) {
        HttpRequest silent = get("a", "/silent");
        silent.timeout = limits.request;
        silent.total_timeout = limits.total;
        ResponseResult r = fetch(c, std::move(silent));
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), HttpError::timeout());
    }

    // The total of 400 ms is longer than the client's 300 ms, so without the hour the client's
    // limit would end the exchange first.
    for (Limits limits : {Limits{std::nullopt, std::nullopt}, Limits{1h, 400ms}}) {
        HttpRequest during_body = get("a", "/slow-body");
        during_body.timeout = limits.request;
        during_body.total_timeout = limits.total;
        ExchangeHandle handle = http_client_start(c, std::move(during_body));
        HeadResult head = head_of(handle);
        ASSERT_TRUE(head) << head.error().display();
        // How much data comes before the limit depends on the network, so chunks are skipped until
        // something else arrives. That must be the timeout, and the stream ends after it.
        BodyChunk chunk = next_chunk(head->body);
        while (std::holds_alternative<Bytes>(chunk)) chunk = next_chunk(head->body);
        ASSERT_TRUE(std::holds_alternative<HttpError>(chunk));
        EXPECT_EQ(std::get<HttpError>(chunk), HttpError::timeout());
        EXPECT_TRUE(std::holds_alternative<BodyEnd>(next_chunk(head->body)));
    }
}

// Covers a body read to its end, a body released halfway and an exchange released before its head.
TEST_P(ExchangeTest, TheBodyStreamsInOrderAndReleasingItCancels) {
    net->serve([](const RouteRequest& r) {
        return RouteResponse{200, {}, {"one", "two", "three"}, false, r.target == "/held"};
    });
    HttpClientRef c = client();
    ExchangeHandle handle = http_client_start(c, get("a", "/all"));
    HeadResult head = head_of(handle);
    ASSERT_TRUE(head);
    // The length of "one", "two" and "three" together: 3 + 3 + 5.
    EXPECT_EQ(head->content_length, 11u);
    std::string body;
    BodyChunk chunk = next_chunk(head->body);
    // Chunks are joined before comparing, so the test depends on their order and not on where the
    // network splits them. The loop leaves the first item that is not data in `chunk` for the
    // check below.
    for (; std::holds_alternative<Bytes>(chunk); chunk = next_chunk(head->body))
        body += text_of(std::get<Bytes>(chunk));
    EXPECT_EQ(body, "onetwothree");
    EXPECT_TRUE(std::holds_alternative<BodyEnd>(chunk));
    EXPECT_TRUE(std::holds_alternative<BodyEnd>(next_chunk(head->body)));

    ExchangeHandle held = http_client_start(c, get("a", "/held"));
    HeadResult held_head = head_of(held);
    ASSERT_TRUE(held_head);
    EXPECT_TRUE(std::holds_alternative<Bytes>(next_chunk(held_head->body)));
    // The server still holds back the rest of this body, so the end that follows can only come
    // from the release.
    held_head->body.release();
    EXPECT_TRUE(std::holds_alternative<BodyEnd>(next_chunk(held_head->body)));

    ExchangeHandle dropped = http_client_start(c, get("a", "/held"));
    // Released before its head was read, the exchange reports `cancelled()` to a later poll of the
    // head.
    dropped.release();
    EXPECT_EQ(head_of(dropped).error(), HttpError::cancelled());
}

// `DontFollow` delivers the 302 with its own body, `NoAnswer` follows as if there were no hook,
// and `Cancel` fails the exchange. The hook is asked once per redirect and sees the target already
// resolved to an absolute URL.
TEST_P(ExchangeTest, ARedirectHookDecidesWhetherToFollow) {
    net->serve([](const RouteRequest& r) {
        if (r.target == "/moved") return RouteResponse{302, {{"Location", "/new"}}, {"moved body"}, false, false};
        return ok("new");
    });
    struct Case {
        PromptAnswer::Kind answer;
        std::optional<std::uint16_t> status;  // none: the exchange fails with Cancelled
    };
    // Each case has a client and a question list of its own, so the count of one holds for that
    // case alone.
    for (Case c : {Case{PromptAnswer::Kind::DontFollow, 302}, Case{PromptAnswer::Kind::NoAnswer, 200},
                   Case{PromptAnswer::Kind::Cancel, std::nullopt}}) {
        auto questions = std::make_shared<std::vector<RedirectQuestion>>();
        HttpClientConfig config;
        config.redirect_hook = [questions, c](RedirectQuestion q, QuestionResponder responder) {
            questions->push_back(q);
            responder.answer(PromptAnswer::of(c.answer));
        };
        ResponseResult r = fetch(client(std::move(config)), get("a", "/moved"));
        ASSERT_EQ(questions->size(), 1u);
        EXPECT_EQ(questions->front().to, net->url("a", "/new"));
        EXPECT_EQ(questions->front().status, 302);
        if (!c.status) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error(), HttpError::cancelled());
            continue;
        }
        ASSERT_TRUE(r) << r.error().display();
        EXPECT_EQ(r->status, *c.status);
        EXPECT_EQ(text_of(r->body), *c.status == 302 ? "moved body" : "new");
    }
}

// The hook returns without answering, and after 50 ms the question is closed and the 401 delivered
// with its body.
TEST_P(ExchangeTest, AnUnansweredSignInQuestionTimesOutAndDeliversThe401) {
    net->serve([](const RouteRequest&) {
        return RouteResponse{401, {{"WWW-Authenticate", "Basic realm=\"r\""}}, {"denied"}, false, false};
    });
    HttpClientConfig config;
    config.prompt_timeout = 50ms;
    auto kept = std::make_shared<std::vector<QuestionResponder>>();
    // Keeping the responder leaves the question open past the hook's return and lets the test
    // answer it late.
    config.sign_in_hook = [kept](ChallengeInfo, QuestionResponder responder) { kept->push_back(responder); };
    ResponseResult r = fetch(client(std::move(config)), get("a", "/private"));
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(r->status, 401);
    EXPECT_EQ(text_of(r->body), "denied");
    ASSERT_EQ(kept->size(), 1u);
    kept->front().answer(PromptAnswer::credentials("late", "answer"));  // dropped: already answered
    // A single request shows that the late credentials did not start another attempt.
    EXPECT_EQ(net->seen().size(), 1u);
}

// The pending request is destroyed in its own scope while the server is stalling. The next request
// on the same client must still get its answer.
TEST_P(ExchangeTest, DroppingAPendingRequestCancelsIt) {
    net->serve([](const RouteRequest& r) { return RouteResponse{200, {}, {"x"}, r.target == "/stall", false}; });
    HttpClientRef c = client();
    { HttpPending dropped = http_client_send(c, get("a", "/stall")); }
    ResponseResult after = fetch(c, get("a", "/next"));
    ASSERT_TRUE(after) << after.error().display();
    EXPECT_EQ(text_of(after->body), "x");
}

// The URL's scheme is refused by the client itself: the error carries the address, and the server
// has seen no request.
TEST_P(ExchangeTest, BadAddressesFailBeforeTheTransport) {
    net->serve([](const RouteRequest&) { return ok("never"); });
    HttpRequest ftp;
    ftp.url = "ftp://a.test/";
    ResponseResult r = fetch(client(), std::move(ftp));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), HttpError::bad_url("ftp://a.test/"));
    EXPECT_TRUE(net->seen().empty());
}

// The handler sets a cookie on every answer and echoes the one it received. The second round is
// the telling one: a client with a jar would send "s=1" there, and "-" shows that nothing was
// kept.
TEST(GlobalClient, NeitherStoresNorSendsCookies) {
    auto clock = std::make_shared<ManualClock>();
    auto sim = HttpSimulation::with_clock(clock);
    sim->add_http_handler([](std::string_view, std::string_view) { return true; },
                          [](TransportRequest r) -> std::expected<SimulatedResponse, HttpError> {
                              SimulatedResponse response;
                              response.headers = {{"Set-Cookie", "s=1"}};
                              std::string cookie(http_response_header(r.headers, "cookie").value_or("-"));
                              response.chunks = {bytes_of(cookie)};
                              return response;
                          });
    // The global client takes its transport from the slot shared by the whole process, so the
    // simulation goes in there and not into a config.
    http_install_simulation(*http_transport_slot(), sim);
    Waker waker = Waker::noop();
    Context cx(waker);
    for (int round = 0; round < 2; ++round) {
        HttpRequest request;
        request.url = "http://global.test/";
        HttpPending pending = http_global_send(std::move(request));
        Poll<ResponseResult> poll = http_pending_poll(pending, cx);
        // The loop polls after each step, so the waker has nothing to do. A hundred steps of 10 ms
        // allow one simulated second.
        for (int step = 0; step < 100 && poll.is_pending(); ++step) {
            clock->advance(10ms);
            poll = http_pending_poll(pending, cx);
        }
        ASSERT_TRUE(poll.is_ready());
        ASSERT_TRUE(poll.value());
        EXPECT_EQ(text_of(poll.value()->body), "-");
    }
    // Takes the simulation out of the shared slot again, so it does not serve tests that run later
    // in this process.
    http_install_simulation(*http_transport_slot(), nullptr);
}

// Runs each `TEST_P` once per network. The last argument puts the backend's name into the test
// name, which GoogleTest limits to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Networks, ExchangeTest,
                         ::testing::Values(BackendMaker{"simulated", &testing::make_simulated_backend},
                                           BackendMaker{"loopback", &testing::make_loopback_backend}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace exchange_test
}  // namespace vuro::http
