/*
 * Checks the built-in example web used in place of the network. Its files are keyed by host and
 * path and are served in two ways: the fixture server answers the web view's requests for
 * "scheme/host/path" below a base address, and the responder answers the program's own HTTP
 * requests by their full address. The server rewrites links in pages so that browsing stays below
 * the base, while the responder returns the stored bytes unchanged. Later cases install the
 * responder in a transport slot, with a counting transport behind it to show that nothing falls
 * through, and then start the whole mode.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "fixtures/fixture_files.hpp"
#include "fixtures/fixture_mode.hpp"
#include "fixtures/fixture_network.hpp"
#include "fixtures/fixture_server.hpp"
#include "pellix/model/fixtures.hpp"
#include "pellix/model/search_engine.hpp"
#include "vuro/base/log.hpp"
#include "vuro/http/collect.hpp"
#include "vuro/testing/support.hpp"

namespace fixture_test {
namespace {

using namespace pellix;
namespace http = vuro::http;
namespace wv = vuro::webview;

// The closing slash is needed because paths are appended directly, as in base +
// "https/news.example/". The .invalid domain is reserved and never resolves, so a request that
// slipped out to the network would fail.
constexpr std::string_view kBase = "https://vuro-resource.invalid/7/";

// Joins the chunks again so that bodies can be compared without regard to where they were split.
std::string text_of(const http::SimulatedResponse& response) {
    std::string out;
    for (const auto& chunk : response.chunks) out.append(chunk.begin(), chunk.end());
    return out;
}

std::optional<std::string_view> header(const http::HeaderList& headers, std::string_view name) {
    return http::http_response_header(headers, name);
}

struct ServerFixture : ::testing::Test {
    FixtureServer server;
    // The base must be set before the first request; a server without one answers 503, as a later
    // case shows.
    ServerFixture() { server.set_base(std::string(kBase)); }

    // The path starts with the scheme, as in "https/example.com/about". A query is passed
    // separately and without its question mark.
    wv::ResourceResponse get(std::string path, std::optional<std::string> query = std::nullopt) {
        return library_fixture_request(server, {std::move(path), "GET", std::move(query)});
    }
};

TEST(FixtureFiles, HoldTheBuiltInSites) {
    const auto files = library_fixture_files();
    // An exact count, so adding or dropping a fixture file means changing this number as well.
    ASSERT_EQ(files.size(), 102u);
    // Exact sizes catch silent damage to the files, such as line endings converted on checkout.
    const std::pair<std::string_view, std::size_t> sized[] = {
        {"ads.example/adserver/banner.js", 671},
        {"ads.example/adserver/frame.html", 1495},
        {"ads.example/pixel.gif", 43},
        {"tracker.example/beacon", 43},
        {"analytics.example/ga.js", 268},
        {"tracker.example/collect.js", 304},
        {"lists.example/harbor-extras.txt", 367},
        {"files.example/download/tide-table.txt", 120},
    };
    for (const auto& [key, size] : sized) {
        // An ASSERT, because the next line dereferences the result.
        ASSERT_TRUE(library_fixture_file(key)) << key;
        EXPECT_EQ(library_fixture_file(key)->size(), size) << key;
    }
    EXPECT_EQ(library_fixture_file("ads.example/pixel.gif"), library_fixture_file("tracker.example/beacon"));
    // Keys are matched as they are written: nothing is climbed, decoded or stripped of a leading
    // slash. A bare host is no key either; finding its index page is left to the server and the
    // responder.
    for (const auto* key : {"../etc/passwd", "/example.com/index.html", "example.com/%2e%2e/x", "example.com"}) {
        EXPECT_FALSE(library_fixture_file(key)) << key;
    }
}

TEST(FixtureFiles, CatalogListsAreShortAndExpire) {
    const std::string_view lists[] = {"easylist-downloads.adblockplus.org/easylist.txt",
                                      "easylist-downloads.adblockplus.org/easyprivacy.txt",
                                      "easylist-downloads.adblockplus.org/abp-filters-anti-cv.txt",
                                      "easylist-downloads.adblockplus.org/antiadblockfilters.txt",
                                      "secure.fanboy.co.nz/fenwald-social.txt",
                                      "secure.fanboy.co.nz/fenwald-cookiemonster.txt"};
    for (std::string_view key : lists) {
        auto text = library_fixture_file(key);
        ASSERT_TRUE(text) << key;
        // The limits keep each list big enough to look like a real one and small enough to stay a
        // fixture.
        EXPECT_GE(text->size(), 128u) << key;
        EXPECT_LE(text->size(), 500u) << key;
        // The line break is part of the search, so the expiry line must end right there with a
        // plain newline.
        EXPECT_NE(text->find("! Expires: 4 days\n"), std::string_view::npos) << key;
    }
    // This one is in hosts format, an address followed by a name, so it is checked for such an
    // entry instead of an expiry line.
    auto hosts = library_fixture_file("pgl.yoyo.org/adservers/serverlist.php");
    ASSERT_TRUE(hosts);
    EXPECT_NE(hosts->find("127.0.0.1 ads.example"), std::string_view::npos);
}

TEST_F(ServerFixture, EveryFileIsServedWithItsTypeAndStatus) {
    for (const FixtureFile& file : library_fixture_files()) {
        // Splits a key at its first slash, which stays with the path: "ads.example/pixel.gif"
        // gives "ads.example" and "/pixel.gif", requested as "https/ads.example/pixel.gif".
        const std::string_view host = file.key.substr(0, file.key.find('/'));
        const std::string_view path = file.key.substr(host.size());
        const auto response = get(fmt::format("https/{}{}", host, path));
        EXPECT_EQ(response.status, 200) << file.key;
        const std::string_view type = addr_fixture_mime_type(file.key);
        // The body of a page is not compared with the file, since its links are rewritten on the
        // way out. Files under /download/ must come as a plain byte stream whatever their own type
        // is. The rest keep both type and bytes.
        if (type.starts_with("text/html")) {
            EXPECT_EQ(response.content_type, "text/html; charset=utf-8") << file.key;
        } else if (path.find("/download/") != std::string_view::npos) {
            EXPECT_EQ(response.content_type, "application/octet-stream") << file.key;
        } else {
            EXPECT_EQ(response.content_type, type) << file.key;
            EXPECT_EQ(response.body_view(), file.bytes) << file.key;
        }
    }
}

TEST_F(ServerFixture, FindsPagesByTheirCandidateNames) {
    struct Case {
        std::string path;
        std::string_view key, scheme, host;
    };
    const Case cases[] = {
        {"https/example.com", "example.com/index.html", "https", "example.com"},
        {"/https/www.example.com/", "example.com/index.html", "https", "www.example.com"},
        {"http/EXAMPLE.com/news/", "example.com/news/index.html", "http", "example.com"},
        {"https/example.com/about", "example.com/about.html", "https", "example.com"},
        {"https/example.com/news", "example.com/news/index.html", "https", "example.com"},
    };
    for (const auto& [path, key, scheme, host] : cases) {
        const auto response = get(path);
        EXPECT_EQ(response.status, 200) << path;
        EXPECT_EQ(response.content_type, "text/html; charset=utf-8") << path;
        // The order matters: root-relative links first become absolute for this scheme and host,
        // and then absolute links are moved below the base. The other way round, the root-relative
        // ones would end up absolute but outside the base.
        const std::string page = library_fixture_site_links(*library_fixture_file(key), scheme, host);
        EXPECT_EQ(response.body_view(), addr_fixture_rewrite_links(kBase, page)) << path;
    }
}

TEST_F(ServerFixture, RewritesLinksOnlyInsidePages) {
    const auto page = get("https/news.example/");
    EXPECT_NE(page.body_view().find(std::string(kBase) + "https/ads.example/adserver/banner.js"), std::string::npos);
    EXPECT_EQ(page.body_view().find("\"https://ads.example"), std::string::npos);
    const auto frame_link = get("https/ads.example/adserver/frame.html");
    EXPECT_NE(frame_link.body_view().find(std::string(kBase) + "https/ads.example/adserver/click.html"),
              std::string::npos);
    // The site's own root-relative links stay on the site.
    EXPECT_NE(page.body_view().find("\"" + std::string(kBase) + "https/news.example/assets/app.js\""),
              std::string::npos);
    EXPECT_NE(page.body_view().find("\"" + std::string(kBase) + "https/news.example/stories/council.html\""),
              std::string::npos);
    // A style sheet is passed through byte for byte; rewriting is for pages alone.
    const auto css = get("https/news.example/assets/site.css");
    EXPECT_EQ(css.body_view(), *library_fixture_file("news.example/assets/site.css"));
}

TEST(FixtureLinks, RootRelativeLinksStayOnTheirSite) {
    // A slash is completed when it directly follows a quote or an opening bracket.
    // Protocol-relative, relative and absolute links stay as they are. The match is on text, not
    // on parsed markup, so the "/" in a script is completed too. The last case ends in a quote
    // with nothing after it, where looking at the next character must not run past the end.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"(<a href="/a.html">)", R"(<a href="https://news.example/a.html">)"},
        {"<img src='/i.png'>", "<img src='https://news.example/i.png'>"},
        {"url(/bg.svg)", "url(https://news.example/bg.svg)"},
        {R"(<a href="//cdn.example/x">)", R"(<a href="//cdn.example/x">)"},
        {R"(<a href="b.html">)", R"(<a href="b.html">)"},
        {R"(<a href="https://x.example/">)", R"(<a href="https://x.example/">)"},
        {R"(x = "/")", R"(x = "https://news.example/")"},
        {R"(ends with a quote ")", R"(ends with a quote ")"},
    };
    for (const auto& [page, expected] : cases) {
        EXPECT_EQ(library_fixture_site_links(page, "https", "news.example"), expected) << page;
    }
}

TEST_F(ServerFixture, DownloadsCarryAnAttachmentHeader) {
    const auto response = get("https/files.example/download/tide-table.txt");
    EXPECT_EQ(response.content_type, "application/octet-stream");
    // Exactly one header: the content type travels in its own field, not in this list. The file
    // name offered is the last part of the path.
    ASSERT_EQ(response.headers.size(), 1u);
    EXPECT_EQ(response.headers[0].first, "Content-Disposition");
    EXPECT_EQ(response.headers[0].second, "attachment; filename=\"tide-table.txt\"");
}

TEST_F(ServerFixture, RefusesWhatIsNotAWebHostOrAFile) {
    // These fail for different reasons: a scheme that is not for the web, no host, an empty host,
    // a host where the scheme belongs, a missing image, encoded slashes in the path, and a doubled
    // slash that leaves the host empty.
    const std::string cases[] = {"ftp/example.com/",
                                 "https",
                                 "https/",
                                 "example.com/index.html",
                                 "https/example.com/missing.png",
                                 "https/example.com/a%2f..%2fb.png",
                                 "https//etc/passwd"};
    for (const std::string& path : cases) {
        const auto response = get(path);
        EXPECT_EQ(response.status, 404) << path;
        EXPECT_EQ(response.content_type, "text/plain") << path;
        EXPECT_TRUE(response.body_view().empty()) << path;
    }
    // A server with no base answers 503 even for a page that exists, which sets "not ready" apart
    // from "not found".
    FixtureServer unset;
    EXPECT_EQ(library_fixture_request(unset, {"https/example.com/", "GET", {}}).status, 503);
}

TEST_F(ServerFixture, MissingPagesGetThePlaceholder) {
    for (const std::string path : {"https/unknown.example/some/page", "https/example.com/old.html"}) {
        const auto response = get(path);
        EXPECT_EQ(response.status, 200) << path;
        EXPECT_NE(response.body_view().find("<h1 id=\"generic-title\">"), std::string::npos) << path;
        EXPECT_NE(
            response.body_view().find("<a id=\"generic-home\" href=\"" + std::string(kBase) + "https/example.com/\">"),
            std::string::npos)
            << path;
    }
    // The requested path is printed on the page, so it has to be escaped: "<b>" must appear as
    // text and not become an element.
    const auto escaped = get("https/example.com/<b>");
    EXPECT_NE(escaped.body_view().find("<code>/&lt;b&gt;</code>."), std::string::npos);
}

TEST_F(ServerFixture, ResultsPagesListMatchingCannedResults) {
    const EnginePreset& engine = addr_engine_presets().front();
    // Builds the address with the program's own search function and then takes it apart into the
    // form the server expects, so the test follows the preset if its address changes.
    auto results_for = [&](std::string_view terms) {
        const auto url = vuro::url::Url::parse(addr_search_url(SearchEngine::preset(engine), terms));
        const std::string_view path = url->pathname();
        auto response = get(fmt::format("https/{}{}", url->hostname(), path), std::string(url->query().value_or("")));
        return std::string(response.body_view());
    };
    const std::string page = results_for("harbor news");
    EXPECT_NE(page.find(fmt::format("<title>harbor news \u2013 {}</title>", engine.name)), std::string::npos);
    EXPECT_NE(page.find("<h1 id=\"results-title\">Results for \u201charbor news\u201d</h1>"), std::string::npos);
    // "Example Domain" is listed here and for "zzz" below, so it does not depend on a match.
    // "Example News" needs one, and "Example Organization" matches neither word.
    EXPECT_NE(page.find("Example Domain"), std::string::npos);
    EXPECT_NE(page.find("Example News"), std::string::npos);
    EXPECT_EQ(page.find("Example Organization"), std::string::npos);
    const std::string none = results_for("zzz");
    EXPECT_NE(none.find("Example Domain"), std::string::npos);
    EXPECT_EQ(none.find("Example News"), std::string::npos);
    // Search terms are printed in the heading and need the same escaping as a path.
    EXPECT_NE(results_for("<tide>").find("Results for \u201c&lt;tide&gt;\u201d"), std::string::npos);
}

TEST(FixtureSuggestions, RecogniseThePresetEnginesSuggestionAddresses) {
    const std::pair<std::string_view, std::optional<std::string>> cases[] = {
        {"https://suggest.yandex.com/suggest-ff.cgi?part=tide", "tide"},
        {"https://www.suggest.yandex.com/suggest-ff.cgi?part=tide+table", "tide table"},
        {"https://suggest.yandex.com/other?part=tide", std::nullopt},
        {"https://api.swisscows.com/suggest?query=sea", "sea"},
        {"https://api.swisscows.com/suggest?other=sea", std::nullopt},
        {"https://unknown.example/suggest?q=sea", std::nullopt},
    };
    for (const auto& [address, terms] : cases) {
        EXPECT_EQ(library_fixture_suggestion_query(*vuro::url::Url::parse(address)), terms) << address;
    }
}

http::TransportRequest transport_get(std::string url) {
    http::TransportRequest request;
    request.method = "GET";
    request.url = std::move(url);
    return request;
}

TEST(FixtureResponder, AnswersEveryFileWithItsTypeInChunks) {
    for (const FixtureFile& file : library_fixture_files()) {
        const auto response = library_fixture_pages(transport_get("https://" + std::string(file.key)));
        ASSERT_TRUE(response) << file.key;
        EXPECT_EQ(response->status, 200) << file.key;
        // The whole header list is compared, so a single Content-Type is all that may be there,
        // even for the files the server sends as attachments.
        EXPECT_EQ(response->headers,
                  (http::HeaderList{{"Content-Type", std::string(addr_fixture_mime_type(file.key))}}))
            << file.key;
        // Pages are compared as well, because the responder leaves their links alone.
        EXPECT_EQ(text_of(*response), file.bytes) << file.key;
        for (const auto& chunk : response->chunks) EXPECT_LE(chunk.size(), kFixtureChunkBytes);
    }
    const auto root = library_fixture_pages(transport_get("http://WWW.Example.com"));
    EXPECT_EQ(text_of(*root), *library_fixture_file("example.com/index.html"));
    EXPECT_EQ(header(root->headers, "content-type"), "text/html; charset=utf-8");
    // The query takes no part in finding a file, so a list address with options still reaches its
    // key.
    const auto list = library_fixture_pages(
        transport_get("https://pgl.yoyo.org/adservers/serverlist.php?hostformat=hosts&showintro=1&mimetype=plaintext"));
    EXPECT_EQ(text_of(*list), *library_fixture_file("pgl.yoyo.org/adservers/serverlist.php"));
}

TEST(FixtureResponder, AnswersSuggestionsMissesAndBadAddresses) {
    const auto suggestions =
        library_fixture_pages(transport_get("https://suggest.yandex.com/suggest-ff.cgi?part=tide"));
    EXPECT_EQ(suggestions->status, 200);
    EXPECT_EQ(header(suggestions->headers, "Content-Type"), "application/x-suggestions+json");
    // The reply is an array of the terms followed by the suggestions, which are the terms with
    // four fixed words added.
    EXPECT_EQ(text_of(*suggestions), R"(["tide",["tide news","tide weather","tide history","tide recipes"]])");
    const auto missing = library_fixture_pages(transport_get("https://example.com/missing.png"));
    EXPECT_EQ(missing->status, 404);
    EXPECT_TRUE(missing->headers.empty());
    EXPECT_TRUE(missing->chunks.empty());
    // news/index.html exists, but an encoded slash is not taken for a separator, so this is a
    // miss.
    const auto escaped = library_fixture_pages(transport_get("https://example.com/news%2Findex.html"));
    EXPECT_EQ(escaped->status, 404);
    // An address that cannot be parsed is a bad request, 400, and not a missing file.
    EXPECT_EQ(library_fixture_pages(transport_get("not a url"))->status, 400);
}

TEST(FixtureResponder, SplitsBodiesIntoFixedChunks) {
    auto response = library_fixture_answer(std::string(40000, 'x'), "text/plain");
    // 40000 bytes split as 16384 + 16384 + 7232. An empty body gives no chunks at all, not one
    // empty chunk.
    ASSERT_EQ(response.chunks.size(), 3u);
    EXPECT_EQ(response.chunks[0].size(), 16384u);
    EXPECT_EQ(response.chunks[2].size(), 7232u);
    EXPECT_TRUE(library_fixture_answer("", "text/plain").chunks.empty());
    // Setting the type must keep headers that are already there and put Content-Type after them.
    response.headers.insert(response.headers.begin(), {"X-Early", "1"});
    const auto typed = library_fixture_content_type(std::move(response), "text/plain");
    EXPECT_EQ(typed.headers.back(), (http::Header{"Content-Type", "text/plain"}));
    EXPECT_EQ(typed.headers.front().first, "X-Early");
}

// A transport that must never be reached: it records and refuses.
struct TrapTransport final : http::HttpTransport {
    // The counter is atomic because the client may start requests from another thread.
    std::shared_ptr<std::atomic<int>> reached = std::make_shared<std::atomic<int>>(0);
    http::TransportCapabilities capabilities() const override { return {}; }
    std::shared_ptr<http::RequestHandle> start_request(http::TransportRequest, http::TransportSink) override {
        ++*reached;
        return nullptr;
    }
    std::shared_ptr<http::WebSocketHandle> open_websocket(http::TransportRequest, http::WebSocketSink) override {
        ++*reached;
        return nullptr;
    }
};

// Turns the callback interface into a blocking call. The local mutex is taken for waiting after
// the exchange has started, so a callback that runs at once on this thread does not deadlock.
http::ResponseResult fetch(const http::HttpClientRef& client, std::string url) {
    std::mutex lock;
    std::condition_variable done;
    std::optional<http::ResponseResult> result;
    http::HttpRequest request;
    request.url = std::move(url);
    http::http_exchange_start_collecting(client, std::move(request), 1 << 20, [&](http::ResponseResult answer) {
        std::lock_guard guard(lock);
        result = std::move(answer);
        // Notified while the lock is held: the waiting thread cannot return and destroy the
        // condition variable until this callback has let go of it.
        done.notify_all();
    });
    std::unique_lock guard(lock);
    // The predicate covers both a spurious wake-up and an answer that arrived before the wait
    // began. The time limit turns a lost answer into a failed test instead of a hang.
    if (!done.wait_for(guard, std::chrono::seconds(10), [&] { return result.has_value(); })) {
        throw std::runtime_error("no answer");
    }
    return std::move(*result);
}

TEST(FixtureNetwork, AnswersTheProgramsRequestsWithoutTheRealTransport) {
    auto slot = http::http_transport_slot_new();
    auto trap = std::make_shared<TrapTransport>();
    // The trap goes in before the fixture network, so a request the fixtures let through would end
    // up there and be counted.
    http::http_install_transport_factory(
        *slot, [trap](const http::TransportSettings&) -> std::shared_ptr<http::HttpTransport> { return trap; });
    library_fixture_network_install(*slot);
    ASSERT_TRUE(slot->simulation());
    EXPECT_EQ(slot->simulation().use_count(), 2);  // the slot's, and the copy just taken

    http::HttpClientConfig config;
    config.transport_slot = slot;
    const auto client = http::http_client_build(std::move(config));
    const auto list = fetch(client, "https://easylist-downloads.adblockplus.org/easylist.txt");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->status, 200);
    EXPECT_EQ(std::string(list->body.begin(), list->body.end()),
              *library_fixture_file("easylist-downloads.adblockplus.org/easylist.txt"));
    const auto icon = fetch(client, "https://example.org/favicon.png");
    EXPECT_EQ(icon->status, 200);
    // A host without fixtures must get a 404 from the fixtures themselves and not be passed on to
    // the transport behind them.
    const auto unknown = fetch(client, "https://real-site.example.net/anything");
    EXPECT_EQ(unknown->status, 404);
    EXPECT_EQ(*trap->reached, 0);
}

TEST(FixtureMode, StartRegistersTheServerAndInstallsTheNetwork) {
    auto slot = http::http_transport_slot_new();
    // Capturing has to begin before the mode starts, or its log line would be missed.
    vuro::LogCapture log;
    const FixtureRecord record = library_fixture_mode_start(*slot);
    EXPECT_EQ(record.base, record.host.base_url());
    // Callers append "https/host/path" straight to the base, as the request below does, so the
    // closing slash is part of the contract.
    EXPECT_TRUE(record.base.ends_with('/'));
    EXPECT_EQ(record.server->base(), record.base);
    EXPECT_TRUE(slot->simulation());
    EXPECT_TRUE(log.contains("fixture mode: pages come from tests/fixtures/web"));
    // Goes through the registered host id instead of calling the server directly, which shows that
    // the registration itself works.
    const auto served = wv::resolve_resource_request(record.host.id(), record.base + "https/example.com/", "GET", "");
    EXPECT_EQ(served.status, 200);
}

TEST(FixtureMode, DownloadsFolderStartsEmptyEachRun) {
    vuro::testing::TempDir cache;
    // Stands for a download from an earlier run; it must be gone afterwards while the folder
    // itself exists.
    cache.write("fixture-downloads/old.txt", "left over");
    const auto folder = library_fixture_downloads_prepare(cache.path());
    ASSERT_EQ(folder, cache.path() / "fixture-downloads");
    EXPECT_TRUE(std::filesystem::is_empty(*folder));
    EXPECT_FALSE(library_fixture_downloads_prepare(std::nullopt));
    // A regular file where the cache folder should be: no folder can be made inside it, so the
    // result is empty, the same as with no cache folder at all.
    const auto blocked = cache.write("file", "x");
    EXPECT_FALSE(library_fixture_downloads_prepare(blocked));
}

}  // namespace
}  // namespace fixture_test
