/*
 * Checks percent_encode against the program's character sets, and percent_decode both as its
 * inverse and on malformed input.
 */
#include <gtest/gtest.h>

#include <string>

#include "vuro/base/percent.hpp"

namespace percent_test {
namespace {

TEST(PercentEncode, SetsOfTheProgram) {
    struct Case {
        const vuro::PercentEncodeSet* set;
        std::string input;
        const char* encoded;
    };
    // The element-key set leaves just letters, digits and "-._~" bare in these cases. The file
    // path set also keeps ":" and "/", and the navigation set keeps spaces, "+" and non-ASCII text
    // but escapes "%", which decoding back depends on.
    const Case cases[] = {
        {&vuro::kElementKeyEncodeSet, "a b/é", "a%20b%2F%C3%A9"},
        {&vuro::kElementKeyEncodeSet, "AZaz09-._~", "AZaz09-._~"},
        {&vuro::kElementKeyEncodeSet, "", ""},
        {&vuro::kElementKeyEncodeSet, "key:7", "key%3A7"},
        {&vuro::kElementKeyEncodeSet, std::string("%\0\x7f\xff", 4), "%25%00%7F%FF"},
        {&vuro::kFileUriPathEncodeSet, "C:/Users/a b/x.txt", "C:/Users/a%20b/x.txt"},
        {&vuro::kNavPathEncodeSet, "a/b?c=d&e%f g", "a%2Fb%3Fc%3Dd%26e%25f g"},
        {&vuro::kNavPathEncodeSet, "é+", "é+"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vuro::percent_encode(c.input, *c.set), c.encoded);
        EXPECT_EQ(vuro::percent_decode(c.encoded), c.input) << c.encoded;
    }
}

TEST(PercentDecode, MalformedEscapesStayAsTheyAre) {
    // A "%" without two hex digits stays, and scanning resumes right after it: in "%%41" the
    // second "%" still starts an escape, giving "%A".
    const std::pair<const char*, std::string> cases[] = {
        {"%2f%2F", "//"}, {"%", "%"},     {"%4", "%4"},    {"100%", "100%"}, {"%zz%41", "%zzA"},
        {"%%41", "%A"},   {"a+b", "a+b"}, {"%C3%A9", "é"}, {"%FF", "\xff"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(vuro::percent_decode(in), out) << in;
}

}  // namespace
}  // namespace percent_test
