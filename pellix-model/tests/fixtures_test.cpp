#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pellix/model/fixtures.hpp"

namespace fixtures_test {
namespace {

constexpr const char* kBase = "http://127.0.0.1:4000/";

TEST(Fixtures, PublicAndFixtureAddressesMapBothWays) {
    struct Case {
        const char* public_url;
        const char* fixture_url;
    };
    const Case cases[] = {
        {"https://example.com/a/b?c#d", "http://127.0.0.1:4000/https/example.com/a/b?c#d"},
        {"http://example.com:8080/x", "http://127.0.0.1:4000/http/example.com:8080/x"},
        {"https://example.com", "http://127.0.0.1:4000/https/example.com/"},
        {"https://example.com?q=1", "http://127.0.0.1:4000/https/example.com/?q=1"},
        {"https://example.com#top", "http://127.0.0.1:4000/https/example.com/#top"},
        {"https://localhost.example.com/", "http://127.0.0.1:4000/https/localhost.example.com/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pellix::addr_public_url_to_fixture(kBase, c.public_url), c.fixture_url);
        EXPECT_EQ(pellix::addr_fixture_url_to_public(kBase, c.fixture_url),
                  pellix::addr_fixture_url_to_public(kBase, pellix::addr_public_url_to_fixture(kBase, c.public_url)));
    }
    EXPECT_EQ(pellix::addr_fixture_url_to_public(kBase, "http://127.0.0.1:4000/https/example.com/a/b?c#d"),
              "https://example.com/a/b?c#d");
    EXPECT_EQ(pellix::addr_fixture_url_to_public(kBase, "http://127.0.0.1:4000/https/example.com/"),
              "https://example.com/");

    for (const char* unchanged : {"http://localhost/x", "http://localhost:3000/", "https://127.0.0.1:8443/a",
                                  "HTTPS://example.com/", "ftp://example.com/", "about:blank"}) {
        EXPECT_EQ(pellix::addr_public_url_to_fixture(kBase, unchanged), unchanged);
    }
    for (const char* unchanged : {"http://127.0.0.1:4000/ftp/x", "http://127.0.0.1:4000/https", "https://example.com/",
                                  "http://127.0.0.1:4000/"}) {
        EXPECT_EQ(pellix::addr_fixture_url_to_public(kBase, unchanged), unchanged);
    }
}

TEST(Fixtures, RequestPartsAndCandidateFiles) {
    EXPECT_EQ(pellix::addr_fixture_request_parts("/https/Example.COM"),
              (pellix::FixtureRequest{"https", "example.com", "/"}));
    EXPECT_EQ(pellix::addr_fixture_request_parts("///http/www.a.com:8080/Dir/Page?q"),
              (pellix::FixtureRequest{"http", "www.a.com:8080", "/Dir/Page?q"}));
    EXPECT_EQ(pellix::addr_fixture_request_parts("/https//x"), std::nullopt);
    EXPECT_EQ(pellix::addr_fixture_request_parts("/ftp/a.com/x"), std::nullopt);
    EXPECT_EQ(pellix::addr_fixture_request_parts("/https"), std::nullopt);

    using Paths = std::vector<std::string>;
    const auto candidates = [](const char* host, const char* path) {
        return pellix::addr_fixture_candidate_paths({"https", host, path});
    };
    EXPECT_EQ(candidates("a.com", "/"), (Paths{"a.com/index.html"}));
    EXPECT_EQ(candidates("www.a.com", "//"), (Paths{"a.com/index.html"}));
    EXPECT_EQ(candidates("a.com", "/docs/"), (Paths{"a.com/docs/index.html"}));
    EXPECT_EQ(candidates("a.com", "/docs/intro"),
              (Paths{"a.com/docs/intro", "a.com/docs/intro.html", "a.com/docs/intro/index.html"}));
    EXPECT_EQ(candidates("www.a.com", "/style.css"), (Paths{"a.com/style.css"}));
    EXPECT_EQ(candidates("a.com", "/v1.2/notes"),
              (Paths{"a.com/v1.2/notes", "a.com/v1.2/notes.html", "a.com/v1.2/notes/index.html"}));
}

TEST(Fixtures, RequestsThatWouldLeaveTheFolderAreRefused) {
    const char* refused[] = {
        "/https/a.com/../../etc/passwd",
        "/https/a.com/x/..",
        "/https/a.com/%2e%2E/secret",
        "/https/a.com/.%2e/secret",
        "/https/../x",
        "/https/a.com/a%2fb",
        "/https/a.com/a%5Cb",
        "/https/a%2Fb/x",
        "/https/a.com/a%00b",
    };
    for (const char* path : refused) EXPECT_EQ(pellix::addr_fixture_request_parts(path), std::nullopt) << path;
    std::string with_nul = "/https/a.com/a";
    with_nul.push_back('\0');
    EXPECT_EQ(pellix::addr_fixture_request_parts(with_nul), std::nullopt);

    EXPECT_TRUE(pellix::addr_fixture_candidate_paths({"https", "a.com", "/../x"}).empty());
    EXPECT_TRUE(pellix::addr_fixture_candidate_paths({"https", "..", "/x"}).empty());
    EXPECT_TRUE(pellix::addr_fixture_candidate_paths({"https", "", "/x"}).empty());
    EXPECT_TRUE(pellix::addr_fixture_candidate_paths({"https", "a/b", "/x"}).empty());
    // Dots that are not a parent segment are ordinary names.
    EXPECT_TRUE(pellix::addr_fixture_request_parts("/https/a.com/..hidden/x..y/...").has_value());
}

TEST(Fixtures, LinkRewritingEscapingAndContentTypes) {
    EXPECT_EQ(pellix::addr_fixture_rewrite_links(kBase,
                                                 "<a href=\"https://a.com/x\">https://b.com</a>"
                                                 "<img src='http://localhost/i.png'>"
                                                 "<style>p{background:url(https://c.com/bg.png)}</style>"),
              "<a href=\"http://127.0.0.1:4000/https/a.com/x\">https://b.com</a>"
              "<img src='http://127.0.0.1:4000/http/localhost/i.png'>"
              "<style>p{background:url(http://127.0.0.1:4000/https/c.com/bg.png)}</style>");
    EXPECT_EQ(pellix::addr_fixture_rewrite_links(kBase, "\"ftp://x\" \"HTTPS://x\" (//x) \""),
              "\"ftp://x\" \"HTTPS://x\" (//x) \"");

    EXPECT_EQ(pellix::addr_html_escape("<a href=\"x\">Tom & Jerry's</a>"),
              "&lt;a href=&quot;x&quot;&gt;Tom &amp; Jerry&#39;s&lt;/a&gt;");

    struct Case {
        const char* path;
        const char* type;
    };
    const Case cases[] = {
        {"a/index.html", "text/html; charset=utf-8"},
        {"A/PAGE.HTM", "text/html; charset=utf-8"},
        {"s.css", "text/css; charset=utf-8"},
        {"app.js", "text/javascript; charset=utf-8"},
        {"r.TXT", "text/plain; charset=utf-8"},
        {"d.json", "application/json"},
        {"i.png", "image/png"},
        {"i.jpg", "image/jpeg"},
        {"i.JPEG", "image/jpeg"},
        {"i.gif", "image/gif"},
        {"i.webp", "image/webp"},
        {"i.svg", "image/svg+xml"},
        {"favicon.ico", "image/x-icon"},
        {"archive.tar.gz", "application/octet-stream"},
        {"name.", "application/octet-stream"},
        {"README", "application/octet-stream"},
        {"png", "image/png"},
        {"", "application/octet-stream"},
    };
    for (const Case& c : cases) EXPECT_EQ(pellix::addr_fixture_mime_type(c.path), c.type) << c.path;
}

}  // namespace
}  // namespace fixtures_test
