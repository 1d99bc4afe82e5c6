// Network rules: each syntax element and option against addresses that
// must and must not match.
#include <pthread.h>

#include <atomic>
#include <functional>
#include <thread>

#include "support.hpp"
#include "tokens.hpp"
#include "vuro/url/url.hpp"

namespace pellix::adblock {
namespace network_matching_test {
namespace {

using testing::blocks;
using testing::check;
using testing::engine_of;

struct Case {
    const char* rules;
    const char* url;
    const char* source;
    const char* type;
    bool blocked;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.rules << " | " << c.url << " from " << c.source << " as " << c.type;
}

class NetworkMatching : public ::testing::TestWithParam<Case> {};

TEST_P(NetworkMatching, Decides) {
    const Case& c = GetParam();
    Engine e = engine_of(c.rules);
    EXPECT_EQ(blocks(e, c.url, c.source, c.type), c.blocked);
}

constexpr const char* kPage = "https://page.example/";

INSTANTIATE_TEST_SUITE_P(
    Patterns, NetworkMatching,
    ::testing::Values(
        Case{"banner", "https://x.com/img/banner.gif", kPage, "image", true},
        Case{"banner", "https://x.com/img/ban.gif", kPage, "image", false},
        Case{"BANNER", "https://x.com/img/banner.gif", kPage, "image", true},
        Case{"/ads/*/banner", "https://x.com/ads/12/banner.png", kPage, "image", true},
        Case{"/ads/*/banner", "https://x.com/ads/banner.png", kPage, "image", false},
        Case{"|https://ads.", "https://ads.x.com/", kPage, "script", true},
        Case{"|https://ads.", "https://x.com/?u=https://ads.y", kPage, "script", false},
        Case{".gif|", "https://x.com/a.gif", kPage, "image", true},
        Case{".gif|", "https://x.com/a.gif?x", kPage, "image", false},
        Case{"||ads.example.com^", "https://ads.example.com/x", kPage, "script", true},
        Case{"||ads.example.com^", "https://sub.ads.example.com/x", kPage, "script", true},
        Case{"||ads.example.com^", "https://notads.example.com/x", kPage, "script", false},
        Case{"||ads.example.com^", "https://ads.example.com.evil.net/", kPage, "script", false},
        Case{"||ads.example.com^", "https://x.com/?r=ads.example.com/", kPage, "script", false},
        Case{"||ads.example.com^", "https://ads.example.com:8443/x", kPage, "script", true},
        Case{"||example.com/ads/", "https://www.example.com/ads/a.js", kPage, "script", true},
        Case{"||example.com/ads/", "https://example.com/x/ads/", kPage, "script", false},
        Case{"||example.com/ads/", "https://example.company.com/ads/", kPage, "script", false},
        Case{"||ads.*.net^", "https://ads.foo.net/", kPage, "script", true},
        Case{"||tracker", "https://trackerx.com/", kPage, "script", true},
        Case{"||tracker", "https://cdn.trackerx.com/", kPage, "script", true},
        Case{"||tracker", "https://xtracker.com/", kPage, "script", false},
        Case{"example.com^", "https://example.com:8080/", kPage, "script", true},
        Case{"example.com^", "https://example.com.au/", kPage, "script", false},
        Case{"example.com^", "https://a.com/?u=example.com", kPage, "script", true},
        Case{"/ad^", "https://x.com/ad?x=1", kPage, "script", true},
        Case{"/ad^", "https://x.com/ad", kPage, "script", true},
        Case{"/ad^", "https://x.com/ad_x", kPage, "script", false},
        Case{"/ad^", "https://x.com/ad%20", kPage, "script", false},
        Case{"/ad^", "https://x.com/ad.js", kPage, "script", false},
        Case{"^ad^*^zone^", "https://x.com/ad/z/zone?1", kPage, "script", true},
        Case{"/banner\\d+\\.gif/", "https://x.com/banner12.gif", kPage, "image", true},
        Case{"/banner\\d+\\.gif/", "https://x.com/bannerx.gif", kPage, "image", false},
        Case{"/\\.js$/$script", "https://x.com/a.js", kPage, "script", true},
        Case{"/\\.js$/$script", "https://x.com/a.js?x", kPage, "script", false},
        Case{"/AdServer\\d/", "https://x.com/adserver1", kPage, "script", true},
        Case{"/(https?:\\/\\/)104\\.154\\..{10,}/", "http://104.154.1.2/aaaaaaaaaaaaa", kPage, "script", true},
        Case{"/^https?:\\/\\/[a-z]{8,}\\.xyz\\/.*/$script", "https://abcdefghij.xyz/x", kPage, "script", true},
        Case{"/^https?:\\/\\/[a-z]{8,}\\.xyz\\/.*/$script", "https://abc.xyz/x", kPage, "script", false},
        // A literal run beside a group is a token only when the group, or what
        // lies beyond a group that may match nothing, bounds it.
        Case{"/^https?:\\/\\/([a-z0-9-]+\\.)?aryan\\.(com|net)\\/[a-z0-9]{8,}\\.js/", "https://aryan.com/abcdefgh1.js",
             kPage, "script", true},
        Case{"/^https?:\\/\\/([a-z0-9-]+\\.)?aryan\\.(com|net)\\/[a-z0-9]{8,}\\.js/",
             "https://cdn.aryan.net/abcdefgh1.js", kPage, "script", true},
        Case{"/^https?:\\/\\/([a-z0-9-]+\\.)?aryan\\.(com|net)\\/[a-z0-9]{8,}\\.js/", "https://xaryan.com/abcdefgh1.js",
             kPage, "script", false},
        Case{"/^https?:\\/\\/([a-z]+)?aryan\\.com\\//", "https://fooaryan.com/", kPage, "script", true},
        Case{"/^https?:\\/\\/(?:[a-z]+\\.|cdn)aryan\\.com\\//", "https://cdnaryan.com/", kPage, "script", true},
        Case{"/track(\\/v[0-9])?\\/pixel/", "https://x.com/track/v2/pixel", kPage, "image", true},
        Case{"/track(\\/v[0-9])?\\/pixel/", "https://x.com/track/pixel", kPage, "image", true},
        Case{"/ad(s)?banner\\.js/", "https://x.com/adsbanner.js", kPage, "script", true},
        Case{"/(\\/)*ads\\.js/", "https://x.com/bads.js", kPage, "script", true},
        Case{"/ads/", "https://x.com/loads/x", kPage, "script", true},
        Case{"||ads.example.com^\n@@||ads.example.com/ok/", "https://ads.example.com/ok/a.js", kPage, "script", false},
        Case{"||ads.example.com^\n@@||ads.example.com/ok/", "https://ads.example.com/no/a.js", kPage, "script", true},
        Case{"@@", "https://ads.example.com/", kPage, "script", false},
        Case{"*", "https://ads.example.com/", kPage, "script", false}));

INSTANTIATE_TEST_SUITE_P(
    Options, NetworkMatching,
    ::testing::Values(
        Case{"/ad.$image", "https://x.com/ad.gif", kPage, "image", true},
        Case{"/ad.$image", "https://x.com/ad.gif", kPage, "script", false},
        Case{"/ad.$~image", "https://x.com/ad.gif", kPage, "image", false},
        Case{"/ad.$~image", "https://x.com/ad.gif", kPage, "script", true},
        Case{"/ad.$~image", "https://x.com/ad.html", "https://x.com/ad.html", "document", false},
        Case{"/ad.$xhr", "https://x.com/ad.json", kPage, "xmlhttprequest", true},
        Case{"/ad.$css", "https://x.com/ad.css", kPage, "stylesheet", true},
        Case{"/ad.$frame", "https://x.com/ad.html", kPage, "subdocument", true},
        Case{"/ad.$subdocument,~third-party", "https://x.com/ad.html", "https://x.com/", "subdocument", true},
        Case{"||ws.x.com^$websocket", "wss://ws.x.com/socket", kPage, "websocket", true},
        Case{"||ws.x.com^$websocket", "https://ws.x.com/socket", kPage, "xmlhttprequest", false},
        Case{"/ad.$ping,font,media,object,other", "https://x.com/ad.bin", kPage, "other", true},
        Case{"||t.com^$third-party", "https://t.com/a.js", "https://www.t.com/", "script", false},
        Case{"||t.com^$third-party", "https://t.com/a.js", "https://other.com/", "script", true},
        Case{"||t.com^$3p", "https://t.com/a.js", "https://other.com/", "script", true},
        Case{"||t.com^$~third-party", "https://t.com/a.js", "https://www.t.com/", "script", true},
        Case{"||t.com^$~third-party", "https://t.com/a.js", "https://other.com/", "script", false},
        Case{"||t.com^$1p", "https://t.com/a.js", "https://cdn.t.com/", "script", true},
        Case{"||t.com^$first-party", "https://t.com/a.js", "https://other.com/", "script", false},
        Case{"/ad.$domain=a.com|~b.a.com", "https://x.com/ad.js", "https://a.com/", "script", true},
        Case{"/ad.$domain=a.com|~b.a.com", "https://x.com/ad.js", "https://x.a.com/", "script", true},
        Case{"/ad.$domain=a.com|~b.a.com", "https://x.com/ad.js", "https://b.a.com/", "script", false},
        Case{"/ad.$domain=a.com|~b.a.com", "https://x.com/ad.js", "https://c.b.a.com/", "script", false},
        Case{"/ad.$domain=a.com|~b.a.com", "https://x.com/ad.js", "https://other.com/", "script", false},
        Case{"/ad.$domain=~a.com", "https://x.com/ad.js", "https://other.com/", "script", true},
        Case{"/ad.$domain=~a.com", "https://x.com/ad.js", "https://www.a.com/", "script", false},
        Case{"/ad.$domain=~a.com|b.a.com", "https://x.com/ad.js", "https://b.a.com/", "script", true},
        Case{"/ad.$domain=~a.com|b.a.com", "https://x.com/ad.js", "https://a.com/", "script", false},
        Case{"/ad.$domain=google.*", "https://x.com/ad.js", "https://www.google.co.uk/", "script", true},
        Case{"/ad.$domain=google.*", "https://x.com/ad.js", "https://google.de/", "script", true},
        Case{"/ad.$domain=google.*", "https://x.com/ad.js", "https://notgoogle.com/", "script", false},
        Case{"$script,domain=a.com", "https://x.com/any.js", "https://a.com/", "script", true},
        Case{"||0.0.0.0^$third-party,domain=~127.0.0.1|~[::1]", "http://0.0.0.0/x", "https://evil.com/",
             "xmlhttprequest", true},
        Case{"||0.0.0.0^$third-party,domain=~127.0.0.1|~[::1]", "http://0.0.0.0/x", "http://[::1]:8080/",
             "xmlhttprequest", false},
        Case{"||0.0.0.0^$third-party,domain=~127.0.0.1|~[::1]", "http://0.0.0.0/x", "http://127.0.0.1/",
             "xmlhttprequest", false},
        Case{"$script,domain=a.com", "https://x.com/any.js", "https://b.com/", "script", false},
        Case{"/BannerAd.$match-case", "https://x.com/BannerAd.gif", kPage, "image", true},
        Case{"/BannerAd.$match-case", "https://x.com/bannerad.gif", kPage, "image", false},
        Case{"||ads.com^$important\n@@||ads.com^", "https://ads.com/a.js", kPage, "script", true},
        Case{"||site.com^$document", "https://site.com/", "https://site.com/", "document", true},
        Case{"||site.com^$document", "https://site.com/a.js", kPage, "script", false},
        Case{"||site.com^", "https://site.com/", "https://site.com/", "document", true},
        Case{"||site.com/path", "https://site.com/path", "https://site.com/path", "document", false},
        Case{"||site.com^$script", "https://site.com/", "https://site.com/", "document", false},
        Case{"||ads.com^\n@@||news.com^$document", "https://ads.com/a.js", "https://www.news.com/", "script", false},
        Case{"||ads.com^\n@@||news.com^$document", "https://ads.com/a.js", "https://other.com/", "script", true},
        Case{"||ads.com/x.js$script,redirect=noop.js", "https://ads.com/x.js", kPage, "script", true},
        Case{"||ads.com/x.mp4$rewrite=abp-resource:blank-mp4", "https://ads.com/x.mp4", kPage, "media", true},
        Case{"||ads.com^$removeparam=utm", "https://ads.com/x?utm=1", kPage, "script", false},
        Case{"||ads.com^$redirect-rule=noop.js", "https://ads.com/x.js", kPage, "script", false},
        Case{"||ads.com^\n@@||ads.com^$redirect=noop.js", "https://ads.com/x.js", kPage, "script", true},
        Case{"||ads.com^$unknownoption", "https://ads.com/x.js", kPage, "script", false},
        Case{"||ads.com^$csp=script-src 'none'", "https://ads.com/x.js", kPage, "script", false},
        Case{"||ads.com^$popup", "https://ads.com/x.js", kPage, "script", false},
        Case{"||ads.com^\n@@||ads.com^$generichide", "https://ads.com/x.js", kPage, "script", true},
        // Option names are read without regard to case.
        Case{"||ads.com^$Script", "https://ads.com/x.js", kPage, "script", true},
        Case{"||ads.com^$Script", "https://ads.com/x.png", kPage, "image", false},
        Case{"||t.com^$THIRD-PARTY", "https://t.com/a.js", kPage, "script", true},
        Case{"||t.com^$THIRD-PARTY", "https://t.com/a.js", "https://t.com/", "script", false},
        Case{"/ad.$Domain=A.com", "https://x.com/ad.js", "https://a.com/", "script", true},
        Case{"/ad.$Domain=A.com", "https://x.com/ad.js", "https://b.com/", "script", false},
        Case{"||ads.com^$IMPORTANT\n@@||ads.com^", "https://ads.com/a.js", kPage, "script", true},
        Case{"||ads.com^$averyveryverylongunknownoptionname", "https://ads.com/x.js", kPage, "script", false}));

TEST(CheckResult, ReportsMatchImportantAndException) {
    Engine e = engine_of("||ads.com^\n@@||ads.com/ok^\n||force.com^$important\n@@||force.com^");
    CheckResult r = check(e, "https://ads.com/ok/x.js", kPage);
    EXPECT_TRUE(r.matched);
    EXPECT_TRUE(r.exception);
    EXPECT_FALSE(r.important);
    EXPECT_FALSE(r.blocked());

    r = check(e, "https://force.com/x.js", kPage);
    EXPECT_TRUE(r.matched && r.important && r.blocked());

    r = check(e, "https://clean.com/x.js", kPage);
    EXPECT_FALSE(r.matched || r.important || r.exception);
}

// The re-check form lets an engine whose own blocking rules did not match
// still cancel a block from elsewhere, or enforce an important rule.
TEST(CheckResult, RecheckTakesAMatchFromElsewhere) {
    Engine exceptions = engine_of("@@||cdn.com/lib/\n||force.com^$important");
    CheckOptions recheck{.previously_matched = true};

    CheckResult own = check(exceptions, "https://cdn.com/lib/a.js", kPage);
    EXPECT_FALSE(own.matched);
    EXPECT_FALSE(own.exception);  // exceptions are looked at only for a match

    CheckResult again = check(exceptions, "https://cdn.com/lib/a.js", kPage, "script", recheck);
    EXPECT_TRUE(again.matched);
    EXPECT_TRUE(again.exception);

    again = check(exceptions, "https://cdn.com/other/a.js", kPage, "script", recheck);
    EXPECT_TRUE(again.matched && !again.exception && again.blocked());

    again = check(exceptions, "https://force.com/a.js", kPage, "script", recheck);
    EXPECT_TRUE(again.important);
}

TEST(Request, UnparsableUrlFails) {
    EXPECT_FALSE(Request::make("not a url", kPage, "script"));
    EXPECT_FALSE(Request::make("https://exa mple.com/", kPage, "script"));
    EXPECT_FALSE(Request::make("", kPage, "script"));
    EXPECT_TRUE(Request::make("https://example.com/", "", "script"));
    EXPECT_TRUE(Request::make("https://example.com/", "not a url", "script"));
}

TEST(Request, TypeNames) {
    for (int i = 0; i <= static_cast<int>(RequestType::other); ++i) {
        auto type = static_cast<RequestType>(i);
        EXPECT_EQ(request_type_from_name(request_type_name(type)), type);
    }
    EXPECT_EQ(request_type_from_name("fetch"), RequestType::other);
}

// The URL is matched in its parsed form: host lower-cased, path kept.
TEST(Request, MatchesTheParsedUrl) {
    Engine e = engine_of("||ads.example.com/Path^$match-case");
    EXPECT_TRUE(blocks(e, "HTTPS://ADS.Example.COM/Path?x"));
    EXPECT_FALSE(blocks(e, "https://ads.example.com/path?x"));
}

// Every rule found through the index is found alone too: the choice of the
// token a rule is filed under never hides it.
TEST(Index, FindsWhatEachRuleFindsAlone) {
    const std::vector<std::string> rules = {
        "||ads.example.com^",
        "||cdn.example.com/ads/*.js",
        "/banner/*/img^",
        "-ad-300x250.",
        "&adtype=",
        "/pixel.gif?",
        "|https://track.",
        ".swf|",
        "||stats.*.net/collect",
        "/\\/ads\\/[0-9]+\\//",
        "/(analytics|metrics)\\.js/",
        "||example.org/js/ads.js$script",
        "$script,domain=shop.example",
        "/wp-content/plugins/ads/",
        "_ad_slot_",
        "/ad.php?",
        "||ads.example.com/a/b^c",
    };
    const std::vector<std::string> urls = {
        "https://ads.example.com/x.js",  "https://cdn.example.com/ads/a/b.js",
        "https://x.com/banner/1/img/",   "https://x.com/i-ad-300x250.png",
        "https://x.com/q?a=1&adtype=2",  "https://x.com/pixel.gif?id=1",
        "https://track.x.com/",          "https://x.com/movie.swf",
        "https://stats.x.net/collect?a", "https://x.com/ads/123/",
        "https://x.com/lib/metrics.js",  "https://example.org/js/ads.js",
        "https://shop.example/any.js",   "https://blog.com/wp-content/plugins/ads/x.js",
        "https://x.com/my_ad_slot_1",    "https://x.com/ad.php?z=1",
        "https://ads.example.com/a/b/c", "https://clean.com/index.js",
    };
    std::string all;
    for (const auto& r : rules) all += r + "\n";
    Engine combined = engine_of(all);
    for (const auto& url : urls) {
        bool any = false;
        for (const auto& r : rules) any = any || blocks(engine_of(r), url, "https://shop.example/", "script");
        EXPECT_EQ(blocks(combined, url, "https://shop.example/", "script"), any) << url;
        EXPECT_TRUE(any || url == "https://clean.com/index.js") << url;
    }
}

// Rules that share their every token are filed under a token and the start
// of the token after it; the request must meet that pair in its address, in
// order, whatever repeats or capitals come before, and however many tokens:
// a long address's tokens are sifted before they are paired, and past many
// that pass, every token is paired.
TEST(Index, RulesSharingTheirTokensAreFoundByTheTokenAfter) {
    const std::vector<std::string> rules = {
        "/ads/vast*", "/ads/banner*",   "/ads/popup*",        "/ads/v1^",     "/ads/v2^",
        "/ads^track", "@@/ads/vastok*", "||cdn.example/ads/", "/ads/*/frame",
    };
    struct Url {
        const char* url;
        bool blocked;
    };
    const Url urls[] = {
        {"https://x.com/ads/vastly.js", true},          // the rule names only the start of the token
        {"https://x.com/ads/va.js", false},             // too short for "vast"
        {"https://x.com/ads/x/ads/banner1.gif", true},  // the pair after a repeated token
        {"https://x.com/ADS/Popup.js", true},
        {"https://x.com/ads-popup", false},
        {"https://x.com/ads/v1/a.js", true},  // a short whole token
        {"https://x.com/ads/v12/a.js", false},
        {"https://x.com/ads?track=1", true},  // "^" between the two
        {"https://x.com/adstrack", false},
        {"https://x.com/ads/vastok/1", false},  // the exception, found the same way
        {"https://x.com/ads/q/frame", true},
        {"https://x.com/xads/vast", false},
    };
    std::string all;
    for (const auto& r : rules) all += r + "\n";
    Engine combined = engine_of(all);
    std::string plain_tokens, pair_firsts;
    for (int i = 0; i < 20; ++i) plain_tokens += "p" + std::to_string(i) + "/";
    for (int i = 0; i < 150; ++i) pair_firsts += "ads/";
    for (const Url& u : urls) {
        EXPECT_EQ(blocks(combined, u.url), u.blocked) << u.url;
        for (const std::string& before : {plain_tokens, pair_firsts}) {
            std::string url = u.url;
            url.insert(url.find("x.com/") + 6, before);
            EXPECT_EQ(blocks(combined, url), u.blocked) << url;
        }
        bool any_alone = false;
        for (const auto& r : rules) {
            if (r[0] != '@') any_alone = any_alone || blocks(engine_of(r), u.url);
        }
        if (!std::string_view(u.url).contains("vastok")) {
            EXPECT_EQ(any_alone, u.blocked) << u.url;
        }
    }
}

// A long address: its keys no longer fit inline, and repeats are many.
TEST(Request, LongAddresses) {
    std::string url = "https://x.com/?";
    for (int i = 0; i < 120; ++i) url.append("k").append(std::to_string(i)).append("=v&");
    url += "target=1";
    for (int i = 0; i < 200; ++i) url += "&same=1";
    Engine e = engine_of("&target=\n||x.com/?k90=");
    EXPECT_TRUE(blocks(e, url));
    EXPECT_TRUE(blocks(engine_of("||x.com/?k0=v&k1="), url));
    EXPECT_FALSE(blocks(engine_of("&k500="), url));
}

// Tracking parameters as long addresses carry them: mixed-case blobs with
// "-" and "_" in them, encoded addresses and ids, `count` of them, the same
// for the same `seed`.
std::string tracking_parameters(std::size_t count, unsigned seed) {
    static constexpr std::string_view kChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::uint32_t state = seed * 2654435761u + 1;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        out += i % 3 == 0 ? "&gclid=" : i % 3 == 1 ? "&u=https%3A%2F%2Fwww.shop.example%2Fp%3Fid%3D" : "&_p=";
        const std::size_t length = 8 + next() % 120;
        for (std::size_t k = 0; k < length; ++k) out += kChars[next() % kChars.size()];
    }
    return out;
}

// Long addresses (hundreds of tokens, many repeated, tokens longer than any
// rule's) are decided as their rules say wherever the deciding part stands.
TEST(Request, LongAddressesKeepTheirDecisions) {
    const std::string long_token = "sessionabcdefghijklmnopqrstuvwxyz0123456789abcdef";
    Engine e = engine_of(
        "||tracker.example^\n@@||tracker.example/ok/\n&adunit=\n/ads/vast*\n"
        "$image,domain=shop.example\n/\\/Banner[0-9]+\\//$match-case\n&" +
        long_token + "&\n|https://cdn.example/lib.js?v=1|\n");
    const std::string filler = tracking_parameters(12, 1), more = tracking_parameters(24, 2);
    struct Case {
        std::string url;
        const char* type;
        bool blocked;
    };
    const Case cases[] = {
        {"https://news.example/a?x=1" + filler + "&adunit=5", "script", true},
        {"https://news.example/a?x=1" + filler + "&adunits=5", "script", false},
        {"https://news.example/a?x=1" + filler + "&xadunit=5" + more, "script", false},
        {"https://site.example/ads/vastplayer.js?q=1" + more, "script", true},
        {"https://site.example/ads/va.js?q=1" + more, "script", false},
        {"https://tracker.example/p?q=1" + filler, "image", true},
        {"https://tracker.example/ok/p?q=1" + filler, "image", false},
        {"https://site.example/x?a=1" + filler + "&" + long_token + "&" + more, "script", true},
        {"https://site.example/x?a=1" + filler + "&SESSIONabcdefghijklmnopqrstuvwxyz0123456789ABCDEF&", "script", true},
        {"https://site.example/x?a=1" + filler + "&" + long_token + "0&" + more, "script", false},
        {"https://site.example/Banner12/a.js?z" + more, "script", true},
        {"https://site.example/banner12/a.js?z" + more, "script", false},
        {"https://img.site.example/a.png?z" + more, "image", true},
        {"https://img.site.example/a.js?z" + more, "script", false},
        {"https://cdn.example/lib.js?v=1" + filler, "script", false},
    };
    for (const Case& c : cases) {
        ASSERT_GT(c.url.size(), 300u);
        EXPECT_EQ(blocks(e, c.url, "https://www.shop.example/", c.type), c.blocked) << c.url.substr(0, 60);
    }
    // The same parameters over and over, each of their tokens looked up every time.
    std::string repeated = "https://site.example/x?a=1";
    for (int i = 0; i < 40; ++i) repeated += filler.substr(0, 200);
    EXPECT_FALSE(blocks(e, repeated, "https://www.shop.example/"));
    EXPECT_TRUE(blocks(e, repeated + "&adunit=1", "https://www.shop.example/"));
}

// Tokens are keyed by their first sixteen bytes and whether they go on:
// tokens that share that start still get each only the rules naming them,
// at any place in the address, up to its very end.
TEST(Request, TokensSharingTheirStart) {
    Engine e = engine_of(
        "/abcdefghijklmnop^\n/abcdefghijklmnopq^\n&abcdefghijklmnopqrstuvwx=\n"
        "=abcdefghijklmnopqrstuvwxyz|\n");
    const std::pair<const char*, bool> cases[] = {
        {"https://x.com/abcdefghijklmnop/a.js", true},
        {"https://x.com/abcdefghijklmnopq/a.js", true},
        {"https://x.com/ABCDEFGHIJKLMNOPQ/a.js", true},
        {"https://x.com/abcdefghijklmno/a.js", false},
        {"https://x.com/abcdefghijklmnopz/a.js", false},
        {"https://x.com/abcdefghijklmnopqr/a.js", false},
        {"https://x.com/a?b=1&abcdefghijklmnopqrstuvwx=1", true},
        {"https://x.com/a?b=1&abcdefghijklmnopqrstuvwy=1", false},
        {"https://x.com/a?b=abcdefghijklmnopqrstuvwxyz", true},
        {"https://x.com/a?B=ABCDEFGHIJKLMNOPQRSTUVWXYZ", true},
        {"https://x.com/a?b=abcdefghijklmnopqrstuvwxy", false},
    };
    for (const auto& [url, blocked] : cases) EXPECT_EQ(blocks(e, url), blocked) << url;
}

// Addresses are cut into tokens 64 bytes at a time, lower-cased in the same
// pass: a token is found whole wherever it starts or ends against those
// edges, and so is one longer than 64, in an address with capitals or not,
// and in one shorter than a block's first piece.
TEST(Request, TokensAcrossBlockEdges) {
    const std::string long_token(100, 'q');
    Engine e = engine_of("/banner/ad\n/" + long_token + "/x\n");
    EXPECT_TRUE(blocks(engine_of("/ad^"), "ws://a.co/AD"));
    EXPECT_FALSE(blocks(engine_of("/ad^"), "ws://a.co/ADS"));
    for (std::size_t pad = 0; pad <= 140; ++pad) {
        for (char fill : {'x', '-', 'X'}) {
            const std::string before = "https://example.com/" + std::string(pad, fill);
            EXPECT_TRUE(blocks(e, before + "/banner/ad.js")) << pad << fill;
            EXPECT_TRUE(blocks(e, before + "/BANNER/Ad.js")) << pad << fill;
            EXPECT_TRUE(blocks(e, before + "/" + long_token + "/x")) << pad << fill;
            EXPECT_TRUE(blocks(e, before + "/" + long_token + "/x" + std::string(pad, fill))) << pad << fill;
            EXPECT_FALSE(blocks(e, before + "/banners/ad.js")) << pad << fill;
        }
    }
}

// A request's buffers pass to the next one made on its thread once it goes:
// requests kept alive together, and one that outlives the thread that made
// it, still hold their own addresses and decisions.
TEST(Request, KeptTogetherOrOutlivingTheirThread) {
    Engine e = engine_of("&adunit=\n||ads.example^");
    const std::string filler = tracking_parameters(20, 3);
    const std::string urls[] = {"https://news.example/a?x=1" + filler + "&adunit=5", "https://news.example/b?y=2",
                                "https://news.example/c?x=1" + filler, "https://ads.example/p.gif"};
    std::vector<Request> kept;
    auto make_all = [&] {
        for (const auto& url : urls) kept.push_back(*Request::make(url, "https://page.example/", RequestType::script));
    };
    make_all();
    kept.erase(kept.begin());  // one goes while the others stay
    make_all();
    std::optional<Request> made_elsewhere;
    std::thread([&] { made_elsewhere = Request::make(urls[0], "https://page.example/", RequestType::script); }).join();
    kept.push_back(std::move(*made_elsewhere));
    made_elsewhere.reset();
    const bool expected[] = {false, false, true, true, false, false, true, true};
    ASSERT_EQ(kept.size(), std::size(expected));
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i].url(), std::string_view(urls[(i + 1) % 4])) << i;
        EXPECT_EQ(e.check(kept[i]).blocked(), expected[i]) << i;
    }
}

