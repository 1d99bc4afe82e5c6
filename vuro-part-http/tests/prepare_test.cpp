/*
 * Checks how a client's settings and a caller's request become the request handed to the
 * transport. Each test builds a client, prepares one or more requests and inspects the resulting
 * address, headers, body and limits, or the error. Nothing is sent: http_prepare_request is the
 * last step reached, so the tests need no network. Multipart bodies are read back through
 * body_text, and cookies are put in a jar beforehand with set_cookies.
 */
#include "vuro/http/prepare.hpp"

#include "vuro/testing/support.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace vuro::http {
namespace prepare_test {
namespace {

using namespace std::chrono_literals;

// A null jar means cookies are disabled, so tests that pass nullptr see no Cookie header except
// one the request carries itself.
HttpClientRef client_with(HeaderList defaults, std::shared_ptr<CookieJar> jar) {
    HttpClientConfig config;
    config.default_headers = std::move(defaults);
    config.cookies = jar ? CookiePolicy::use_jar(std::move(jar)) : CookiePolicy::disabled();
    return http_client_build(std::move(config));
}

HttpRequest get(std::string url) {
    HttpRequest r;
    r.url = std::move(url);
    return r;
}

// Takes over the body's reader and reads it to the end. std::get throws if the body is not a
// stream. The declared length is compared with the bytes really produced, so the multipart tests
// also check the length sum, including file sizes.
std::string body_text(TransportRequest& prepared) {
    auto& stream = std::get<TransportBody::Stream>(prepared.body);
    std::unique_ptr<BodyReader> reader = stream.reader->take();
    Bytes bytes = *read_to_end(*reader);
    EXPECT_EQ(stream.length, bytes.size());
    return std::string(bytes.begin(), bytes.end());
}

// Stores the values as if a response from this address had set them, so the address decides their
// host and default path.
void set_cookies(CookieJar& jar, std::string_view url, std::vector<std::string_view> values) {
    jar.store_response_cookies(*url::Url::parse(url), values, cookie_now());
}

// The default Accept is dropped because the request brings "accept": names are compared without
// case. The two X-Req lines both stay, since repeats within the request are intended. The
// generated multipart type comes last because the request names no Content-Type.
TEST(PrepareRequest, HeadersGoDefaultsThenRequestThenCookieThenMultipartType) {
    auto jar = std::make_shared<CookieJar>();
    set_cookies(*jar, "http://site.test/", {"sid=1"});
    HttpClientRef client = client_with({{"Accept", "*/*"}, {"X-Default", "1"}, {"User-Agent", "ua"}}, jar);

    HttpRequest request = get("http://site.test/upload");
    request.method = HttpMethod::Post;
    request.headers = {{"accept", "text/html"}, {"X-Req", "a"}, {"X-Req", "b"}};
    request.body = RequestBody::Multipart{"XyZ", {MultipartPart{"f", std::nullopt, std::nullopt, bytes_of("v")}}};

    auto prepared = http_prepare_request(*client, request, false);
    ASSERT_TRUE(prepared) << prepared.error().display();
    EXPECT_EQ(prepared->method, "POST");
    EXPECT_EQ(prepared->headers, (HeaderList{{"X-Default", "1"},
                                             {"User-Agent", "ua"},
                                             {"accept", "text/html"},
                                             {"X-Req", "a"},
                                             {"X-Req", "b"},
                                             {"Cookie", "sid=1"},
                                             {"Content-Type", "multipart/form-data; boundary=XyZ"}}));
    // The request sets no time limit, so the default shows.
    EXPECT_EQ(prepared->timeout, 30s);
}

// The request states its own Content-Type, in odd capitals, so none is generated and the header
// list stays as given. The caller must then repeat the same boundary in both places, here B0.
TEST(PrepareRequest, MultipartFramingIsExactAndItsLengthIsDeclared) {
    HttpClientRef client = client_with({}, nullptr);
    HttpRequest request = get("https://site.test/form");
    request.method = HttpMethod::Post;
    request.headers = {{"content-TYPE", "multipart/mixed; boundary=B0"}};
    request.body = RequestBody::Multipart{"B0", {MultipartPart{"a\"b\\c", "f\"\\.txt", "text/plain", bytes_of("hi")}}};

    auto prepared = http_prepare_request(*client, request, false);
    ASSERT_TRUE(prepared);
    // Quotes and backslashes in names gain a backslash: a"b\c is written a\"b\\c. The text/plain
    // line appears because this part has a type; parts without one get no such line.
    EXPECT_EQ(body_text(*prepared),
              "--B0\r\n"
              "Content-Disposition: form-data; name=\"a\\\"b\\\\c\"; filename=\"f\\\"\\\\.txt\"\r\n"
              "Content-Type: text/plain\r\n"
              "\r\n"
              "hi\r\n"
              "--B0--\r\n");
    EXPECT_EQ(prepared->headers, (HeaderList{{"content-TYPE", "multipart/mixed; boundary=B0"}}));
}

TEST(PrepareRequest, MultipartFilePartsAreReadFromDisk) {
    // The process id in the name keeps test runs in parallel from sharing the file.
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("vuro-http-part-" + std::to_string(::getpid()) + ".bin");
    { std::ofstream(path, std::ios::binary) << "file-bytes"; }
    HttpClientRef client = client_with({}, nullptr);
    HttpRequest request = get("http://site.test/");
    request.body = RequestBody::Multipart{"b",
                                          {MultipartPart{"x", std::nullopt, std::nullopt, bytes_of("1")},
                                           MultipartPart{"doc", "d.bin", std::nullopt, MultipartPart::File{path}}}};
    auto prepared = http_prepare_request(*client, request, false);
    // The file is removed before the body is read, so preparing must already have opened or read
    // it. Removing it ahead of the assertion also cleans up when the test fails.
    std::filesystem::remove(path);
    ASSERT_TRUE(prepared);
    EXPECT_EQ(body_text(*prepared),
              "--b\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\n1\r\n"
              "--b\r\nContent-Disposition: form-data; name=\"doc\"; filename=\"d.bin\"\r\n\r\nfile-bytes\r\n"
              "--b--\r\n");
}

// On POSIX a folder can be opened for reading and only the read fails, so the refusal has to
// happen while preparing, not when the body is streamed. Both ways to name a file are tried: as a
// part and as the whole body.
TEST(PrepareRequest, AFolderAsAFilePartIsRefused) {
    vuro::testing::TempDir temp;
    HttpRequest part = get("http://site.test/");
    part.body = RequestBody::Multipart{"b", {MultipartPart{"x", "x", std::nullopt, MultipartPart::File{temp.path()}}}};
    HttpRequest file_body = get("http://site.test/");
    file_body.body = RequestBody::File{temp.path()};
    for (const HttpRequest& r : {part, file_body}) {
        auto prepared = http_prepare_request(*client_with({}, nullptr), r, false);
        ASSERT_FALSE(prepared);
        EXPECT_EQ(prepared.error().text(), "Is a directory");
    }
}

TEST(PrepareRequest, MissingFilesFailWithOther) {
    HttpClientRef client = client_with({}, nullptr);
    HttpRequest file_body = get("http://site.test/");
    file_body.body = RequestBody::File{"/nonexistent/vuro/body"};
    HttpRequest part = get("http://site.test/");
    part.body =
        RequestBody::Multipart{"b", {MultipartPart{"x", "x", std::nullopt, MultipartPart::File{"/nonexistent/x"}}}};
    for (const HttpRequest& r : {file_body, part}) {
        auto prepared = http_prepare_request(*client, r, false);
        ASSERT_FALSE(prepared);
        // The kind is the general one; the system's own message in the text tells the causes
        // apart.
        EXPECT_EQ(prepared.error().kind(), HttpError::Kind::Other);
        EXPECT_EQ(prepared.error().text(), "No such file or directory");
    }
}

TEST(PrepareRequest, AddressesAreTrimmedParsedAndLimitedToHttp) {
    HttpClientRef client = client_with({}, nullptr);
    // Outer blanks and line ends are trimmed and the host is lowered, while the path keeps its
    // form.
    auto ok = http_prepare_request(*client, get(" \t http://Site.test/a \n"), false);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->url, "http://site.test/a");

