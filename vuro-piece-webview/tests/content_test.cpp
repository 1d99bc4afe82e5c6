/*
 * Covers what the web view puts into a page and what it keeps out: quoted and wrapped script text,
 * the ordered list of page scripts, and the request filter. A filter check hands the request and
 * the current page address to a callback; a true answer blocks the load and queues a record in the
 * backlog. An allowed main document becomes the page address for the requests after it. The hook
 * reaches a filter through a numeric token, and a token whose filter is gone allows the request.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vuro/base/log.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/webview/content_filter.hpp"
#include "vuro/webview/content_scripts.hpp"
#include "vuro/webview/page_bridge.hpp"
#include "vuro/webview/script_text.hpp"

namespace content_test {
namespace {

using namespace vuro::webview;

std::shared_ptr<const std::string> text(std::string s) { return std::make_shared<const std::string>(std::move(s)); }

TEST(ScriptText, StringLiteralsEscapeWhatEndsAStringOrALine) {
    EXPECT_EQ(js_string_literal("a\"b\\c\t\n\r"), R"("a\"b\\c\t\n\r")");
    EXPECT_EQ(js_string_literal("\x01\x1f'/\x7f\xc3\xa9"), "\"\\u0001\\u001f'/\x7f\xc3\xa9\"");
    // U+2028 and U+2029 are line terminators in JavaScript, and engines before ES2019 end a string
    // literal at them, so they are escaped.
    EXPECT_EQ(js_string_literal("\xe2\x80\xa8\xe2\x80\xa9"), R"("\u2028\u2029")");
}

TEST(ScriptText, WrappersQuoteOrEmbedTheScript) {
    const std::string wrapped = eval_wrap_script("1+\"x\"");
    // The wrapper first tries a harmless eval. Where the page's policy forbids eval, that throws
    // and the wrapper returns text marked VuroEvalRefused, which keeps a refusal apart from an
    // error thrown by the script itself.
    EXPECT_TRUE(
        wrapped.starts_with(R"((function(){var v;try{eval("0");}catch(e){return "0\u001fVuroEvalRefused\u001f")"));
    EXPECT_NE(wrapped.find(R"(try{v=eval("1+\"x\"");}catch(e))"), std::string::npos);
    EXPECT_TRUE(wrapped.ends_with(R"(String(e));}})())"));
    // An expression is embedded as source rather than passed to eval. The line break before the
    // closing parenthesis keeps a trailing // comment from swallowing it.
    EXPECT_TRUE(eval_wrap_expression("a\nb").starts_with("(function(){var v;try{v=(\na\nb\n);}catch(e)"));
}

TEST(ContentScripts, BridgeThenStylesThenScripts) {
    const std::vector<std::string> names = {"fav"};
    const std::vector styles = {text("a{content:\"\\\"}\n"), text("b{}")};
    const std::vector<UserScript> scripts = {{text("run()"), false, false}};
    const auto list = content_page_scripts(names, styles, scripts);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], build_bridge_script(names));
    // The style sheet travels as a JavaScript string literal, so its own quotes and backslashes
    // cannot end the string early.
    EXPECT_TRUE(list[1].starts_with(R"((()=>{const css="a{content:\"\\\"}\n";const add=)"));
    EXPECT_TRUE(list[2].starts_with(R"((()=>{const css="b{}";const add=)"));
    EXPECT_EQ(list[3], "run()");
    EXPECT_EQ(page_scripts_json({}), "[]");
    EXPECT_EQ(page_scripts_json(std::vector<std::string>{"a\"", "b"}), R"(["a\"","b"])");
}

TEST(ContentScripts, UserScriptWrappers) {
    // The second field delays the script until DOMContentLoaded, or runs it at once if loading is
    // past that stage; the third limits it to the top window. The window test is outermost, so a
    // subframe does not even add the listener. The line break before the closing brace guards
    // against a script that ends in a // comment.
    EXPECT_EQ(user_script_text({text("x()"), true, true}),
              "if(window===window.top){(()=>{const run=()=>{x()\n};if(document.readyState==='loading')"
              "document.addEventListener('DOMContentLoaded',run,{once:true});else run();})();\n}");
    EXPECT_EQ(user_script_text({text("x()"), false, true}), "if(window===window.top){x()\n}");
}

// A filter that blocks URLs containing "ad" and records what it was asked.
struct FilterFixture {
    std::vector<std::string> asked_pages;
    // Has to stay declared before filter: members are initialised in declaration order, and the
    // filter's initialiser passes this pointer on.
    std::shared_ptr<BlockedLoadBacklog> backlog = std::make_shared<BlockedLoadBacklog>();
    std::shared_ptr<ContentFilter> filter;

    // The callback captures this fixture's address, so a fixture must not be copied or moved while
    // its filter is in use.
    explicit FilterFixture(bool exempt = false)
        : filter(std::make_shared<ContentFilter>(
              [this](const ContentRequest& request) {
                  asked_pages.push_back(request.page_url ? std::string(*request.page_url) : "<none>");
                  return request.url.find("ad") != std::string_view::npos;
              },
              backlog, exempt)) {}

    bool check(std::string_view url, ResourceKind kind = ResourceKind::Image, bool main_frame = false) {
        // The request goes in without a page address, so the addresses in asked_pages are the ones
        // the filter filled in.
        return content_filter_check(*filter, ContentRequest{url, std::nullopt, "GET", kind, main_frame});
    }
    std::vector<BlockedLoad> drained() {
        auto out = backlog->drain();
        return std::holds_alternative<std::vector<BlockedLoad>>(out) ? std::get<0>(out) : std::vector<BlockedLoad>{};
    }
};

TEST(ContentFilter, PageUrlFollowsAllowedMainDocuments) {
    FilterFixture f;
    EXPECT_FALSE(f.check("https://a/", ResourceKind::Document, true));
    EXPECT_TRUE(f.check("https://a/ad.png"));
    EXPECT_TRUE(f.check("https://ad/", ResourceKind::Document, true));
    EXPECT_FALSE(f.check("https://b/", ResourceKind::Document, true));
    EXPECT_FALSE(f.check("https://b/frame", ResourceKind::Document, false));
    EXPECT_FALSE(f.check("https://b/x.js", ResourceKind::Script));
    EXPECT_EQ(f.asked_pages, (std::vector<std::string>{"<none>", "https://a/", "https://a/", "https://a/", "https://b/",
                                                       "https://b/"}));
    EXPECT_EQ(f.drained(), (std::vector<BlockedLoad>{{"https://a/ad.png", "https://a/", ResourceKind::Image},
                                                     {"https://ad/", "https://a/", ResourceKind::Document}}));
}

TEST(ContentFilter, BlockedLoadWithoutAPageNamesItself) {
    FilterFixture f;
    EXPECT_TRUE(f.check("https://x/ad.gif"));
    EXPECT_EQ(f.drained(), (std::vector<BlockedLoad>{{"https://x/ad.gif", "https://x/ad.gif", ResourceKind::Image}}));
}

TEST(ContentFilter, OnlyTheHttpsResourceAddressIsExempt) {
    FilterFixture exempt(true);
    EXPECT_FALSE(exempt.check("https://vuro-resource.invalid/1/ad.js"));
    EXPECT_TRUE(exempt.check("vuro-resource:1/ad.js"));
    EXPECT_TRUE(exempt.check("http://vuro-resource.p8080/ad.js"));
    EXPECT_TRUE(exempt.check("https://vuro-resource.invalidx/ad.js"));
    // Four checks but three questions: the exempt address skips the callback altogether. The
    // address ending in invalidx is asked about, so the host is matched whole and not as a prefix.
    EXPECT_EQ(exempt.asked_pages.size(), 3u);
    FilterFixture strict(false);
    EXPECT_TRUE(strict.check("https://vuro-resource.invalid/1/ad.js"));
}

TEST(ContentFilter, FailingFilterAllowsAndWarnsOncePerView) {
    // A private view's warning keeps its page's address out of the log.
    for (const auto& [private_mode, named] : {std::pair{false, "https://a/"}, {true, "a private page's request"}}) {
        // Each round needs its own log capture and filter, since the warning comes once per
        // filter.
        vuro::LogCapture log;
        int calls = 0;
        auto failing = std::make_shared<ContentFilter>(
            [&](const ContentRequest&) -> bool {
                ++calls;
                vuro::panic("broken");
            },
            nullptr, false, private_mode);
        const std::uint64_t token = content_filter_register(failing);
        // A panic in the callback counts as an allow, so a broken filter does not stop pages from
        // loading, and the main document still becomes the page address. The second request panics
        // too but adds no log record.
        EXPECT_EQ(content_filter_hook(token, "https://a/", 1, true, "GET"), 0);
        EXPECT_EQ(content_filter_hook(token, "https://a/2", 3, false, "GET"), 0);
        EXPECT_EQ(calls, 2);
        EXPECT_EQ(failing->page_url(), "https://a/");
        ASSERT_EQ(log.records().size(), 1u);
        EXPECT_EQ(log.records()[0].target, "vuro_piece_webview::content");
        EXPECT_EQ(log.records()[0].message,
                  std::string("vuro-piece-webview: a request filter panicked; allowing ") + named);
    }
}

TEST(ContentFilter, TokensCountUpAndDeadTokensAllow) {
    FilterFixture a, b;
    const std::uint64_t first = content_filter_register(a.filter);
    const std::uint64_t second = content_filter_register(b.filter);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(content_filter_hook(first, "https://ad/", 3, false, "GET"), 1);
    EXPECT_EQ(content_filter_hook(0, "https://ad/", 3, false, "GET"), 0);
    // Registration does not keep a filter alive. Once the last owner lets go, the lookup gives
    // null and the hook allows a URL that this filter would have blocked.
    b.filter.reset();
    EXPECT_EQ(content_filter_lookup(second), nullptr);
    EXPECT_EQ(content_filter_hook(second, "https://ad/", 3, false, "GET"), 0);
}

TEST(ContentFilter, ResourceContextsMapToKinds) {
    struct Case {
        std::int32_t context;
        bool main_document;
        ResourceKind kind;
    };
    // Context 1 depends on the second argument: Document for the main document, Subdocument
    // otherwise. Different contexts can share a kind, as 7 and 10 do with Xhr. Unknown and Other
    // are separate results: 0 and 17 give the first, 9 the second.
    const Case cases[] = {
        {1, true, ResourceKind::Document},    {1, false, ResourceKind::Subdocument}, {7, false, ResourceKind::Xhr},
        {10, false, ResourceKind::Xhr},       {14, false, ResourceKind::Ping},       {15, false, ResourceKind::Ping},
        {0, false, ResourceKind::Unknown},    {17, false, ResourceKind::Unknown},    {9, false, ResourceKind::Other},
        {11, false, ResourceKind::WebSocket},
    };
    for (const Case& c : cases) EXPECT_EQ(resource_kind_from_context(c.context, c.main_document), c.kind) << c.context;
}

}  // namespace
}  // namespace content_test