// A host of many empty labels has more domain keys than half its length;
// made first on a fresh thread, where the key buffer is smallest, its keys
// must still fit.
TEST(Request, HostsOfManyEmptyLabels) {
    Engine e = engine_of("/x^");
    std::thread([&] {
        for (const char* source : {"", "http://b.........../"}) {
            for (const char* url : {"http://a......../x", "http://........../x"}) {
                auto r = Request::make(url, source, RequestType::script);
                ASSERT_TRUE(r) << url;
                EXPECT_EQ(r->hostname(), vuro::url::Url::parse(url)->hostname()) << url;
                EXPECT_TRUE(e.check(*r).blocked()) << url;
            }
        }
    }).join();
}

// Runs `body` on a thread with the 2 MiB stack of the threads engines are built on.
void on_pool_sized_stack(std::function<void()> body) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 2 * 1024 * 1024);
    pthread_t thread;
    auto run = [](void* arg) -> void* {
        (*static_cast<std::function<void()>*>(arg))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, run, &body), 0);
    pthread_attr_destroy(&attr);
    pthread_join(thread, nullptr);
}

std::string nested(std::size_t depth, std::string_view core) {
    return std::string(depth, '(') + std::string(core) + std::string(depth, ')');
}

// A list's server controls its expressions: one nested twenty thousand
// groups deep builds on a pool thread, and a group too deep to look into
// hides its edges without hiding the literal runs around it.
TEST(Index, DeeplyNestedExpressionsBuildOnAPoolThread) {
    on_pool_sized_stack([] {
        Engine e =
            engine_of("/" + nested(20000, "a") + "/\n||ads.example^\n/\\/track\\/" + nested(20000, "x") + "\\//");
        EXPECT_TRUE(blocks(e, "https://ads.example/p.js"));
        EXPECT_FALSE(blocks(e, "https://x.com/other/"));  // holds no "a"
        std::vector<std::string> tokens;
        detail::regex_tokens("\\/track\\/" + nested(32768, "x") + "\\/", tokens);
        EXPECT_EQ(tokens, std::vector<std::string>{"track"});
        // Groups a few levels deep still bound a run; deeper ones are opaque.
        detail::regex_tokens(nested(4, "\\/") + "banner" + nested(4, "\\.|-"), tokens);
        EXPECT_EQ(tokens, std::vector<std::string>{"banner"});
        detail::regex_tokens(nested(40, "\\/") + "banner\\.", tokens);
        EXPECT_TRUE(tokens.empty());
    });
}

