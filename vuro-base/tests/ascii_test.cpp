#include <gtest/gtest.h>

#include "vuro/base/ascii.hpp"

namespace ascii_test {
namespace {

TEST(Ascii, FoldsOnlyAsciiLetters) {
    EXPECT_EQ(vuro::ascii_lower("Content-TYPE: X@[`{"), "content-type: x@[`{");
    // Non-ASCII bytes, including a capital letter's UTF-8 form, are left alone.
    EXPECT_EQ(vuro::ascii_lower("\xC3\x89T\xC3\x89"), "\xC3\x89t\xC3\x89");
    static_assert(vuro::ascii_lower('Z') == 'z' && vuro::ascii_lower('@') == '@' && vuro::ascii_lower('[') == '[');
}

TEST(Ascii, ComparesIgnoringAsciiCase) {
    struct Case {
        std::string_view a, b;
        bool equal;
    };
    const Case cases[] = {
        {"Digest", "dIGEST", true},      {"", "", true}, {"abc", "abcd", false}, {"@", "`", false},
        {"\xC3\x89", "\xC3\xA9", false},  // É and é differ: not ASCII
    };
    for (const auto& c : cases) EXPECT_EQ(vuro::ascii_iequals(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_TRUE(vuro::ascii_istarts_with("HTTPS://x", "https:"));
    EXPECT_FALSE(vuro::ascii_istarts_with("ht", "http"));
}

TEST(Ascii, LettersAndDigitsAreTheAsciiRangesOnly) {
    // The bytes either side of each range, a UTF-8 lead byte and a parser's
    // end marker.
    for (const char c : std::string_view("09AZaz")) EXPECT_TRUE(vuro::is_ascii_alnum(c)) << c;
    const std::initializer_list<int> others{'/', ':', '@', '[', '`', '{', '_', '-', static_cast<char>(0xC3), 0xC3, -1};
    for (const int c : others) EXPECT_FALSE(vuro::is_ascii_alnum(c)) << c;
}

}  // namespace
}  // namespace ascii_test
