/*
 * Checks the base64 encoder against two decoders that differ in what they accept. The strict one
 * must take exactly what the encoder writes and refuse near misses, while the lenient one skips
 * some characters and takes both alphabets. Both yield optional bytes, which text_of turns into a
 * string for comparing.
 */
#include <gtest/gtest.h>

#include <string>

#include "vuro/base/base64.hpp"

namespace base64_test {
namespace {

std::string text_of(const std::optional<std::vector<std::uint8_t>>& bytes) {
    if (!bytes) return "<none>";
    return std::string(bytes->begin(), bytes->end());
}

TEST(Base64, EncodesWithPaddingAndDecodesStrictly) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xff\xfe\xfd", "//79"},
        {"user:pass word", "dXNlcjpwYXNzIHdvcmQ="},
    };
    for (auto [plain, encoded] : vectors) {
        EXPECT_EQ(vuro::base64_encode(std::string_view(plain)), encoded);
        EXPECT_EQ(text_of(vuro::base64_decode(encoded)), plain) << encoded;
    }
    // Besides wrong lengths, misplaced padding and foreign characters, "Zh==" and "Zm9=" are
    // refused for leftover bits that are not zero: "h" is 33, or 100001, and only its top two bits
    // belong to the byte.
    for (const char* bad : {"Zg=", "Zg", "Z===", "Zm9v=Zg=", "Zh==", "Zm9=", "Zm-v", "Zm9v\n", "===="})
        EXPECT_FALSE(vuro::base64_decode(bad).has_value()) << bad;
}

TEST(Base64, LenientDecoder) {
    struct Case {
        const char* text;
        const char* expected;  // nullptr: the decoding fails
    };
    // In "Zm9vY" the last "Y" brings six bits, too few for a byte. "-_-_" is 62, 63, 62, 63, whose
    // 24 bits regroup as fb ff bf.
    const Case cases[] = {
        {"Zm9vYmFy", "foobar"},
        {"Zm9v\r\nYm Fy", "foobar"},  // line breaks and spaces anywhere
        {"Zg==", "f"},
        {"Z=g", "f"},              // "=" is passed over wherever it stands
        {"Zm9vYg", "foob"},        // missing padding is fine
        {"Zm9vY", "foo"},          // leftover bits are dropped
        {"-_-_", "\xfb\xff\xbf"},  // URL-safe alphabet
        {"+/+/", "\xfb\xff\xbf"},  // standard alphabet
        {"", ""},
        {"Zm9v\tYmFy", nullptr},  // tab is not passed over
        {"Zm9v.", nullptr},
        {"Zm9v\xc3\xa9", nullptr},
    };
    for (const auto& c : cases) {
        auto got = vuro::base64_decode_lenient(c.text);
        if (!c.expected) {
            EXPECT_FALSE(got.has_value()) << c.text;
        } else {
            EXPECT_EQ(text_of(got), c.expected) << c.text;
        }
    }
}

}  // namespace
}  // namespace base64_test
