#include <gtest/gtest.h>

#include "vuro/spec/markdown.hpp"

namespace vuro {
namespace markdown_test {
namespace {

// A run in short form: range and style letters (b bold, i italic, c code,
// s strike, u underline) and the link target.
struct Short {
    std::uint64_t start, end;
    std::string style;
    std::optional<std::string> link = std::nullopt;
    friend bool operator==(const Short&, const Short&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Short& s) {
        return out << s.start << ".." << s.end << " " << s.style << " " << s.link.value_or("-");
    }
};

std::vector<Short> shorten(const std::vector<LabelRun>& runs) {
    std::vector<Short> out;
    for (const LabelRun& r : runs) {
        std::string style;
        if (r.weight == FontWeight::Bold) style += 'b';
        if (r.italic) style += 'i';
        if (r.monospace) style += 'c';
        if (r.strikethrough) style += 's';
        if (r.underline) style += 'u';
        out.push_back({r.start, r.end, style, r.link});
    }
    return out;
}

struct Golden {
    std::string source;
    std::string text;
    std::vector<Short> runs;
};

TEST(Markdown, GoldenCases) {
    const Golden cases[] = {
        {"", "", {}},
        {"plain text", "plain text", {}},
        {"a *b* c", "a b c", {{2, 3, "i"}}},
        {"**a *b* c**", "a b c", {{0, 2, "b"}, {2, 3, "bi"}, {3, 5, "b"}}},
        {"snake_case_name", "snakecasename", {{5, 9, "i"}}},
        {"**a", "**a", {}},
        {"**a*", "*a", {{1, 2, "i"}}},
        {"`a*b*`", "a*b*", {{0, 4, "c"}}},
        {"~~x~~", "x", {{0, 1, "s"}}},
        {"~x~", "~x~", {}},
        {"\\*x\\*", "*x*", {}},
        {"\\a", "\\a", {}},
        {"`a\\`b`", "a`b", {{0, 3, "c"}}},
        {"[docs](  page-1  )", "docs", {{0, 4, "u", "page-1"}}},
        {"[a] (b)", "[a] (b)", {}},
        {"[a](b", "[a](b", {}},
        {"**[x](t)**", "x", {{0, 1, "bu", "t"}}},
        {"[a *b*](t) c", "a b c", {{0, 2, "u", "t"}, {2, 3, "iu", "t"}}},
        {"****", "", {}},
        {"``", "", {}},
        {"\u00e9*x*", "\u00e9x", {{2, 3, "i"}}},
        {"__bold__ and _it_", "bold and it", {{0, 4, "b"}, {9, 11, "i"}}},
        {"a [", "a [", {}},
        {"[*a](x)*](y)", "[a](x)](y)", {{1, 6, "i"}}},
        // Spans that close inside one that does not, and are read again
        // after it.
        {"**a _b **c** d_ e", "**a b c d e", {{4, 6, "i"}, {6, 7, "bi"}, {7, 9, "i"}}},
        {"*a **b* c**", "a b c**", {{0, 2, "i"}, {2, 3, "i"}}},
        {"_a *b_ c*", "_a b_ c", {{3, 7, "i"}}},
        {"[a **b](c) d**", "[a b](c) d", {{3, 10, "b"}}},
        {"~~a `~~` b~~", "a ~~ b", {{0, 2, "s"}, {2, 4, "cs"}, {4, 6, "s"}}},
        {"**a [b](c)** d", "a b d", {{0, 2, "b"}, {2, 3, "bu", "c"}}},
        {"*a [b *c](d)* e", "a [b c](d)* e", {{0, 5, "i"}}},
        {"[x](y) [**z**]( w )", "x z", {{0, 1, "u", "y"}, {2, 3, "bu", "w"}}},
        {"__a *b __c__ d* e__", "a b c d e", {{0, 2, "b"}, {2, 4, "bi"}, {4, 5, "bi"}, {5, 7, "bi"}, {7, 9, "b"}}},
        {"**[a](b)**c**d", "ac**d", {{0, 1, "bu", "b"}}},
        // Scans that go on after an escape, a link or a nested span, where
        // an earlier scan of the same kind passed.
        {"*a \\_b _c *d_ e*", "a _b _c d_ e*", {{0, 8, "i"}}},
        {"*a [b](c) d *e [f](g) h*", "a b d e f h*", {{0, 2, "i"}, {2, 3, "iu", "c"}, {3, 6, "i"}, {8, 9, "u", "g"}}},
        {"_a `b _c` d_ e_", "a b _c d e_", {{0, 2, "i"}, {2, 6, "ic"}, {6, 8, "i"}}},
        {"**_~~[**_~~[**_~~[**_~~[**_~~[",
         "[**_[**[**_[_~~[",
         {{0, 4, "bis"}, {4, 7, "bi"}, {7, 11, "bs"}, {11, 12, "b"}}},
    };
    for (const Golden& g : cases) {
        const StyledText got = spec_markdown_to_runs(g.source, LabelFont{});
        EXPECT_EQ(got.text, g.text) << g.source;
        EXPECT_EQ(shorten(got.runs), g.runs) << g.source;
    }
}

TEST(Markdown, RunsCarryTheBaseFontAndLinkColour) {
    const LabelFont font{12, 15.5, "Serif"};
    const StyledText got = spec_markdown_to_runs("**a** [b](c)", font);
    ASSERT_EQ(got.runs.size(), 2u);
    const LabelRun& bold = got.runs[0];
    EXPECT_EQ(bold.font, font);
    EXPECT_EQ(bold.scale, 1.0);
    EXPECT_FALSE(bold.color);
    EXPECT_FALSE(bold.background);
    EXPECT_FALSE(bold.further);
    const LabelRun& link = got.runs[1];
    EXPECT_EQ(link.color, kMarkdownLinkColor);
    EXPECT_FALSE(link.weight);
    EXPECT_EQ(link.link, "c");
}

TEST(Markdown, RunsAlwaysPassTheRunCheck) {
    for (std::string_view source : {"**a *b* c**", "[a *b* `c`](t) ~~d~~", "_a **b _c_ d** e_", "\u00e9*\u00e8*",
                                    "*_*_*_*_", "[[x](y)](z)", "**a [b *c*](d) e**"}) {
        const StyledText got = spec_markdown_to_runs(source, LabelFont{});
        EXPECT_EQ(spec_label_runs_check(got.text, got.runs), std::nullopt) << source;
    }
}

// Each '[' opens a link span inside the previous one and all but the last
// fail: thousands of nested spans, and without remembering failed spans an
// exponential number of attempts.
TEST(Markdown, LongRunsOfOpenersStayBounded) {
    for (int count : {40, 3000}) {
        const std::string source = std::string(static_cast<std::size_t>(count), '[') + "](x)";
        const StyledText got = spec_markdown_to_runs(source, LabelFont{});
        EXPECT_EQ(got.text, std::string(static_cast<std::size_t>(count - 1), '['));
        EXPECT_TRUE(got.runs.empty());
    }
    std::string alternating;
    for (int i = 0; i < 20000; ++i) alternating += "*_";
    const StyledText got = spec_markdown_to_runs(alternating, LabelFont{});
    EXPECT_EQ(spec_label_runs_check(got.text, got.runs), std::nullopt);
}

// Unclosed openers of mixed kinds: each one's span runs to the end of the
// source, and without remembering that per kind every later opener rescans
// the rest (a 200 KB source would take hours). The whole source is read
// as markdown, however long: a stretch keeps the result it has alone.
TEST(Markdown, UnclosedMixedOpenersStayBounded) {
    std::string source;
    while (source.size() < 200'000) source += "**_~~[";
    const StyledText got = spec_markdown_to_runs(source, LabelFont{});
    EXPECT_EQ(spec_label_runs_check(got.text, got.runs), std::nullopt);
    EXPECT_GT(got.runs.size(), 10'000u);
}

// A text too long for the tables a thread keeps leaves part of them behind;
// the texts after it read as they did before it.
TEST(Markdown, ParsesAlikeAfterATextOverTheKeptTables) {
    const std::string_view shorts[] = {"**_~~[**_~~[**_~~[", "*a **b* c**", "[a *b*](t) `c`"};
    std::vector<StyledText> before;
    for (std::string_view source : shorts) before.push_back(spec_markdown_to_runs(source, LabelFont{}));
    std::string source;
    while (source.size() < 600'000) source += "**_~~[";
    EXPECT_GT(spec_markdown_to_runs(source, LabelFont{}).runs.size(), 10'000u);
    for (std::size_t i = 0; i < std::size(shorts); ++i) {
        const StyledText after = spec_markdown_to_runs(shorts[i], LabelFont{});
        EXPECT_EQ(after.text, before[i].text) << shorts[i];
        EXPECT_EQ(after.runs, before[i].runs) << shorts[i];
    }
}

}  // namespace
}  // namespace markdown_test
}  // namespace vuro
