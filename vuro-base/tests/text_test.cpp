/*
 * Checks the UTF-8 and UTF-16 helpers of the base library against expected values written out as
 * literals. One table of mostly ill-formed input is run through repair, validation, counting and
 * the round trip by way of UTF-16, so those functions are held to one idea of what a bad sequence
 * is. The later tests cover case mapping, white space trimming and unpaired surrogates, and use
 * the same replacement string wherever ill-formed input has to be repaired.
 */
#include <gtest/gtest.h>

#include <string>

#include "vuro/base/text.hpp"

namespace text_test {
namespace {

// U+FFFD, the replacement character, as its three UTF-8 bytes.
const std::string kFffd = "\xEF\xBF\xBD";
std::string fffd(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += kFffd;
    return s;
}

TEST(Utf8Lossy, OneReplacementPerMaximalSubpart) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string repaired;
    };
    // A truncated but so far legal prefix becomes one replacement, while a byte that cannot
    // continue the prefix starts anew. E2 9C before A is a good start of a three-byte form, so it
    // gives one; after E0 the next byte must be at least A0, so E0 80 AF gives three.
    const Case cases[] = {
        {"valid", "a\xC3\xA9\xE2\x9C\x93\xF0\x9F\x98\x80", "a\xC3\xA9\xE2\x9C\x93\xF0\x9F\x98\x80"},
        {"overlong two-byte", "\xC0\xAF", fffd(2)},
        {"overlong three-byte", "\xE0\x80\xAF", fffd(3)},
        {"overlong four-byte", "\xF0\x80\x80\xAF", fffd(4)},
        {"surrogate", "\xED\xA0\x80", fffd(3)},
        {"above U+10FFFF", "\xF4\x90\x80\x80", fffd(4)},
        {"truncated three-byte before ASCII",
         "\xE2\x9C"
         "A",
         kFffd + "A"},
        {"truncated four-byte at end", "ok\xF0\x9F\x98", "ok" + kFffd},
        {"lone continuation bytes", "\x80\xBF", fffd(2)},
        {"five-byte form", "\xF8\x88\x80\x80\x80", fffd(5)},
        {"invalid lead bytes", "\xFE\xFF", fffd(2)},
        {"truncated then valid", "\xE2\x9C\xC3\xA9", kFffd + "\xC3\xA9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vuro::utf8_lossy(c.bytes), c.repaired) << c.name;
        // Input counts as valid exactly when repairing it changes nothing.
        EXPECT_EQ(vuro::utf8_is_valid(c.bytes), c.bytes == c.repaired) << c.name;
        EXPECT_EQ(vuro::count_scalars(c.bytes), vuro::count_scalars(c.repaired)) << c.name;
        EXPECT_EQ(vuro::utf16_to_utf8(vuro::utf8_to_utf16(c.bytes)), c.repaired) << c.name;
    }
    EXPECT_EQ(vuro::count_scalars("a\xC3\xA9\xE2\x9C\x93\xF0\x9F\x98\x80"), 4u);
    EXPECT_EQ(vuro::count_scalars(""), 0u);
}

TEST(CaseMapping, FullMappingWithFinalSigma) {
    const std::pair<const char*, const char*> lower[] = {
        {"HELLO World", "hello world"},
        {"ΟΔΟΣ", "οδος"},           // final sigma at the end of the word
        {"ΣΑΣ ΣΑΣ.", "σας σας."},   // and before punctuation, not at the start
        {"Σ", "σ"},                 // a lone capital sigma is no word ending
        {"\xC4\xB0", "i\xCC\x87"},  // U+0130 maps to two characters
        {"ÉCOLE", "école"},
        {"İstanbul", "i̇stanbul"},  // no Turkish rules in the neutral mapping
    };
    for (auto [in, out] : lower) EXPECT_EQ(vuro::to_lower(in), out) << in;
    EXPECT_EQ(vuro::to_upper("straße ﬁ"), "STRASSE FI");
    // The full capital digraph is expected here, not the title-case form that Unicode also has for
    // this letter.
    EXPECT_EQ(vuro::to_upper("ǆ"), "Ǆ");
    EXPECT_EQ(vuro::to_lower("A\xFF"), "a" + kFffd);
}

TEST(WhiteSpace, TrimsThePropertyAtEitherEnd) {
    // U+00A0 no-break space, U+3000 ideographic space, U+2028 line separator, U+0085 next line.
    const std::string text = "\xC2\xA0\t\n \xE3\x80\x80x y\xE2\x80\xA8\xC2\x85";
    EXPECT_EQ(vuro::trim_white_space(text), "x y");
    EXPECT_EQ(vuro::trim_white_space_start(text), "x y\xE2\x80\xA8\xC2\x85");
    EXPECT_EQ(vuro::trim_white_space_end(text), "\xC2\xA0\t\n \xE3\x80\x80x y");
    EXPECT_EQ(vuro::trim_white_space(" \t "), "");
    // U+200B zero width space and U+FEFF are not White_Space; nor is an ill-formed byte.
    EXPECT_EQ(vuro::trim_white_space("\xE2\x80\x8Bx\xEF\xBB\xBF"), "\xE2\x80\x8Bx\xEF\xBB\xBF");
    EXPECT_EQ(vuro::trim_white_space(" \x80 "), "\x80");
    EXPECT_TRUE(vuro::is_white_space(U'\u1680'));
    EXPECT_FALSE(vuro::is_white_space(U'\u180E'));
}

TEST(Utf16, RoundTripAndUnpairedSurrogates) {
    const std::string text = "a\xC3\xA9\xF0\x9F\x98\x80";
    std::u16string wide = vuro::utf8_to_utf16(text);
    EXPECT_EQ(wide, u"a\u00e9\U0001F600");
    EXPECT_EQ(vuro::utf16_to_utf8(wide), text);
    // Side by side these two surrogates would encode U+1F600; the y between them leaves each
    // unpaired, so each becomes a replacement of its own.
    std::u16string lone{u'x', char16_t(0xD83D), u'y', char16_t(0xDE00)};
    EXPECT_EQ(vuro::utf16_to_utf8(lone), "x" + kFffd + "y" + kFffd);
}

}  // namespace
}  // namespace text_test
