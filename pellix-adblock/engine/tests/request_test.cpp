// Requests: third-party by registrable domain, and the fast URL path
// agreeing with the URL library.
#include <algorithm>
#include <optional>
#include <random>

#include "byte_ranges.hpp"
#include "keys.hpp"
#include "request_access.hpp"
#include "request_url.hpp"
#include "support.hpp"
#include "token_keys.hpp"
#include "tokens.hpp"
#include "vuro/url/public_suffix.hpp"
#include "vuro/url/url.hpp"

namespace pellix::adblock {
namespace request_test {
namespace {

struct PartyCase {
    const char* url;
    const char* source;
    bool third_party;
};

class ThirdParty : public ::testing::TestWithParam<PartyCase> {};

TEST_P(ThirdParty, ComparesRegistrableDomains) {
    const auto& c = GetParam();
    auto r = Request::make(c.url, c.source, RequestType::script);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->is_third_party(), c.third_party) << c.url << " from " << c.source;
}

INSTANTIATE_TEST_SUITE_P(Cases, ThirdParty,
                         ::testing::Values(PartyCase{"https://a.example.com/", "https://b.example.com/", false},
                                           PartyCase{"https://cdn.site.com/x", "https://site.com/", false},
                                           PartyCase{"https://example.co.uk/", "https://www.example.co.uk/", false},
                                           PartyCase{"https://other.co.uk/", "https://www.example.co.uk/", true},
                                           PartyCase{"https://a.github.io/", "https://b.github.io/", true},
                                           PartyCase{"https://x.a.github.io/", "https://a.github.io/", false},
                                           PartyCase{"https://bucket.s3.amazonaws.com/", "https://amazonaws.com/",
                                                     true},
                                           PartyCase{"https://site.com.evil.net/", "https://site.com/", true},
                                           PartyCase{"https://1.2.3.4/", "https://1.2.3.4:8080/", false},
                                           PartyCase{"https://1.2.3.4/", "https://1.2.3.5/", true},
                                           PartyCase{"https://[::1]/", "https://[::1]:8443/", false},
                                           PartyCase{"https://localhost/", "http://localhost:3000/", false},
                                           PartyCase{"https://example.com/", "", false},
                                           PartyCase{"https://example.com/", "about:blank", true},
                                           PartyCase{"https://Example.COM/", "https://www.example.com/", false}));

// The shortcuts in deciding third-party agree with the definition (the
// registrable domains differ, a host without one standing for itself) on
// every pair of a set of hosts chosen around nested public suffixes.
TEST(ThirdParty, AgreesWithRegistrableDomains) {
    const char* hosts[] = {
        "example.co.uk",
        "www.example.co.uk",
        "a.b.example.co.uk",
        "co.uk",
        "amazonaws.com",
        "s3.amazonaws.com",
        "bucket.s3.amazonaws.com",
        "x.bucket.s3.amazonaws.com",
        "blogspot.com",
        "me.blogspot.com",
        "github.io",
        "a.github.io",
        "x.a.github.io",
        "b.github.io",
        "localhost",
        "a.localhost",
        "1.2.3.4",
        "[::1]",
        "com",
    };
    auto site = [](std::string_view host) -> std::string {
        auto rd = vuro::url::registrable_domain(host);
        return rd ? *rd : std::string(host);
    };
    for (const char* a : hosts) {
        for (const char* b : hosts) {
            auto r =
                Request::make(std::string("https://") + a + "/", std::string("https://") + b + "/", RequestType::image);
            ASSERT_TRUE(r) << a;
            EXPECT_EQ(r->is_third_party(), site(a) != site(b)) << a << " from " << b;
        }
    }
}

// A request from the same source as the one before it on its thread keeps
// that source's text and keys: whatever came before, every request reads
// and decides as one made with nothing before it.
TEST(Request, SameSourceAsTheRequestBefore) {
    Engine e = testing::engine_of(
        "||ads.example.com^$third-party\n/banner.gif$domain=example.*\n$image,domain=example.co.uk\n"
        "/x.js$~third-party\n@@/banner.gif?ok$domain=www.example.com\n");
    const char* sources[] = {"https://www.example.co.uk/page",
                             "HTTPS://WWW.Example.COM/x",
                             "https://www.example.com/x",
                             "https://192.168.0.1/",
                             "",
                             "https://a.b.github.io/",
                             "not an address",
                             "https://a.b.c.d.example.com/",
                             "https://localhost/"};
    const char* urls[] = {"https://cdn.example.co.uk/x.js", "https://ads.example.com/banner.gif?ok",
                          "https://www.example.com/x", "https://b.github.io/banner.gif", "https://192.168.0.1/x.js"};
    struct Seen {
        std::string url, source, host, source_host;
        bool third_party, has_source;
        CheckResult check;
    };
    auto make = [&](std::string_view url, std::string_view source) {
        auto r = Request::make(url, source, RequestType::image);
        EXPECT_TRUE(r) << url;
        if (!r) return Seen{};
        const CheckResult c = e.check(*r);
        return Seen{std::string(r->url()),
                    std::string(r->source_url()),
                    std::string(r->hostname()),
                    std::string(r->source_hostname()),
                    r->is_third_party(),
                    r->has_source(),
                    c};
    };
    auto same = [](const Seen& a, const Seen& b) {
        return a.url == b.url && a.source == b.source && a.host == b.host && a.source_host == b.source_host &&
               a.third_party == b.third_party && a.has_source == b.has_source && a.check.matched == b.check.matched &&
               a.check.important == b.check.important && a.check.exception == b.check.exception;
    };
    for (const char* source : sources) {
        for (const char* url : urls) {
            Request::make("https://other.example.net/", "https://other.example.net/", RequestType::document);
            const Seen alone = make(url, source);
            const std::string what = std::string(url) + " from " + source;
            Request::make("https://cdn.example.net/a.js", source, RequestType::image);
            EXPECT_TRUE(same(make(url, source), alone)) << what << ", after a request from the same source";
            Request::make(source, source, RequestType::document);
            EXPECT_TRUE(same(make(url, source), alone)) << what << ", after the source's own load";
            EXPECT_FALSE(Request::make("no address", source, RequestType::image));
            EXPECT_TRUE(same(make(url, source), alone)) << what << ", after an address that did not parse";
            {
                auto alive = Request::make("https://cdn.example.net/a.js", source, RequestType::image);
                EXPECT_TRUE(same(make(url, source), alone)) << what << ", beside a request still alive";
            }
            EXPECT_TRUE(same(make(url, source), alone)) << what << ", after two requests gone";
        }
    }
}

// A request to its page's own host takes the host's keys from its source's:
// they must be those the host has from any other source, whether the
// source is new, kept from the request before or serialized by the URL
// library, and for an address as host.
TEST(Request, KeysOfThePagesOwnHostAreTheHostsKeys) {
    auto host_keys = [](std::string_view url, std::string_view source) {
        auto r = Request::make(url, source, RequestType::image);
        EXPECT_TRUE(r) << url;
        if (!r) return std::vector<std::uint64_t>{};
        auto keys = RequestAccess::host_keys(*r);
        return std::vector<std::uint64_t>(keys.begin(), keys.end());
    };
    const std::pair<const char*, const char*> cases[] = {
        {"https://www.example.co.uk/a.js", "https://www.example.co.uk/page"},
        {"https://www.example.co.uk/a.js", "HTTPS://WWW.Example.co.uk/page"},
        {"https://a.b.c.d.example.com/x", "https://a.b.c.d.example.com/"},
        {"https://192.168.0.1/x.js", "https://192.168.0.1/"},
    };
    for (const auto& [url, source] : cases) {
        const auto expected = host_keys(url, "https://elsewhere.example.net/");
        EXPECT_FALSE(expected.empty()) << url;
        EXPECT_EQ(host_keys(url, source), expected) << url << " from " << source;
        EXPECT_EQ(host_keys(url, source), expected) << url << " from " << source << ", the source kept";
    }
}

// The fast path's serialization and hostname, or nothing when it declines.
struct Simple {
    std::string href, host;
};

std::optional<Simple> simple_parse(std::string_view input) {
    std::string out = "prefix";
    auto place = detail::append_simple_url(input, out);
    if (!place) {
        EXPECT_EQ(out, "prefix");
        return std::nullopt;
    }
    return Simple{out.substr(place->begin, place->end - place->begin),
                  out.substr(place->host_begin, place->host_end - place->host_begin)};
}

// Whether the fast path took the address; one it took must read as the URL
// library reads it.
bool taken_as_library_reads(const std::string& input) {
    const auto fast = simple_parse(input);
    if (!fast) return false;
    const auto full = vuro::url::Url::parse(input);
    EXPECT_TRUE(full) << input;
    if (!full) return true;
    EXPECT_EQ(fast->href, full->href()) << input;
    EXPECT_EQ(fast->host, full->hostname()) << input;
    return true;
}

// URLs the fast path takes, and ones it must leave to the URL library.
TEST(FastPath, AgreesWithTheUrlLibrary) {
    const char* taken[] = {
        "https://example.com/",
        "http://a.b.c.example.org/x/y?z=1&w=%20#frag",
        "https://example.com",
        "https://example.com?q",
        "wss://socket.example.net/ws",
        "https://ex-ample.io/a.js?v=1.2.3",
        "https://x.com/a%2Fb/c.js",
        "https://x.com/path/",
        "https://x.com/~user/*(x)!$,;=:@",
    };
    for (const char* input : taken) {
        auto fast = simple_parse(input);
        auto full = vuro::url::Url::parse(input);
        ASSERT_TRUE(fast) << input;
        ASSERT_TRUE(full) << input;
        EXPECT_EQ(fast->href, full->href()) << input;
        EXPECT_EQ(fast->host, full->hostname()) << input;
    }
    const char* declined[] = {
        "HTTPS://example.com/",
        "https://Example.com/",
        "https://example.com:443/",
        "https://u:p@example.com/",
        "https://1.2.3.4/",
        "https://example.123/",
        "https://xn--bcher-kva.example/",
        "https://exa_mple.com/",
        "https://example.com/a/../b",
        "https://example.com/./a",
        "https://example.com/%2e%2E/a",
        "https://example.com/a b",
        "https://example.com/a\\b",
        "https://example.com/\"q\"",
        "https://example..com/",
        "https://.example.com/",
        "https://example.com./",
        "ftp://example.com/",
        "https://example.com/a^b",
        " https://example.com/",
        "https://example.com/\t",
    };
    for (const char* input : declined) EXPECT_FALSE(simple_parse(input)) << input;
}

// The rest after the host is read sixteen bytes at a time, the last piece
// overlapping the one before: a dot segment or an encoded dot in the path
// must send the address to the URL library wherever it falls around those
// pieces, and the same bytes after a "?" or "#" must not.
TEST(FastPath, FindsDotSegmentsAcrossPieces) {
    std::mt19937 rng(11);
    constexpr std::string_view kPieces[] = {"a",   "a",   "a",  "abc", "abcdefg", "/", ".",
                                            "%2e", "%2E", "%2", "?",   "#",       "A"};
    int taken = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string input = "https://example.com/";
        for (std::size_t n = rng() % 24; n > 0; --n) input += kPieces[rng() % std::size(kPieces)];
        taken += taken_as_library_reads(input) ? 1 : 0;
        if (HasFailure()) return;
    }
    EXPECT_GT(taken, 2000);
}

// A host's domain keys come from a mask of its dots: each must be the chain
// of its labels' hashes, whatever the dots' places around the mask's 16-byte
// blocks, with none, some or sixteen bytes past the host (dots here) that may
// be read, and for hosts too long for one mask; a request's own keying,
// which reads whole words past each label, gives them most specific first.
TEST(DomainKeys, ChainTheLabelsOfEveryParent) {
    auto reference = [](std::string_view host) {
        std::vector<std::string_view> labels;
        for (std::size_t begin = 0;;) {
            std::size_t dot = host.find('.', begin);
            labels.push_back(host.substr(begin, dot == std::string_view::npos ? dot : dot - begin));
            if (dot == std::string_view::npos) break;
            begin = dot + 1;
        }
        std::vector<std::uint64_t> keys;
        std::uint64_t state = detail::kDomainSeed;
        for (auto it = labels.rbegin(); it != labels.rend(); ++it) {
            state = detail::domain_step(state, *it);
            keys.push_back(detail::key_finish(state));
        }
        return keys;
    };
    std::mt19937 rng(7);
    for (int i = 0; i < 20000; ++i) {
        std::string host;
        const std::size_t n = rng() % 90;
        for (std::size_t k = 0; k < n; ++k) host += rng() % 4 == 0 ? '.' : "abc"[rng() % 3];
        const std::string padded = host + std::string(16, '.');
        for (std::size_t after : {0, 3, 9, 15, 16}) {
            std::vector<std::uint64_t> keys;
            detail::for_each_domain_suffix(
                std::string_view(padded).substr(0, n), [&](std::uint64_t k) { keys.push_back(k); }, detail::kDomainSeed,
                after);
            ASSERT_EQ(keys, reference(host)) << host << " " << after;
        }
        std::vector<std::uint64_t> keys(n + 1);
        keys.resize(
            detail::padded_domain_keys(std::string_view(padded).substr(0, n), detail::kDomainSeed, keys.data()));
        std::reverse(keys.begin(), keys.end());
        ASSERT_EQ(keys, reference(host)) << host;
    }
}

// Random addresses over the bytes that matter: whatever the fast path
// takes, the URL library serializes the same way. The second alphabet makes
// long hosts of many labels, some in punycode.
TEST(FastPath, AgreesOnRandomAddresses) {
    std::mt19937 rng(42);
    struct Alphabet {
        std::string bytes;
        std::size_t max_length;
        int min_taken;
    };
    const Alphabet alphabets[] = {
        {"abcxyz019.-_/?#%2eE:@\\ ^|\"'<>`{}~!$&()*+,;=[]", 24, 2000},
        {"abxn0--...Q_/", 48, 2000},
    };
    const char* prefixes[] = {"https://", "http://", "ws://", "wss://", "https://a.", "http://x.y/"};
    for (const Alphabet& a : alphabets) {
        int taken = 0;
        for (int i = 0; i < 100000; ++i) {
            std::string input = prefixes[rng() % std::size(prefixes)];
            std::size_t n = rng() % a.max_length;
            for (std::size_t k = 0; k < n; ++k) input += a.bytes[rng() % a.bytes.size()];
            taken += taken_as_library_reads(input) ? 1 : 0;
            if (HasFailure()) return;
        }
        EXPECT_GT(taken, a.min_taken) << a.bytes;
    }
}

// A text's tokens whatever its length, one of a whole number of 64-byte
// blocks included, with a token among its last bytes.
TEST(TokenKeys, PatternTokensOfAnyLength) {
    for (std::size_t length : {63, 64, 65, 127, 128, 129}) {
        const std::string run(length - 6, 'x'), pattern = "/ads/" + run + "/";
        std::vector<std::string> tokens;
        detail::pattern_tokens(pattern, 0, tokens);
        EXPECT_EQ(tokens, (std::vector<std::string>{"ads", run})) << length;
    }
}

// Runs `check` with the narrow scans and, where the processor has them, the
// wide ones, then puts back the processor's own choice.
template <class Check>
void for_each_scan(Check&& check) {
    const bool wide = detail::wide_scans();
    for (bool scan : {false, true})
        if (!scan || wide) {
            detail::g_wide_scans.store(scan);
            check(scan);
        }
    detail::g_wide_scans.store(wide);
}

// A request's token and pair keys are those of its address's tokens taken
// one by one, wherever the tokens start and end against the scan's blocks
// of 64 bytes: across an edge, filling a block or more, one byte long on
// either side of an edge, with capitals; by both scans where there are two.
TEST(TokenKeys, AreThoseOfTheAddressTokensOneByOne) {
    std::vector<std::string> inputs;
    for (std::size_t at = 40; at <= 140; ++at) {
        inputs.push_back("https://a.example/" + std::string(at, 'x') + "/Yz/q");
        inputs.push_back("https://a.example/" + std::string(at, '-') + "k/l-" + std::string(at, 'M') + "-n");
    }
    std::string dense = "https://a.example/";
    for (int i = 0; i < 200; ++i) dense += i % 3 == 0 ? "B/" : "c-";
    inputs.push_back(dense);
    for_each_scan([&](bool scan) {
        for (const std::string& input : inputs) {
            auto r = Request::make(input, "https://a.example/", RequestType::image);
            ASSERT_TRUE(r) << input;
            std::string lower(r->url());
            for (char& c : lower) c = detail::ascii_lower(c);
            std::vector<std::string_view> tokens;
            detail::for_each_url_token(lower, [&](std::string_view t) { tokens.push_back(t); });
            std::vector<std::uint64_t> keys, pairs;
            for (std::size_t i = 0; i < tokens.size(); ++i) {
                keys.push_back(detail::token_key(tokens[i]));
                if (i > 0)
                    pairs.push_back(
                        detail::token_pair_key(keys[i - 1], detail::follower_word(detail::token_start(tokens[i]))));
            }
            auto as_vector = [](auto span) { return std::vector<std::uint64_t>(span.begin(), span.end()); };
            EXPECT_EQ(as_vector(RequestAccess::tokens(*r)), keys) << input << (scan ? " (wide)" : "");
            EXPECT_EQ(as_vector(RequestAccess::token_pairs(*r)), pairs) << input << (scan ? " (wide)" : "");
        }
    });
}

// A request's text as append_request_text lays it out, and its tokens as
// the edges it found give them, or nothing when the URL does not parse.
struct Text {
    std::string url, host, lower;
    bool lowered = false;  // a lower-cased copy follows the URL
    std::vector<std::string> tokens;
    bool operator==(const Text&) const = default;
};

std::optional<Text> request_text(const std::string& input) {
    std::string out = "source";
    std::vector<std::uint32_t> edges;
    const auto made = detail::append_request_text(input, out, edges);
    if (!made) {
        EXPECT_EQ(out, "source") << input;
        return std::nullopt;
    }
    const detail::UrlPlace& place = made->place;
    Text text;
    text.url = out.substr(place.begin, place.end - place.begin);
    text.host = out.substr(place.host_begin, place.host_end - place.host_begin);
    text.lowered = made->lower_begin != 0;
    text.lower = text.lowered ? out.substr(made->lower_begin, text.url.size()) : text.url;
    EXPECT_GE(out.size(),
              (text.lowered ? made->lower_begin : place.end) + text.url.size() * text.lowered + detail::kTokenKeyBytes)
        << input;
    for (std::size_t i = 0; i < made->token_count; ++i)
        text.tokens.push_back(text.lower.substr(edges[2 * i], edges[2 * i + 1] - edges[2 * i]));
    return text;
}

// The same from the URL library's serialization and the plain token scan.
std::optional<Text> library_text(const std::string& input) {
    std::string out;
    const auto place = detail::append_request_url(input, out);
    if (!place) return std::nullopt;
    Text text;
    text.url = out.substr(place->begin, place->end - place->begin);
    text.host = out.substr(place->host_begin, place->host_end - place->host_begin);
    text.lowered = place->has_capitals;
    text.lower = text.url;
    for (char& c : text.lower) c = detail::ascii_lower(c);
    detail::for_each_url_token(text.lower, [&](std::string_view t) { text.tokens.emplace_back(t); });
    return text;
}

// A request's text is made in one pass over the address where the fast
// path takes it, copying it, checking it and finding its tokens together:
// that must give what parsing it and then scanning its serialization gives,
// for every byte value at every place around the scans' pieces and blocks
// (the bytes the URL parser escapes among them), by both scans where there
// are two.
TEST(RequestText, OnePassAgreesWithTheUrlLibrary) {
    std::vector<std::string> inputs;
    for (int byte = 0; byte < 256; ++byte)
        for (std::size_t at : {0, 5, 15, 16, 31, 32, 40, 63, 64, 70})
            for (std::string_view query : {"", "?Q=1"}) {
                std::string path = "/" + std::string(at, 'p') + "Ab-" + std::string(30, 'z');
                path.insert(1 + at, 1, static_cast<char>(byte));
                inputs.push_back("https://a.example" + path + std::string(query));
                inputs.push_back("http://x.y" + std::string(query) + path);
            }
    std::mt19937 rng(5);
    constexpr std::string_view kPieces[] = {"a", "Bc", "0", "-", "/",    ".",       "%2e",
                                            "?", "#",  "~", "^", "xn--", "\xc3\xa9"};
    for (int i = 0; i < 20000; ++i) {
        std::string input = i % 2 ? "https://www.example.com/" : "https://a.b";
        for (std::size_t n = rng() % 80; n > 0; --n) input += kPieces[rng() % std::size(kPieces)];
        inputs.push_back(input);
    }
    for_each_scan([&](bool scan) {
        for (const std::string& input : inputs) {
            const auto text = request_text(input);
            ASSERT_EQ(text.has_value(), library_text(input).has_value()) << input;
            if (text) {
                ASSERT_TRUE(*text == *library_text(input)) << input << (scan ? " (wide)" : "");
            }
        }
    });
}

#if defined(__SSE2__)
// What a request makes of an address, field by field, for comparing the
// scans' two widths.
struct Made {
    bool simple = false;
    std::string simple_text;
    std::optional<std::string> url, host, lower;
    std::vector<std::uint64_t> host_keys, tokens, pairs;
    bool operator==(const Made&) const = default;
};

Made make_with(const std::string& input, bool wide) {
    detail::g_wide_scans.store(wide);
    Made made;
    std::string out;
    if (auto place = detail::append_simple_url(input, out)) {
        made.simple = true;
        made.simple_text = out + ' ' + std::to_string(place->host_begin) + ' ' + std::to_string(place->host_end) + ' ' +
                           std::to_string(place->has_capitals);
    }
    if (auto r = Request::make(input, "https://source.example/", RequestType::image)) {
        made.url = std::string(r->url());
        made.host = std::string(r->hostname());
        made.lower = std::string(RequestAccess::lower(*r));
        auto copy = [](auto span) { return std::vector<std::uint64_t>(span.begin(), span.end()); };
        made.host_keys = copy(RequestAccess::host_keys(*r));
        made.tokens = copy(RequestAccess::tokens(*r));
        made.pairs = copy(RequestAccess::token_pairs(*r));
    }
    return made;
}

// The address and token scans take 32 bytes at a time where the processor
// allows, else 16: both must read every address alike, whichever byte that
// decides it falls on either side of a piece's edge, in the host or after
// it, and with the address's last piece whole or short.
TEST(FastPath, WideAndNarrowScansAgree) {
    if (!detail::processor_has_avx2()) GTEST_SKIP() << "no AVX2 here: only the narrow scans run";
    const std::string_view host_marks[] = {"", ".", "..", "xn--", ".xn--q", ".x", "-", "_", "A", ".9", "\x80"};
    const std::string_view rest_marks[] = {"",  "/.", "/..", "%2e", "%2E", "%2", "?",    "#",   "?/.",
                                           "<", "^",  " ",   "~",   "Q",   "/",  "\x80", "\x7f"};
    std::vector<std::string> inputs;
    for (std::size_t at = 0; at <= 70; ++at) {
        const std::string run(at, 'h'), path(at, 'p');
        for (std::string_view mark : host_marks)
            for (std::string_view tail : {"", ".com/", ".com/Path/Of/Some/Length/To/Cross/A/Piece"})
                inputs.push_back("https://" + run + std::string(mark) + "x" + std::string(tail));
        for (std::string_view mark : rest_marks)
            for (std::string_view tail : {"", "z", "/Zz.Js?a=B&c=%2e/./d#E"})
                inputs.push_back("http://a.example/" + path + std::string(mark) + std::string(tail));
    }
    const bool wide = detail::wide_scans();
    int simple = 0;
    for (const std::string& input : inputs) {
        const Made narrow_made = make_with(input, false), wide_made = make_with(input, true);
        simple += narrow_made.simple;
        EXPECT_TRUE(narrow_made == wide_made) << input;
    }
    detail::g_wide_scans.store(wide);
    EXPECT_GT(simple, 1000);
}
#endif

}  // namespace
}  // namespace request_test
}  // namespace pellix::adblock
