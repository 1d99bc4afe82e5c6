// The checks run on a downloaded list before it replaces the stored copy.
#include <gtest/gtest.h>

#include <vuro/base/file.hpp>
#include <vuro/base/text.hpp>

#include "pellix/adblock/lib/list_text.hpp"

namespace pellix {
namespace list_text_test {
namespace {

struct RuleCase {
    std::string_view line;
    RuleCounts counts;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.line; }

class FilterRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(FilterRule, CountsOneLine) {
    // A header in square brackets and comments count as nothing.
    const std::string text = "[Adblock Plus 2.0]\n! comment\n#\n# remark\n\n" + std::string(GetParam().line) + "\n";
    auto counts = adblock_validate_list(text, false);
    ASSERT_TRUE(counts) << counts.error();
    EXPECT_EQ(*counts, GetParam().counts);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, FilterRule,
    ::testing::Values(
        RuleCase{"||ads.example^", {1, 0, 0}}, RuleCase{"example.com##.ad", {0, 1, 0}},
        RuleCase{"example.com#@#.ad", {0, 1, 0}}, RuleCase{"example.com#?#.ad:has(b)", {0, 1, 0}},
        RuleCase{"example.com#@?#.ad", {0, 1, 0}}, RuleCase{"example.com#@$#.ad { color: red }", {0, 1, 0}},
        RuleCase{"example.com##+js(noeval)", {0, 1, 1}}, RuleCase{"example.com#@#+js(noeval)", {0, 1, 1}},
        RuleCase{"example.com#$#.ad { color: red }", {0, 1, 1}}, RuleCase{"example.com#%#window.x = 1", {0, 1, 1}},
        RuleCase{"example.com##^script", {0, 1, 1}}, RuleCase{"example.com#@%#window.x = 1", {1, 0, 0}},
        RuleCase{"example.com$$script[data-ad]", {1, 0, 1}},
        RuleCase{"||ads.example^$script,~redirect=noop.js", {1, 0, 1}},
        RuleCase{"||ads.example^$removeparam", {1, 0, 1}}, RuleCase{"||ads.example^$redirect", {1, 0, 0}},
        RuleCase{"||ads.example^$image,redirect-rule=1x1.gif,replace=/a/b/", {1, 0, 1}},
        RuleCase{"||ads.example^$~~urltransform=/a/b/", {1, 0, 1}}, RuleCase{"||ads.example^$hls=/x/", {1, 0, 1}},
        RuleCase{"/ad$redirect=x/$image", {1, 0, 0}},  // only the options after the last "$"
        RuleCase{"example.com##.ad$redirect=noop.js", {0, 1, 0}}, RuleCase{"#ad-banner", {1, 0, 0}},
        RuleCase{"  ||padded.example^  \r", {1, 0, 0}}));

TEST(ListText, RefusesWhatIsNoFilterList) {
    struct Case {
        std::string_view text;
        std::string_view error;
    };
    const Case cases[] = {
        {"", kListHasNoRules},
        {"[Adblock Plus 2.0]\n! Title: x\n\n# remark\n#\n", kListHasNoRules},
        {"<html><body>||a.example^</body></html>", kListIsHtml},
        {"\xEF\xBB\xBF\xEF\xBB\xBF \n\t<!doctype html>\n||a.example^", kListIsHtml},
        {std::string_view("||a.example^\n\0\x1f\x8b", 16), kListIsBinary},
        // Not UTF-8 though free of NUL: a stray byte, a truncated sequence, an encoded surrogate.
        {"||a.example^\n||b.ex\xFF"
         "ample^\n",
         kListIsBinary},
        {"||a.example^\n! caf\xC3", kListIsBinary},
        {"||a.example^\n||\xED\xA0\x80.example^", kListIsBinary},
    };
    for (const Case& c : cases) {
        auto counts = adblock_validate_list(c.text, false);
        ASSERT_FALSE(counts) << c.text;
        EXPECT_EQ(counts.error(), c.error);
    }
    EXPECT_EQ(adblock_validate_list("<html>", true).error(), kListIsHtml);
}

TEST(ListText, ByteOrderMarkStaysPartOfTheFirstLine) {
    const std::string_view text = "\xEF\xBB\xBF[Adblock Plus 2.0]\n! Expires: 1 day\n||a.example^";
    EXPECT_EQ(adblock_validate_list(text, false), (RuleCounts{2, 0, 0}));
    EXPECT_EQ(adblock_parse_expires(text), std::nullopt);
}

TEST(ListText, HostsLines) {
    struct Case {
        std::string_view text;
        std::uint32_t network;
    };
    const Case cases[] = {
        {"0.0.0.0 ads.example", 1},
        {"ads.example", 1},
        {"0.0.0.0 a.example b.example\n0.0.0.0 c.example", 1},
        {"# 0.0.0.0 commented.example\n127.0.0.1 ads.example # remark", 1},
        {"ads.example##.banner\n::1 x.example$script", 2},
    };
    for (const Case& c : cases) {
        auto counts = adblock_validate_list(c.text, true);
        ASSERT_TRUE(counts) << c.text;
        EXPECT_EQ(*counts, (RuleCounts{c.network, 0, 0})) << c.text;
    }
}

TEST(ListText, HostsTestOfUndeclaredLists) {
    const auto lines = [](int valid, std::string_view then) {
        std::string text = "! header\n# comment\n\n";
        for (int i = 0; i < valid; ++i) text += "0.0.0.0 host" + std::to_string(i) + ".example\n";
        return text + std::string(then);
    };
    struct Case {
        std::string text;
        bool hosts;
    };
    const Case cases[] = {
        {"127.0.0.1 a.example\n::1 b.example\n:: c.example # x", true},
        {"127.0.0.1 a.example b.example", false},
        {"0.0.0.1 a.example", false},
        {"||a.example^\n0.0.0.0 b.example", false},
        {"! only\n# comments", false},
        {"", false},
        {lines(20, "0.0.0.0 a.example b.example"), true},
        {lines(19, "0.0.0.0 a.example b.example"), false},
    };
    for (const Case& c : cases) EXPECT_EQ(adblock_list_is_hosts(c.text, false), c.hosts) << c.text;
    EXPECT_TRUE(adblock_list_is_hosts("||a.example^", true));
}

TEST(ListText, ExpiryHeader) {
    const auto after_lines = [](int count, std::string_view header) {
        std::string text;
        for (int i = 0; i < count; ++i) text += i % 2 ? "\n" : "! filler\n";
        return text + std::string(header);
    };
    struct Case {
        std::string text;
        std::optional<std::uint64_t> seconds;
    };
    const Case cases[] = {
        {"! Expires: 4 days (update frequency)\n||a^", 345'600},
        {"[Adblock Plus 2.0]\n# c\n\n! Title: x\n! expires: 12 Hours", 43'200},
        {"! EXPIRES: 5", 432'000},
        {"! Expires: +3 days", 259'200},
        {"!Expires:1 h", 3'600},
        {"!  Expires  :  2 d ignored", 172'800},
        {"! Expires: 0 hours", 0},
        {"! Expires: 4days\n! Expires: 1 day", std::nullopt},
        {"! Expires: 2 weeks\n! Expires: 1 day", std::nullopt},
        {"! Expires:\n! Expires: 1 day", std::nullopt},
        {"! Expires: + days\n! Expires: 1 day", std::nullopt},
        {"! Expires 4 days\n! Expires: 1 day", 86'400},
        {"! Expiry: 4 days\n! Expires: 1 day", 86'400},
        {"||a^\n! Expires: 1 day", std::nullopt},
        {"! Expires: 18446744073709551615 hours", std::nullopt},
        {"! Expires: 99999999999999999999", std::nullopt},
        {"! Expires: 213503982334601 days", 213'503'982'334'601ull * 86'400},
        {after_lines(63, "! Expires: 1 day"), 86'400},
        {after_lines(64, "! Expires: 1 day"), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(adblock_parse_expires(c.text), c.seconds) << c.text;
}

TEST(ListText, TitleHeader) {
    const auto after_lines = [](int count, std::string_view header) {
        std::string text;
        for (int i = 0; i < count; ++i) text += "||a.example^\n";
        return text + std::string(header);
    };
    std::string long_title;
    for (int i = 0; i < 100; ++i) long_title += "\xC3\xA9";  // é
    struct Case {
        std::string text;
        std::optional<std::string> title;
    };
    const Case cases[] = {
        {"! Title: EasyList", "EasyList"},           {"!Title:Squeezed\t ", "Squeezed"},
        {"!   Title:   Spaced Out  ", "Spaced Out"}, {"! title: small letters", std::nullopt},
        {"! Title:   \n! Title: Second", "Second"},  {"! Title: " + long_title, long_title.substr(0, 160)},
        {after_lines(39, "! Title: Late"), "Late"},  {after_lines(40, "! Title: Too late"), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(adblock_list_title(c.text), c.title) << c.text.substr(0, 40);
}

TEST(ListText, ListPaths) {
    struct Case {
        std::string_view id;
        std::string_view file;
    };
    const Case cases[] = {
        {"easylist-germany", "easylist-germany.txt"},
        {"custom-00ab12cd34ef5678", "custom-00ab12cd34ef5678.txt"},
        {"a/b c", "a_b_c.txt"},
        {"../..", "_____.txt"},
        {"\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", "___.txt"},
    };
    for (const Case& c : cases) {
        const auto path = adblock_list_path("/cache/adblock", c.id);
        EXPECT_EQ(path, std::filesystem::path("/cache/adblock") / c.file) << c.id;
    }
}

// Fixture lists as a download delivers them, decoded the way the refresh does.
std::string fixture(std::string_view name) {
    auto bytes = vuro::read_file(std::filesystem::path(PELLIX_ADBLOCK_FIXTURES) / name);
    EXPECT_TRUE(bytes) << name;
    return vuro::utf8_lossy(bytes.value_or(""));
}

TEST(ListText, FixtureLists) {
    const std::string filters = fixture("filters.txt");
    EXPECT_FALSE(adblock_list_is_hosts(filters, false));
    EXPECT_EQ(adblock_validate_list(filters, false), (RuleCounts{7, 5, 4}));
    EXPECT_EQ(adblock_parse_expires(filters), 172'800u);
    EXPECT_EQ(adblock_list_title(filters), "Example Filters for Tests");

    const std::string hosts = fixture("hosts.txt");
    EXPECT_TRUE(adblock_list_is_hosts(hosts, false));
    EXPECT_EQ(adblock_validate_list(hosts, false), (RuleCounts{5, 0, 0}));
    EXPECT_EQ(adblock_parse_expires(hosts), std::nullopt);
    EXPECT_EQ(adblock_list_title(hosts), std::nullopt);

    EXPECT_EQ(adblock_validate_list(fixture("error_page.html"), false).error(), kListIsHtml);
    EXPECT_EQ(adblock_validate_list(fixture("filters.txt.gz"), false).error(), kListIsBinary);
}

}  // namespace
}  // namespace list_text_test
}  // namespace pellix