    struct Case {
        const char* url;
        bool websocket;
    };
    // The allowed schemes depend on the flag: ws is refused for a plain request, and https for a
    // WebSocket one.
    for (Case c : {Case{"ftp://site.test/", false}, Case{"mailto:a@site.test", false}, Case{"http://", false},
                   Case{"  not a url  ", false}, Case{"ws://site.test/", false}, Case{"https://site.test/", true},
                   Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false}}) {
        auto prepared = http_prepare_request(*client, get(c.url), c.websocket);
        ASSERT_FALSE(prepared) << c.url;
        // The error carries the address exactly as the caller gave it, so "  not a url  " keeps
        // its spaces.
        EXPECT_EQ(prepared.error(), HttpError::bad_url(c.url));
    }
    EXPECT_TRUE(http_prepare_request(*client, get("wss://site.test/"), true));
}

TEST(PrepareRequest, CookiesFollowTheJarRulesUnlessTheRequestBringsItsOwn) {
    auto jar = std::make_shared<CookieJar>();
    // Longer paths go first, so docs=2 leads under /docs. The third cookie has no Path and gets
    // "/" from the storing address; it ties with root and follows it by age. Secure keeps it off
    // http but allows wss.
    set_cookies(*jar, "https://site.test/", {"root=1; Path=/", "docs=2; Path=/docs", "sec=3; Secure"});
    HttpClientRef client = client_with({}, jar);

    struct Case {
        const char* url;
        bool websocket;
        std::optional<std::string> cookie;
    };
    for (const Case& c :
         {Case{"https://site.test/docs/page", false, "docs=2; root=1; sec=3"},
          Case{"http://site.test/docs/page", false, "docs=2; root=1"}, Case{"wss://site.test/", true, "root=1; sec=3"},
          Case{"http://other.test/", false, std::nullopt}}) {
        auto prepared = http_prepare_request(*client, get(c.url), c.websocket);
        ASSERT_TRUE(prepared);
        EXPECT_EQ(http_response_header(prepared->headers, "cookie"), c.cookie) << c.url;
    }

    // A Cookie header in the request, in whatever case, replaces the jar's cookies altogether;
    // nothing is merged.
    HttpRequest own = get("https://site.test/docs/page");
    own.headers = {{"COOKIE", "mine=1"}};
    auto prepared = http_prepare_request(*client, own, false);
    ASSERT_TRUE(prepared);
    EXPECT_EQ(prepared->headers, (HeaderList{{"COOKIE", "mine=1"}}));
}

