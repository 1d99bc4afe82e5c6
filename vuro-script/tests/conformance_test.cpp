// Selecting conformance tests, and the capability table of a report.

#include <algorithm>

#include <gtest/gtest.h>

#include "vuro/script/conformance_caps.hpp"
#include "vuro/script/conformance_filter.hpp"

namespace conformance_test {
namespace {

namespace script = vuro::script;

// A pattern has to cover the whole name and is case-sensitive; a star stands for any run of
// characters, even none. One matching pattern is enough, and an empty list selects everything. The
// text before and after a star may not share characters, so "a*a" refuses "a" but accepts "aa".
TEST(ConformanceFilter, Patterns) {
    const struct {
        std::vector<std::string> patterns;
        const char* name;
        bool matches;
    } cases[] = {
        {{}, "anything", true},
        {{"*"}, "anything", true},
        {{"exact_name"}, "exact_name", true},
        {{"exact_name"}, "Exact_name", false},
        {{"nav_*"}, "nav_back", true},
        {{"nav_*"}, "na", false},
        {{"*_drag"}, "list_drag", true},
        {{"*_drag"}, "list_drag_x", false},
        {{"list*reorder*"}, "list_rows_reorder_fast", true},
        {{"list*reorder*"}, "list_rows", false},
        {{"a*a"}, "a", false},
        {{"a*a"}, "aa", true},
        {{"a*a"}, "aba", true},
        {{"a**b*c"}, "axbyc", true},
        {{"a*b*c"}, "acb", false},
        {{"x", "a*"}, "abc", true},
    };
    for (const auto& c : cases) EXPECT_EQ(script::conformance_filter_matches(c.patterns, c.name), c.matches) << c.name;
}

TEST(ConformanceCaps, SnapshotIsOrderedByNameWithEveryCapability) {
    // The made-up level depends on the code, so a row paired with another capability's level can
    // be noticed.
    const auto caps = script::conformance_caps_snapshot([](std::uint8_t code) -> std::uint8_t {
        return code == 45 ? script::kCapUnsupported : code % 2;  // 45: Animation
    });
    ASSERT_EQ(caps.size(), 91u);
    EXPECT_TRUE(std::ranges::is_sorted(caps, {}, &vuro::ConformanceCap::name));
    EXPECT_EQ(caps[0].name, "Animation");
    EXPECT_EQ(caps[0].level, script::kCapUnsupported);
    EXPECT_EQ(caps[1].name, "Announce");
    // Announce has code 63, hence level 1: rows are ordered by name, yet each keeps the level of
    // its own code.
    EXPECT_EQ(caps[1].level, 63 % 2);
    EXPECT_EQ(caps[2].name, "AppBadgeCount");
}

}  // namespace
}  // namespace conformance_test
