/*
 * Checks how a URL under a registered base becomes a handler call, and how the handler's answer is
 * finished with headers, ranges and error statuses. resolve_resource_request runs the steps in
 * turn: it finds the registration, checks the method and path, calls the handler, then replaces or
 * completes the answer. The calls return their answer directly, so no test here waits. Several
 * checks read headers from the end of the list, which relies on Content-Length being last and
 * Content-Range, when present, just before it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "vuro/base/panic.hpp"
#include "vuro/webview/resource_host.hpp"

namespace resource_host_test {
namespace {

using namespace vuro::webview;
using Headers = std::vector<std::pair<std::string, std::string>>;

// Each byte is the digit of its own offset, so a partial body shows at once which range was cut:
// "2345" is bytes 2 to 5.
ResourceResponse ten_bytes(const ResourceRequest&) {
    ResourceResponse answer;
    answer.content_type = "text/plain";
    answer.body = std::make_shared<const std::string>("0123456789");
    return answer;
}

// A registration whose handler answers with `answer` and remembers the request.
struct Served {
    // Stays empty when a request is refused before the handler. It is declared before the
    // registration so that it exists before the handler can run and outlives the registration on
    // destruction.
    std::optional<ResourceRequest> seen;
    ResourceRegistration registration;

    // The handler captures this object's address, so a Served must stay where it was built while
    // its registration lives.
    explicit Served(ResourceHandler answer = ten_bytes)
        : registration(register_resource_handler([this, answer](ResourceRequest request) {
              // The copy is taken first because the next line moves the request away.
              seen = request;
              return answer(std::move(request));
          })) {}

    // The tail is appended as it stands, so tests can pass escapes, queries and fragments
    // unencoded by any helper.
    ResourceResponse get(std::string_view tail, std::string_view method = "GET", std::string_view range = "") {
        return resolve_resource_request(registration.id(), registration.base_url() + std::string(tail), method, range);
    }
};

TEST(ResourceHost, BaseUrlNamesTheRegistration) {
    Served a, b;
    EXPECT_EQ(a.registration.base_url(), "https://vuro-resource.invalid/" + std::to_string(a.registration.id()) + "/");
    // Ids grow with each registration and are not 0, which the lifetime test uses as an id without
    // a registration.
    EXPECT_LT(a.registration.id(), b.registration.id());
    EXPECT_NE(a.registration.id(), 0u);
}

TEST(ResourceHost, RequestsAreValidatedBeforeTheHandler) {
    struct Case {
        const char* tail;
        const char* method;
        std::uint16_t status;
        std::optional<std::string> path;
        std::optional<std::string> query;
    };
    // An expected path of nullopt means the handler must not be called. The path is decoded before
    // it is judged: "%2E%2E/x" is refused as "../x", while "a%2Fb" arrives as "a/b" and the broken
    // escape "%zz" stays as written. A leading slash, a backslash or a NUL after decoding gives
    // 403, and bytes that are not UTF-8 give 400. "?" yields an empty query, but no "?" yields
    // none. Methods are case-sensitive.
    const Case cases[] = {
        {"", "GET", 200, "", std::nullopt},
        {"?x=1", "GET", 200, "", "x=1"},
        {"?", "GET", 200, "", ""},
        {"#top", "GET", 200, "", std::nullopt},
        {"a%2Fb", "GET", 200, "a/b", std::nullopt},
        {"a//b%zz", "HEAD", 200, "a//b%zz", std::nullopt},
        {"caf%C3%A9", "GET", 200, "caf\xc3\xa9", std::nullopt},
        {"%2E%2E/x", "GET", 403, std::nullopt, std::nullopt},
        {"a/./b", "GET", 403, std::nullopt, std::nullopt},
        {"%2Fetc", "GET", 403, std::nullopt, std::nullopt},
        {"a%5Cb", "GET", 403, std::nullopt, std::nullopt},
        {"a%00", "GET", 403, std::nullopt, std::nullopt},
        {"%FF", "GET", 400, std::nullopt, std::nullopt},
        {"x", "POST", 405, std::nullopt, std::nullopt},
        {"x", "get", 405, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // A fresh registration for each case keeps a request seen earlier from passing for this
        // one.
        Served served;
        const ResourceResponse answer = served.get(c.tail, c.method);
        EXPECT_EQ(answer.status, c.status) << c.tail;
        // Must hold before the path is read below, since that dereferences the remembered request.
        ASSERT_EQ(served.seen.has_value(), c.path.has_value()) << c.tail;
        if (!c.path) {
            EXPECT_EQ(answer.content_type, "text/plain");
            EXPECT_TRUE(answer.headers.empty()) << c.tail;
            continue;
        }
        EXPECT_EQ(served.seen->path, *c.path) << c.tail;
        EXPECT_EQ(served.seen->query, c.query) << c.tail;
        EXPECT_EQ(served.seen->method, c.method);
    }
}

TEST(ResourceHost, ScopeAndLifetime) {
    Served a, b;
    // A view bound to one registration may not read another's URL, even though both are live.
    EXPECT_EQ(resolve_resource_request(a.registration.id(), b.registration.base_url() + "x", "GET", "").status, 403);
    EXPECT_EQ(resolve_resource_request(a.registration.id(), "not a url", "GET", "").status, 400);
    const std::uint64_t id = a.registration.id();
    {
        Served gone;
        const std::uint64_t gone_id = gone.registration.id();
        const std::string base = gone.registration.base_url();
        // The id and base were saved beforehand because this assignment replaces the handle they
        // came from.
        gone.registration = a.registration;  // drops the only handle of the first one
        EXPECT_EQ(resolve_resource_request(gone_id, base, "GET", "").status, 410);
    }
    // The copy held in the inner block is gone by now, yet the registration still answers because
    // its first handle remains.
    EXPECT_EQ(resolve_resource_request(id, a.registration.base_url(), "GET", "").status, 200);
    EXPECT_EQ(resolve_resource_request(0, "https://vuro-resource.invalid/0/", "GET", "").status, 410);
}

TEST(ResourceHost, FinishedAnswersCarryTheHostHeaders) {
    Served plain;
    const ResourceResponse ok = plain.get("f");
    EXPECT_EQ(ok.headers, (Headers{{"Cache-Control", "no-store"},
                                   {"X-Content-Type-Options", "nosniff"},
                                   {"Accept-Ranges", "bytes"},
                                   {"Content-Length", "10"}}));
    EXPECT_EQ(ok.body_view(), "0123456789");

    // HEAD ignores the range and reports the length that GET would have, 10, with an empty body.
    const ResourceResponse head = plain.get("f", "HEAD", "bytes=0-1");
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.headers.back(), (std::pair<std::string, std::string>{"Content-Length", "10"}));
    EXPECT_EQ(head.body_view(), "");

    // A panic in the handler is contained and becomes a 500. It keeps the host headers but lacks
    // Accept-Ranges, which the 200 above has.
    Served failing([](const ResourceRequest&) -> ResourceResponse { vuro::panic("broken"); });
    const ResourceResponse failed = failing.get("f");
    EXPECT_EQ(failed.status, 500);
    EXPECT_EQ(failed.headers,
              (Headers{{"Cache-Control", "no-store"}, {"X-Content-Type-Options", "nosniff"}, {"Content-Length", "0"}}));

    // A redirect, an informational status or one outside the valid range turns into a bare 500,
    // and the handler's own X-A header is dropped with it.
    for (std::uint16_t status : {302, 199, 600, 99}) {
        Served odd([status](const ResourceRequest&) {
            auto answer = ResourceResponse::with_status(status);
            answer.headers.emplace_back("X-A", "b");
            return answer;
        });
        const ResourceResponse bare = odd.get("f");
        EXPECT_EQ(bare.status, 500) << status;
        EXPECT_TRUE(bare.headers.empty()) << status;
    }

    // A line break in the content type could start a new header line, so the whole answer is
    // replaced rather than the value being trimmed.
    Served injected([](const ResourceRequest&) {
        auto answer = ResourceResponse::with_status(200);
        answer.content_type = "text/html\r\nSet-Cookie: a=b";
        return answer;
    });
    EXPECT_EQ(injected.get("f").status, 500);
    EXPECT_TRUE(injected.get("f").headers.empty());

    // A 204 carries no body: the ten bytes are dropped, the length becomes 0, the range is ignored
    // and Accept-Ranges is left out, leaving three headers.
    Served no_content([](const ResourceRequest&) {
        auto answer = ten_bytes({});
        answer.status = 204;
        return answer;
    });
    const ResourceResponse empty = no_content.get("f", "GET", "bytes=0-1");
    EXPECT_EQ(empty.status, 204);
    EXPECT_EQ(empty.body_view(), "");
    EXPECT_EQ(empty.headers.back(), (std::pair<std::string, std::string>{"Content-Length", "0"}));
    EXPECT_EQ(empty.headers.size(), 3u);

    // A range does not turn a missing resource into a 206 or 416.
    Served missing([](const ResourceRequest&) { return ResourceResponse::not_found(); });
    EXPECT_EQ(missing.get("f", "GET", "bytes=0-1").status, 404);
}

TEST(ResourceHost, HandlerHeadersAreGuarded) {
    Served served([](const ResourceRequest&) {
        auto answer = ResourceResponse::with_status(201);
        // Unlike a bad content type, a bad header is dropped alone and the rest of the answer
        // survives. Content-Length and Cache-Control belong to the host whatever their letter
        // case. Empty names, names with a space, and values with line breaks or DEL are removed. A
        // tab is kept, and so is é (U+00E9), while the euro sign (U+20AC) is not.
        answer.headers = {{"X-Keep", "caf\xc3\xa9"},
                          {"Content-Length", "99"},
                          {"cache-control", "max-age=9"},
                          {"Bad Name", "v"},
                          {"X-Split", "a\r\nSet-Cookie: x"},
                          {"X-Wide", "\xe2\x82\xac"},
                          {"X-Tab", "a\tb"},
                          {"", "v"},
                          {"X-Del", "\x7f"}};
        return answer;
    });
    EXPECT_EQ(served.get("f").headers, (Headers{{"X-Keep", "caf\xc3\xa9"},
                                                {"X-Tab", "a\tb"},
                                                {"Cache-Control", "no-store"},
                                                {"X-Content-Type-Options", "nosniff"},
                                                {"Content-Length", "0"}}));
}

TEST(ResourceHost, ByteRangesOfATenByteBody) {
    struct Case {
        const char* range;
        std::uint16_t status;
        const char* body;
        const char* content_range;
    };
    const Case cases[] = {
        {"bytes=2-5", 206, "2345", "bytes 2-5/10"},
        {"bytes=8-", 206, "89", "bytes 8-9/10"},
        {"bytes=5-100", 206, "56789", "bytes 5-9/10"},
        {"bytes=-3", 206, "789", "bytes 7-9/10"},
        {"bytes=-30", 206, "0123456789", "bytes 0-9/10"},
        {"bytes=+1-+2", 206, "12", "bytes 1-2/10"},
        {"bytes=10-", 416, "", "bytes */10"},
        {"bytes=5-2", 416, "", "bytes */10"},
        {"bytes=x-1", 416, "", "bytes */10"},
        {"items=0-1", 416, "", "bytes */10"},
        {"bytes= 0-1", 416, "", "bytes */10"},
        {"bytes=0-1,3-4", 416, "", "bytes */10"},
        {"bytes=-0", 416, "", "bytes */10"},
        {"bytes=-", 416, "", "bytes */10"},
        {"bytes=99999999999999999999-", 416, "", "bytes */10"},
    };
    for (const Case& c : cases) {
        Served served;
        const ResourceResponse answer = served.get("f", "GET", c.range);
        EXPECT_EQ(answer.status, c.status) << c.range;
        EXPECT_EQ(answer.body_view(), c.body) << c.range;
        // Guards the index below, which would wrap around with fewer than two headers.
        ASSERT_GE(answer.headers.size(), 2u);
        const auto& range_header = answer.headers[answer.headers.size() - 2];
        EXPECT_EQ(range_header, (std::pair<std::string, std::string>{"Content-Range", c.content_range})) << c.range;
        // The length is that of the part sent, so "2345" gives 4, and 0 for a 416.
        EXPECT_EQ(answer.headers.back().second, std::to_string(std::string_view(c.body).size())) << c.range;
    }
    // An empty body has no byte 0, so even an open range from the start cannot be satisfied.
    Served empty([](const ResourceRequest&) { return ResourceResponse::with_status(200); });
    const ResourceResponse answer = empty.get("f", "GET", "bytes=0-");
    EXPECT_EQ(answer.status, 416);
    EXPECT_EQ(answer.headers[answer.headers.size() - 2].second, "bytes */0");
}

}  // namespace
}  // namespace resource_host_test
