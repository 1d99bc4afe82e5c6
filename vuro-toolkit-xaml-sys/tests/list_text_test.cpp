/*
 * Pins down how text is cut into lines and tab-separated fields, and how UTF-8 is copied into a
 * char field of fixed size. The two tests are independent and share no state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/list_text.hpp"

namespace list_text_test {
namespace {

using vuro::xaml::split_fields;
using vuro::xaml::split_lines;
using vuro::xaml::split_lines_dropping_empty_text;
using Pieces = std::vector<std::string_view>;

// A separator always has a piece after it, even an empty one. Only the dropping variant turns
// empty text into no pieces, and a carriage return stays in its line.
TEST(ListText, LinesAndFields) {
    EXPECT_EQ(split_lines("a\n"), (Pieces{"a", ""}));
    EXPECT_EQ(split_lines(""), (Pieces{""}));
    EXPECT_EQ(split_lines_dropping_empty_text(""), Pieces{});
    EXPECT_EQ(split_lines_dropping_empty_text("a\nb"), (Pieces{"a", "b"}));
    EXPECT_EQ(split_lines("a\r\nb"), (Pieces{"a\r", "b"}));
    EXPECT_EQ(split_fields("x\t\ty"), (Pieces{"x", "", "y"}));
    EXPECT_EQ(split_fields("x\t"), (Pieces{"x", ""}));
    EXPECT_EQ(split_fields("plain"), (Pieces{"plain"}));
    EXPECT_EQ(split_lines(vuro::xaml::list_text(nullptr)), (Pieces{""}));
}

TEST(ListText, TruncatedCopyNeverSplitsACharacter) {
    struct Case {
        std::string text;
        std::size_t capacity;
        std::string stored;
    };
    const Case cases[] = {
        {"\xE2\x82\xAC", 3, ""},              // a three-byte character does not fit in 3
        {"\xE2\x82\xAC", 4, "\xE2\x82\xAC"},  // it fits with its NUL in 4
        {"a\xE2\x82\xAC", 3, "a"},            // the cut moves left over continuation bytes
        {"abc", 2, "a"},
        {"", 1, ""},
        {"\xF0\x9F\x98\x80z", 5, "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        // Filled with X so that a missing NUL shows up in the comparison. The NUL takes one byte
        // of the capacity, so "abc" into 2 stores "a".
        std::vector<char> field(c.capacity, 'X');
        vuro::xaml::copy_utf8_truncated(field.data(), field.size(), c.text);
        EXPECT_EQ(std::string(field.data()), c.stored) << c.text << " into " << c.capacity;
    }
    // With capacity 0 there is no room even for the NUL, so nothing may be written.
    char untouched = 'X';
    vuro::xaml::copy_utf8_truncated(&untouched, 0, "abc");
    EXPECT_EQ(untouched, 'X');
}

}  // namespace
}  // namespace list_text_test