// One engine, many threads: regular expressions are compiled on first use
// by whichever thread gets there, and every thread sees the same answers.
TEST(Engine, AnswersFromManyThreadsAtOnce) {
    Engine e = engine_of("/ad[0-9]+\\.js/\n/track(er)?\\.gif/$image\n||host.com^\n@@/ad7\\.js/");
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 300; ++i) {
                if (!blocks(e, "https://x.com/ad12.js")) ++wrong;
                if (blocks(e, "https://x.com/ad7.js")) ++wrong;
                if (!blocks(e, "https://x.com/tracker.gif", "https://page.example/", "image")) ++wrong;
                if (blocks(e, "https://x.com/tracker.gif", "https://page.example/", "script")) ++wrong;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong, 0);
}

// A page's answer to page-wide exceptions is reused for its next request:
// it must stay with its engine and its page.
TEST(Engine, PageExceptionsFollowTheEngineAndThePage) {
    constexpr const char* kExcepted = "||ads.com^\n@@||news.com^$document";
    constexpr const char* kOther = "||ads.com^\n@@||other.com^$document";
    Engine a = engine_of(kExcepted), b = engine_of(kOther);
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(blocks(a, "https://ads.com/a.js", "https://www.news.com/"));
        EXPECT_TRUE(blocks(b, "https://ads.com/a.js", "https://www.news.com/"));
        EXPECT_TRUE(blocks(a, "https://ads.com/a.js", "https://www.news.com.evil/"));
        EXPECT_FALSE(blocks(b, "https://ads.com/a.js", "https://other.com/"));
    }
    b.deserialize(a.serialize());
    EXPECT_FALSE(blocks(b, "https://ads.com/a.js", "https://www.news.com/"));
    // Engines made and dropped in turn, likely at one address.
    for (int i = 0; i < 4; ++i) {
        Engine e = engine_of(i % 2 ? kExcepted : kOther);
        EXPECT_EQ(blocks(e, "https://ads.com/a.js", "https://www.news.com/"), i % 2 == 0) << i;
    }
}

// With a set that keeps texts, the engine names the rule behind a decision.
TEST(Engine, ExplainsADecision) {
    FilterSet set(true);
    set.add_filter_list("||ads.com^\n@@||ads.com/ok^\n/banner.\n", FilterFormat::standard);
    Engine e = Engine::from_filter_set(set);
    auto explain = [&](std::string_view url) { return e.explain(*Request::make(url, kPage, "image")); };
    EXPECT_EQ(explain("https://ads.com/x"), "||ads.com^");
    EXPECT_EQ(explain("https://ads.com/ok/x"), "@@||ads.com/ok^");
    EXPECT_EQ(explain("https://x.com/banner.gif"), "/banner.");
    EXPECT_EQ(explain("https://clean.com/"), "");
}

}  // namespace
}  // namespace network_matching_test
}  // namespace pellix::adblock