TEST(PrepareRequest, MalformedHeadersAreRefused) {
    HttpClientRef clean = client_with({}, nullptr);
    // Building a client with a malformed default succeeds; the error appears when a request is
    // prepared, even one whose own headers are good.
    HttpClientRef dirty_default = client_with({{"X-D", "a\r\nInjected: 1"}}, nullptr);
    auto with_header = [](std::string name, std::string value) {
        HttpRequest r = get("http://site.test/");
        r.headers = {{std::move(name), std::move(value)}};
        return r;
    };
    // These three values are not headers themselves but end up inside header lines: the boundary
    // in Content-Type, the filename in the part's header and the subprotocol in the handshake. A
    // line break in one of them would start a new header.
    HttpRequest bad_boundary = get("http://site.test/");
    bad_boundary.body = RequestBody::Multipart{"b\r\nX: 1", {}};
    HttpRequest bad_filename = get("http://site.test/");
    bad_filename.body = RequestBody::Multipart{"b", {MultipartPart{"f", "a\nb", std::nullopt, Bytes{}}}};
    HttpRequest bad_protocol = get("ws://site.test/");
    bad_protocol.subprotocols = {"chat\r\nX: 1"};

    struct Case {
        // Borrowed from the two client references above, which outlive the table.
        const HttpClient* client;
        HttpRequest request;
        bool websocket;
    };
    // The strings with a zero byte are given explicit lengths; without them "X\0A" would end at
    // "X" and become a valid name.
    const Case cases[] = {
        {clean.get(), with_header("X-A\nB", "1"), false},
        {clean.get(), with_header("X-A", "1\r"), false},
        {clean.get(), with_header("", "1"), false},
        {clean.get(), with_header("X A", "1"), false},
        {clean.get(), with_header("X-A:", "1"), false},
        {clean.get(), with_header(std::string("X\0A", 3), "1"), false},
        {clean.get(), with_header("X-A", std::string("a\0b", 3)), false},
        {clean.get(), with_header("X-\xC3\xA9", "1"), false},
        {dirty_default.get(), with_header("X-A", "1"), false},
        {clean.get(), bad_boundary, false},
        {clean.get(), bad_filename, false},
        {clean.get(), bad_protocol, true},
    };
    for (const Case& c : cases) {
        auto prepared = http_prepare_request(*c.client, c.request, c.websocket);
        ASSERT_FALSE(prepared) << (c.request.headers.empty() ? c.request.url : c.request.headers[0].first);
        EXPECT_EQ(prepared.error().kind(), HttpError::Kind::Other);
    }
    // The counterpart to the refusals: token punctuation is legal in a name, and a tab or the 0x7F
    // byte is let through in a value.
    EXPECT_TRUE(http_prepare_request(*clean, with_header("X-Token_!#$%&'*+.^`|~9", "tab\tand \x7f ok"), false));
}

TEST(PrepareRequest, MethodNamesBodiesAndTimeLimitsPassThrough) {
    HttpClientRef client = client_with({}, nullptr);
    HttpRequest request = get("http://site.test/");
    request.method = HttpMethod::Report;
    request.timeout = 4s;
    request.transport_hint = 0.5f;
    request.transport_flags = {false, true, true};
    // Shared bytes have a known size, so the length of 3 is declared without reading a stream.
    request.body = RequestBody::Shared{shared_bytes(bytes_of("abc"))};
    auto prepared = http_prepare_request(*client, request, false);
    ASSERT_TRUE(prepared);
    EXPECT_EQ(prepared->method, "REPORT");
    EXPECT_EQ(prepared->timeout, 4s);
    EXPECT_EQ(prepared->transport_hint, 0.5f);
    EXPECT_EQ(prepared->transport_flags, (std::array<bool, 3>{false, true, true}));
    EXPECT_EQ(declared_length(prepared->body), 3u);
    EXPECT_EQ(http_method_name(HttpMethod::Get), "GET");
    EXPECT_EQ(http_method_name(HttpMethod::Mkcol), "MKCOL");
}

}  // namespace
}  // namespace prepare_test
}  // namespace vuro::http
