#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "pellix/model/address_forms.hpp"
#include "pellix/model/completion.hpp"
#include "plain_address.hpp"
#include "vuro/url/url.hpp"

namespace pellix {

void PrintTo(const AddressSuggestion& s, std::ostream* out) {
    if (const auto* p = std::get_if<AddressSuggestion::Page>(&s.row)) {
        *out << "Page(" << p->url << ", " << p->title << ", " << static_cast<int>(p->kind) << ")";
    } else if (const auto* g = std::get_if<AddressSuggestion::GoTo>(&s.row)) {
        *out << "GoTo(" << g->url << ")";
    } else {
        const auto& q = std::get<AddressSuggestion::Search>(s.row);
        *out << "Search(" << q.query << ", " << q.suggested << ")";
    }
}

void PrintTo(const InlineCompletion& c, std::ostream* out) {
    *out << "Inline(" << c.text << ", " << c.url << ", " << c.typed_chars << ")";
}

}  // namespace pellix

namespace completion_test {
namespace {

using pellix::AddressSuggestion;
using pellix::InlineCompletion;
using pellix::LibraryMatch;
using pellix::PageSuggestionKind;
using Rows = std::vector<LibraryMatch>;
using List = std::vector<AddressSuggestion>;
using Texts = std::vector<std::string>;

constexpr std::int64_t kNow = 1'700'000'000'000;
constexpr std::int64_t kHour = 3'600'000;
constexpr std::int64_t kDay = 24 * kHour;

LibraryMatch row(std::string url, std::string title = "", std::uint32_t visits = 1, std::int64_t age = kHour,
                 bool bookmarked = false, std::uint32_t typed = 0) {
    return {std::move(url), std::move(title), kNow - age, visits, typed, bookmarked};
}

AddressSuggestion page(std::string url, std::string title, PageSuggestionKind kind) {
    return {AddressSuggestion::Page{std::move(url), std::move(title), kind}};
}
AddressSuggestion go_to(std::string url) { return {AddressSuggestion::GoTo{std::move(url)}}; }
AddressSuggestion search(std::string query, bool suggested = false) {
    return {AddressSuggestion::Search{std::move(query), suggested}};
}

List complete(std::string_view text, const Rows& rows, const Texts& engine = {}, const Texts& tabs = {},
              const std::optional<InlineCompletion>& completion = std::nullopt) {
    return pellix::addr_complete_from_library(text, completion, rows, tabs, engine, kNow, 4, 5);
}

std::optional<InlineCompletion> inline_for(std::string_view text, const Rows& rows) {
    return pellix::addr_inline_completion(text, rows, kNow);
}

TEST(Completion, RowScores) {
    const auto score = [](const LibraryMatch& r) { return pellix::addr_library_row_score(r, kNow); };
    EXPECT_DOUBLE_EQ(score({"u", "", 0, 0, 0, true}), 28.0);
    EXPECT_DOUBLE_EQ(score(row("u", "", 1, 345'600'000)), 70.0);
    EXPECT_DOUBLE_EQ(score(row("u", "", 3, kHour, true, 1)), 700.0);
    struct Weight {
        std::int64_t age;
        double weight;
    };
    const Weight weights[] = {
        {-kDay, 100},        {345'599'999, 100},  {1'209'599'999, 70}, {1'209'600'000, 50},
        {2'678'400'000, 30}, {7'775'999'999, 30}, {7'776'000'000, 10},
    };
    for (const Weight& w : weights) EXPECT_DOUBLE_EQ(score(row("u", "", 0, w.age)), w.weight) << w.age;
    // A clock before the epoch (now 0) leaves visited rows with a negative age.
    EXPECT_DOUBLE_EQ(pellix::addr_library_row_score({"u", "", kNow, 2, 0, false}, 0), 200.0);
    EXPECT_DOUBLE_EQ(pellix::addr_library_row_score({"u", "", INT64_MIN + 1, 1, 0, false}, INT64_MAX), 10.0);
    EXPECT_DOUBLE_EQ(score({"u", "", 0, UINT32_MAX, UINT32_MAX, false}), 20.0 * (3.0 * UINT32_MAX));
}

TEST(Completion, BlankTextAndLoneQuestionMark) {
    const Rows rows = {row("https://a.com/", "question?")};
    EXPECT_EQ(complete("  \t", rows, {"x"}), List{});
    EXPECT_EQ(inline_for("", rows), std::nullopt);
    EXPECT_EQ(inline_for(" ", rows), std::nullopt);
    EXPECT_EQ(complete("?", rows, {"?", "q1"}), (List{search("?"), search("q1", true)}));
    EXPECT_EQ(inline_for("?", rows), std::nullopt);
    EXPECT_EQ(complete("?? question", rows),
              (List{search("? question"), page("https://a.com/", "question?", PageSuggestionKind::History)}));
    EXPECT_EQ(inline_for("?a", rows), std::nullopt);
}

TEST(Completion, ListOrderAndEngineSuggestions) {
    const Rows rows = {row("https://news.example.com/", "News"), row("https://example.com/blog", "Blog", 3)};
    const Texts engine = {"Example", "example one", "EXAMPLE", "two", "three", "four", "five", "six"};
    EXPECT_EQ(complete("example", rows, engine),
              (List{search("example"), search("example one", true), search("two", true), search("three", true),
                    search("four", true), page("https://example.com/blog", "Blog", PageSuggestionKind::History),
                    page("https://news.example.com/", "News", PageSuggestionKind::History)}));
    // A repeated engine text is listed twice; the typed address leads as GoTo.
    EXPECT_EQ(complete(" example.com ", {}, {"dup", "dup"}),
              (List{go_to("https://example.com/"), search("example.com"), search("dup", true), search("dup", true)}));
}

TEST(Completion, LibraryRowsAreMatchedRankedAndDeduplicated) {
    const Rows rows = {
        row("https://www.example.com/a#one", "Alpha", 1), row("https://www.example.com/a#two", "Alpha again", 4),
        row("https://example.com/", "Home", 9),           row("https://example.com/b", "Beta", 1, kHour, true),
        row("https://example.com/c", "Gamma", 1),         row("https://other.org/", "Example reading", 2),
        row("https://unrelated.org/", "Nothing", 50),
    };
    const Texts tabs = {"https://example.com/c#section", "https://example.com/b"};
    // "example.com" classifies as an address: its key is already seen, so the home row is not listed again.
    EXPECT_EQ(complete("Example.com", rows, {}, tabs),
              (List{go_to("https://example.com/"), search("Example.com"),
                    page("https://www.example.com/a#two", "Alpha again", PageSuggestionKind::History),
                    page("https://example.com/b", "Beta", PageSuggestionKind::OpenTab),
                    page("https://example.com/c", "Gamma", PageSuggestionKind::OpenTab)}));
    // Every term must match the title or the address; each term may match either.
    EXPECT_EQ(
        complete("reading example", rows),
        (List{search("reading example"), page("https://other.org/", "Example reading", PageSuggestionKind::History)}));
    EXPECT_EQ(complete("beta http://www.example.com/b", rows),
              (List{search("beta http://www.example.com/b"),
                    page("https://example.com/b", "Beta", PageSuggestionKind::Bookmark)}));
}

TEST(Completion, PrefixBonusAndTieOrder) {
    const Rows rows = {
        row("https://zeta.org/news", "", 8),              // 800, no bonus
        row("https://news.org/", "", 3, kHour, true, 1),  // 700, x1.5 = 1050
        row("https://b.org/news", "", 7),                 // 700
        row("https://a.org/news", "", 7),                 // 700, earlier address
    };
    EXPECT_EQ(complete("news", rows), (List{search("news"), page("https://news.org/", "", PageSuggestionKind::Bookmark),
                                            page("https://zeta.org/news", "", PageSuggestionKind::History),
                                            page("https://a.org/news", "", PageSuggestionKind::History),
                                            page("https://b.org/news", "", PageSuggestionKind::History)}));
    // Only `max_library` rows are listed.
    Rows many;
    for (int i = 0; i < 9; ++i) many.push_back(row("https://n" + std::to_string(i) + ".org/", "", 1));
    EXPECT_EQ(complete("org", many).size(), 1u + 5u);
}

TEST(Completion, CompletionLeadsAndTakesItsTitle) {
    const Rows rows = {row("https://www.example.com/a", "A page"), row("https://www.example.com/#x", "Home")};
    const InlineCompletion completion{"example.com", "https://www.example.com/", 3};
    EXPECT_EQ(complete("exa", rows, {}, {}, completion),
              (List{page("https://www.example.com/", "Home", PageSuggestionKind::Completion), search("exa"),
                    page("https://www.example.com/a", "A page", PageSuggestionKind::History)}));
    // The title comes from the first row with the same page key, however its address is written.
    const Rows spelled = {row("https://example.com/", "Other origin"), row("HTTPS://WWW.EXAMPLE.COM", "Capitals"),
                          row("https://www.example.com/", "Later")};
    EXPECT_EQ(complete("exa", spelled, {}, {}, completion).front(),
              page("https://www.example.com/", "Capitals", PageSuggestionKind::Completion));
    EXPECT_EQ(complete("exa", {row("https://www.example.com/x", "X")}, {}, {}, completion).front(),
              page("https://www.example.com/", "", PageSuggestionKind::Completion));
}

TEST(InlineCompletion, HostMode) {
    const Rows history = {row("https://www.example.com/a")};
    EXPECT_EQ(inline_for("exa", history), (InlineCompletion{"example.com", "https://www.example.com/", 3}));
    EXPECT_EQ(inline_for("EXA", history), (InlineCompletion{"EXAmple.com", "https://www.example.com/", 3}));
    EXPECT_EQ(inline_for("www.exa", history), (InlineCompletion{"www.example.com", "https://www.example.com/", 7}));
    EXPECT_EQ(inline_for("https://exa", history),
              (InlineCompletion{"https://example.com", "https://www.example.com/", 11}));
    EXPECT_EQ(inline_for("HTTPS://Exa", history),
              (InlineCompletion{"HTTPS://Example.com", "https://www.example.com/", 11}));
    EXPECT_EQ(inline_for("http://exa", history), std::nullopt);
    EXPECT_EQ(inline_for("https://", history), std::nullopt);
    EXPECT_EQ(inline_for("http://", history), std::nullopt);
    EXPECT_EQ(inline_for("exa mple", history), std::nullopt);
    EXPECT_EQ(inline_for("exa\u00a0", history), std::nullopt);

    // One site over http and https completes to https.
    const Rows mixed = {row("http://example.com/"), row("https://example.com/x")};
    EXPECT_EQ(inline_for("ex", mixed), (InlineCompletion{"example.com", "https://example.com/", 2}));
    EXPECT_EQ(inline_for("http://ex", mixed), std::nullopt);

    // Ports: an explicit port is part of the site; a default port is none.
    const Rows ported = {row("http://example.com:8080/a"), row("https://example.org:443/")};
    EXPECT_EQ(inline_for("example.c", ported), (InlineCompletion{"example.com:8080", "http://example.com:8080/", 9}));
    EXPECT_EQ(inline_for("example.o", ported), (InlineCompletion{"example.org", "https://example.org/", 9}));

    // "http" is no typed scheme, just text.
    EXPECT_EQ(inline_for("http", {row("https://httpbin.org/get")}),
              (InlineCompletion{"httpbin.org", "https://httpbin.org/", 4}));
    EXPECT_EQ(inline_for("https:/", {row("https://httpbin.org/get")}), std::nullopt);
}

TEST(InlineCompletion, HostModeRanksSitesAndStopsAtAnExactSite) {
    const Rows rows = {
        row("https://example.com/", "", 5),
        row("https://example.com/x", "", 5),
        row("https://example.community/", "", 2),
        row("https://exact.org/", "", 20),
        row("mailto:example@x.org"),
        row("not a url"),
    };
    // The best site that the text prefixes decides: exact.org outscores example.com.
    EXPECT_EQ(inline_for("exa", rows), (InlineCompletion{"exact.org", "https://exact.org/", 3}));
    EXPECT_EQ(inline_for("exam", rows), (InlineCompletion{"example.com", "https://example.com/", 4}));
    // The text is the top site already: no completion, even though a weaker site extends it.
    EXPECT_EQ(inline_for("example.com", rows), std::nullopt);
    EXPECT_EQ(inline_for("example.comm", rows),
              (InlineCompletion{"example.community", "https://example.community/", 12}));
    // Equal scores: the lower host wins.
    EXPECT_EQ(inline_for("b", {row("https://bb.org/"), row("https://ba.org/")}),
              (InlineCompletion{"ba.org", "https://ba.org/", 1}));
    // Case-insensitive hosts and non-ASCII typing.
    EXPECT_EQ(inline_for("BÜ", {row("https://xn--bcher-kva.de/")}), std::nullopt);
    EXPECT_EQ(inline_for("XN--B", {row("https://xn--bcher-kva.de/")}),
              (InlineCompletion{"XN--Bcher-kva.de", "https://xn--bcher-kva.de/", 5}));
}

TEST(InlineCompletion, PathMode) {
    const Rows rows = {row("https://www.example.com/news", "", 2), row("https://example.com/new", "", 1),
                       row("http://example.com/nest", "", 9)};
    EXPECT_EQ(inline_for("example.com/ne", rows),
              (InlineCompletion{"example.com/nest", "http://example.com/nest", 14}));
    EXPECT_EQ(inline_for("https://example.com/ne", rows),
              (InlineCompletion{"https://example.com/news", "https://www.example.com/news", 22}));
    EXPECT_EQ(inline_for("www.example.com/NEW", rows),
              (InlineCompletion{"www.example.com/NEWs", "https://www.example.com/news", 19}));
    // The best matching row is the address typed: no completion, no later row tried.
    EXPECT_EQ(inline_for("example.com/nest", rows), std::nullopt);
    EXPECT_EQ(inline_for("example.org/", rows), std::nullopt);
    // An address without "://" is matched whole.
    EXPECT_EQ(inline_for("about:blank/", {row("about:blank/x")}),
              (InlineCompletion{"about:blank/x", "about:blank/x", 12}));
    // Characters are compared by their full lowercase mapping, one by one.
    EXPECT_EQ(inline_for("d.org/Straße", {row("https://d.org/strasse")}), std::nullopt);
    EXPECT_EQ(inline_for("d.org/ÉC", {row("https://d.org/école")}),
              (InlineCompletion{"d.org/ÉCole", "https://d.org/école", 8}));
}

TEST(InlineCompletion, StripPrefixIgnoreCase) {
    EXPECT_EQ(pellix::addr_strip_prefix_ignore_case("", "Abc"), "Abc");
    EXPECT_EQ(pellix::addr_strip_prefix_ignore_case("aB", "AbCd"), "Cd");
    EXPECT_EQ(pellix::addr_strip_prefix_ignore_case("abc", "ab"), std::nullopt);
    EXPECT_EQ(pellix::addr_strip_prefix_ignore_case("\u212a", "kelvin"), "elvin");  // KELVIN SIGN lowercases to k
    EXPECT_EQ(pellix::addr_strip_prefix_ignore_case("\u0130", "i\u0307x"), std::nullopt);
    EXPECT_EQ(pellix::addr_strip_prefix_ignore_case("\u0130", "\u0130x"), "x");
}

// The ranking reads plain addresses without the parser; whenever it does, the
// result must be the parser's.
TEST(PlainAddress, AgreesWithTheParser) {
    const char* urls[] = {
        "https://example.com/",
        "http://example.com",
        "https://www.example.com/a/b?c=d&e#f",
        "http://example.com:8080/x",
        "https://example.com:443/",
        "http://example.com:80",
        "https://example.com:0443/",
        "http://example.com:65536/",
        "https://Example.com/",
        "https://example.com/./a",
        "https://example.com/a/../b",
        "https://example.com/%2e/a",
        "https://example.com/a b",
        "https://example.com/a'b?c'd",
        "https://example.com/%zz?x=%41",
        "https://1.2.3.4/",
        "https://example.0x1f/",
        "https://a.b.123/",
        "https://xn--bcher-kva.de/",
        "https://xn--a.com/",
        "https://a..b/",
        "https://a.b./",
        "https://user:pw@example.com/",
        "https://example.com\\a",
        "https://example.com?q",
        "https://example.com#f",
        "https:example.com/",
        "https://example.com/a\tb",
        "https://example.com/a|b",
        "https://exa_mple.com/",
        "https://-a-.com/x",
        "http://localhost:3000/",
        "https://example.com:/",
        "https://example.com/~x/(y)*,;=:@!$&+",
    };
    for (const char* text : urls) {
        const auto parsed = vuro::url::Url::parse(text);
        if (const auto host = pellix::detail::plain_web_host(text)) {
            ASSERT_TRUE(parsed.has_value()) << text;
            EXPECT_EQ(host->scheme, parsed->scheme()) << text;
            EXPECT_EQ(host->host, parsed->hostname()) << text;
            EXPECT_EQ(host->port, parsed->port_number()) << text;
        }
        if (const auto key = pellix::detail::plain_page_key(text)) {
            EXPECT_EQ(std::optional<std::string>(std::string(*key)), pellix::addr_page_key_url(text)) << text;
        }
    }
    // The common forms do take the fast path.
    for (const char* text : {"https://example.com/", "https://www.example.com/a/b?c=d&e#f", "http://a-b.org/x_y"}) {
        EXPECT_TRUE(pellix::detail::plain_page_key(text).has_value()) << text;
    }
    EXPECT_TRUE(pellix::detail::plain_web_host("http://example.com:8080").has_value());
}

}  // namespace
}  // namespace completion_test
