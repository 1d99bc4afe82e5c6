/*
 * Checks how stored ETag and Last-Modified values become conditional request headers, how a
 * response changes the stored pair, and what text an HttpError shows. Two small builders make a
 * request or response from a method or status and a header list. The tests pass these through
 * http_apply_validators or http_update_validators and compare the resulting headers or pair by
 * value, mostly from tables of cases. The tests share no state, so they can run in any order.
 */
#include "vuro/http/validators.hpp"

#include <gtest/gtest.h>

namespace vuro::http {
namespace validators_test {
namespace {

HttpRequest request_with(HttpMethod method, HeaderList headers) {
    HttpRequest r;
    r.method = method;
    r.url = "https://lists.test/list.txt";
    r.headers = std::move(headers);
    return r;
}

HttpResponse response(std::uint16_t status, HeaderList headers) {
    HttpResponse r;
    r.status = status;
    r.headers = std::move(headers);
    return r;
}

TEST(Validators, BecomeConditionalHeadersOnGetAndHead) {
    const HttpValidators stored{" \"v1\" ", "Wed, 21 Oct 2015 07:28:00 GMT"};
    HttpRequest applied = http_apply_validators(
        request_with(HttpMethod::Get,
                     {{"IF-NONE-MATCH", "stale"}, {"Accept", "text/plain"}, {"if-modified-since", "x"}}),
        stored);
    // The caller's own conditional headers go whatever their letter case, and the stored ones
    // follow the remaining headers, ETag first. The spaces around the stored ETag are trimmed.
    EXPECT_EQ(applied.headers, (HeaderList{{"Accept", "text/plain"},
                                           {"If-None-Match", "\"v1\""},
                                           {"If-Modified-Since", "Wed, 21 Oct 2015 07:28:00 GMT"}}));

    // With nothing stored, the caller's conditional header is still removed, leaving an empty
    // list.
    EXPECT_EQ(http_apply_validators(request_with(HttpMethod::Head, {{"If-None-Match", "x"}}), HttpValidators{}).headers,
              HeaderList{});
    // For Put and Post the caller's If-None-Match must pass through untouched, and nothing stored
    // is added.
    for (HttpMethod m : {HttpMethod::Put, HttpMethod::Post}) {
        HeaderList own{{"If-None-Match", "mine"}};
        EXPECT_EQ(http_apply_validators(request_with(m, own), stored).headers, own);
    }
}

TEST(Validators, InvalidValuesAreNeverSent) {
    struct Case {
        std::string etag;
        bool sent;
    };
    // The limit is inclusive: 8192 bytes go out, 8193 do not. Blank text and control bytes,
    // including 0x7F, are refused, while the UTF-8 bytes of an accented letter pass.
    const Case cases[] = {
        {std::string(8192, 'e'), true},
        {std::string(8193, 'e'), false},
        {"   ", false},
        {"a\tb", false},
        {"a\nb", false},
        {"a\x7f", false},
        {"W/\"caf\xC3\xA9\"", true},
    };
    for (const Case& c : cases) {
        HttpRequest applied = http_apply_validators(request_with(HttpMethod::Get, {}), HttpValidators{c.etag, "date"});
        EXPECT_EQ(http_response_header(applied.headers, "if-none-match").has_value(), c.sent) << c.etag.size();
        // A refused ETag must not take the valid date down with it.
        EXPECT_EQ(applied.headers.back(), (Header{"If-Modified-Since", "date"}));
    }
}

TEST(Validators, FollowTheResponseStatus) {
    const HttpValidators previous{"\"old\"", "old-date"};
    struct Case {
        std::uint16_t status;
        HeaderList headers;
        HttpValidators expected;
    };
    // A 304 replaces only what it carries, so the new ETag joins the old date. A 200 or 206
    // replaces the pair: absent or invalid values become empty, and the first of two ETags wins.
    // The other statuses here keep the previous pair, even with an ETag present.
    const Case cases[] = {
        {304, {{"ETag", " \"new\" "}}, {"\"new\"", "old-date"}},
        {304, {}, previous},
        {200, {}, {}},
        {206, {{"etag", "\"a\""}, {"ETAG", "\"b\""}, {"Last-Modified", "d"}}, {"\"a\"", "d"}},
        {200, {{"etag", "bad\tvalue"}, {"last-modified", "d"}}, {std::nullopt, "d"}},
        {404, {{"etag", "\"x\""}}, previous},
        {500, {}, previous},
        {301, {{"etag", "\"x\""}}, previous},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(http_update_validators(previous, response(c.status, c.headers)), c.expected) << c.status;
    }
}

TEST(HttpErrorDisplay, UsesTheFixedTexts) {
    struct Case {
        HttpError error;
        const char* text;
    };
    const Case cases[] = {
        {HttpError::bad_url("x"), "bad url: x"},
        {HttpError::timeout(), "request timed out"},
        {HttpError::name_resolution(), "host name resolution failed"},
        {HttpError::connection(), "connection failed"},
        {HttpError::tls("handshake"), "TLS failure: handshake"},
        {HttpError::other("simulated connection failure"), "simulated connection failure"},
        {HttpError::cancelled(), "request cancelled"},
        {HttpError::unsupported(), "not supported on this platform"},
        {HttpError::too_many_redirects(), "too many redirects"},
        {HttpError::unexpected_status(503), "unexpected status 503"},
        {HttpError::too_large(1024), "response exceeds 1024 bytes"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.display(), c.text);
        EXPECT_EQ(fmt::format("{}", c.error), c.text);
    }
    // Pins the numeric value of this kind, so reordering the enumerators shows up here.
    EXPECT_EQ(static_cast<int>(HttpError::too_large(1).kind()), 10);
}

}  // namespace
}  // namespace validators_test
}  // namespace vuro::http
