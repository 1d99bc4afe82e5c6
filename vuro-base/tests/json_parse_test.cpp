/*
 * Pins what the JSON parser accepts, the tree it builds and the exact wording and position of its
 * syntax errors. Texts go through one of two helpers: parse() hands back the tree for inspection,
 * while syntax_error() reduces the outcome to one string for the tables. The later tests cover the
 * nesting limit, the source positions kept in each value, and the partial parse, which returns a
 * tree and an error side by side.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "vuro/base/json_parse.hpp"

namespace json_parse_test {
namespace {

using vuro::JsonKind;
using vuro::JsonPosition;
using vuro::JsonValue;

// A refused text is recorded as a test failure, yet the caller still gets a default JsonValue and
// runs on, so its own checks may then fail as well.
JsonValue parse(std::string_view text) {
    auto value = vuro::json_parse(text);
    EXPECT_TRUE(value.has_value()) << text << ": " << (value ? "" : value.error().to_string());
    return value ? *value : JsonValue();
}

// Gives the word "accepted" for a valid text, which matches no error message, so a case that
// wrongly parses shows up as a plain string mismatch.
std::string syntax_error(std::string_view text) {
    auto value = vuro::json_parse(text);
    if (value) return "accepted";
    return value.error().to_string();
}

TEST(JsonParse, KeepsMemberOrderRepeatedKeysAndNumberKinds) {
    JsonValue value = parse(R"({"b":1,"a":-2,"b":2.5,"c":[true,null,"x\u00e9\n"],"d":{}})");
    const auto& members = value.as_object();
    // A fatal check, because the lines below index up to member 4. All five members count,
    // including both with the key "b".
    ASSERT_EQ(members.size(), 5u);
    EXPECT_EQ(members[0].key, "b");
    EXPECT_EQ(members[1].key, "a");
    EXPECT_EQ(members[2].key, "b");
    EXPECT_EQ(members[0].value.kind(), JsonKind::unsigned_int);
    EXPECT_EQ(members[1].value.kind(), JsonKind::signed_int);
    EXPECT_EQ(members[2].value.kind(), JsonKind::floating);
    EXPECT_EQ(value.find("b")->as_float(), 2.5);  // the later member answers
    const auto& items = members[3].value.as_array();
    EXPECT_TRUE(items[0].as_bool());
    EXPECT_TRUE(items[1].is_null());
    EXPECT_EQ(items[2].as_string(), "x\xC3\xA9\n");
    EXPECT_TRUE(members[4].value.as_object().empty());
}

TEST(JsonParse, NumberEdges) {
    // The long integers sit on the edges of the 64-bit types: 18446744073709551615 is 2^64 - 1 and
    // stays an integer, and one more becomes a float. Likewise -9223372036854775808 is the lowest
    // signed value, and one less becomes a float. 1e-400 is too small for a double and reads as
    // zero, whereas the error table below has 1e400 refused as out of range.
    JsonValue value = parse(
        "[0,-0,3.0,1E2,18446744073709551615,18446744073709551616,-9223372036854775808,"
        "-9223372036854775809,1e-400]");
    const auto& n = value.as_array();
    EXPECT_EQ(n[0].kind(), JsonKind::unsigned_int);
    ASSERT_EQ(n[1].kind(), JsonKind::floating);  // "-0" reads as the float -0.0
    // The sign bit has to be tested directly, since -0.0 == 0.0 is true and a comparison would not
    // notice a lost sign.
    EXPECT_TRUE(std::signbit(n[1].as_float()));
    EXPECT_EQ(n[2].kind(), JsonKind::floating);
    EXPECT_EQ(n[3].as_float(), 100.0);
    EXPECT_EQ(n[4].as_unsigned(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(n[5].kind(), JsonKind::floating);  // beyond u64: a float
    EXPECT_EQ(n[6].as_signed(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(n[7].kind(), JsonKind::floating);
    EXPECT_EQ(n[8].as_float(), 0.0);
}

TEST(JsonParse, SyntaxErrorsNameTheOffendingCharacter) {
    struct Case {
        std::string text;
        const char* expected;
    };
    const Case cases[] = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {"   ", "EOF while parsing a value at line 1 column 3"},
        {"@", "expected value at line 1 column 1"},
        {"[1,2", "EOF while parsing a list at line 1 column 4"},
        {"[1,2,]", "trailing comma at line 1 column 6"},
        {"[1 2]", "expected `,` or `]` at line 1 column 4"},
        {"[1,]", "trailing comma at line 1 column 4"},
        {"[,1]", "expected value at line 1 column 2"},
        {R"({"a":1,})", "trailing comma at line 1 column 8"},
        {R"({"a" 1})", "expected `:` at line 1 column 6"},
        {R"({1:2})", "key must be a string at line 1 column 2"},
        {R"({"a":1,2:3})", "key must be a string at line 1 column 8"},
        {R"({"a":1 "b":2})", "expected `,` or `}` at line 1 column 8"},
        {R"({"a":)", "EOF while parsing a value at line 1 column 5"},
        {R"({"a")", "EOF while parsing an object at line 1 column 4"},
        {"{", "EOF while parsing an object at line 1 column 1"},
        {"[tru]", "expected ident at line 1 column 5"},
        {"nul", "EOF while parsing a value at line 1 column 3"},
        {"[01]", "invalid number at line 1 column 3"},
        {"-x", "invalid number at line 1 column 2"},
        {"-", "EOF while parsing a value at line 1 column 1"},
        {"1.", "EOF while parsing a value at line 1 column 2"},
        {"1.x", "invalid number at line 1 column 3"},
        {"1e+", "EOF while parsing a value at line 1 column 3"},
        {"1ex", "invalid number at line 1 column 3"},
        {"[1e400]", "number out of range at line 1 column 6"},
        {R"("abc)", "EOF while parsing a string at line 1 column 4"},
        {R"("a\qb")", "invalid escape at line 1 column 4"},
        {R"("\u12g4")", "invalid escape at line 1 column 7"},
        {R"("\u12)", "EOF while parsing a string at line 1 column 5"},
        {R"("\uDC00")", "lone leading surrogate in hex escape at line 1 column 7"},
        {R"("\uD800x")", "unexpected end of hex escape at line 1 column 8"},
        {R"("\uD800\n")", "unexpected end of hex escape at line 1 column 9"},
        {R"("\uD800\u0041")", "lone leading surrogate in hex escape at line 1 column 13"},
        {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        {"\"\xFF\"", "invalid unicode code point at line 1 column 3"},
        {"[1] x", "trailing characters at line 1 column 5"},
        {"{} {}", "trailing characters at line 1 column 4"},
        {std::string("\"a\"\0xyz", 7), "trailing characters at line 1 column 4"},
        {std::string("12\0", 3), "trailing characters at line 1 column 3"},
        {std::string("[1,\0]", 5), "expected value at line 1 column 4"},
        {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
        {"{\n  \"a\": [1,\n  }", "expected value at line 3 column 3"},
        {"[\n", "EOF while parsing a list at line 2 column 0"},
    };
    for (const auto& c : cases) EXPECT_EQ(syntax_error(c.text), c.expected) << c.text;
}

TEST(JsonParse, ValidTextsThatLookOdd) {
    for (std::string_view text :
         {" \t\r\n[ ]\n", R"("\uD83D\uDE00\/")", R"({"":""})", "-0.0e-0", "\"\xF0\x9F\x98\x80\""}) {
        EXPECT_EQ(syntax_error(text), "accepted") << text;
    }
    // The two escapes are halves of one code point: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600,
    // which takes the four UTF-8 bytes expected here.
    EXPECT_EQ(parse(R"("\uD83D\uDE00")").as_string(), "\xF0\x9F\x98\x80");
}

TEST(JsonParse, NestingIsBoundedAt127Levels) {
    auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_EQ(syntax_error(nested(127)), "accepted");
    EXPECT_EQ(syntax_error(nested(128)), "recursion limit exceeded at line 1 column 128");
    // The object uses up one level, so 127 arrays inside it make 128. Its prefix is five bytes
    // long, which puts the bracket that goes too deep at column 5 + 127 = 132.
    EXPECT_EQ(syntax_error("{\"a\":" + nested(127) + "}"), "recursion limit exceeded at line 1 column 132");
}

TEST(JsonParse, ValuesRememberWhereTheyStood) {
    // Both ends are inclusive: begin() is the first character of a value and end() its last, so
    // "xy" with its quotes spans columns 11 to 14. key_end is the closing quote of the key.
    JsonValue value = parse("{\"a\": [1, \"xy\"],\n \"b\": 2.5}");
    const auto& a = value.as_object()[0];
    EXPECT_EQ(a.key_end, (JsonPosition{1, 4}));
    EXPECT_EQ(a.value.begin(), (JsonPosition{1, 7}));
    EXPECT_EQ(a.value.end(), (JsonPosition{1, 15}));
    EXPECT_EQ(a.value.as_array()[1].begin(), (JsonPosition{1, 11}));
    EXPECT_EQ(a.value.as_array()[1].end(), (JsonPosition{1, 14}));
    EXPECT_EQ(value.as_object()[1].value.end(), (JsonPosition{2, 9}));
    EXPECT_EQ(value.end(), (JsonPosition{2, 10}));
    EXPECT_TRUE(value.finished());
    // A value built in code was never read from a text, so it has no position to give.
    EXPECT_FALSE(JsonValue(1).begin().known());
}

TEST(JsonParse, PartialTreeKeepsWhatWasReadBeforeTheError) {
    // The "}" at column 18 arrives while the list is still open. Parsing stops there, so "d" is
    // never reached and the root has two members. The list and the root around it stay unfinished,
    // while the list keeps the two items already read.
    auto parsed = vuro::json_parse_partial(R"({"a":1,"b":[2,"c"},"d":)");
    ASSERT_TRUE(parsed.root);
    ASSERT_TRUE(parsed.syntax_error);
    EXPECT_EQ(parsed.syntax_error->to_string(), "expected `,` or `]` at line 1 column 18");
    const auto& members = parsed.root->as_object();
    ASSERT_EQ(members.size(), 2u);
    EXPECT_FALSE(parsed.root->finished());
    EXPECT_TRUE(members[0].value.finished());
    EXPECT_FALSE(members[1].value.finished());
    EXPECT_EQ(members[1].value.as_array().size(), 2u);

    auto cut_at_value = vuro::json_parse_partial(R"({"a":)");
    ASSERT_TRUE(cut_at_value.root);
    // The member is there even though the text ended before its value; finished() is what tells
    // such a placeholder from a value that was really read.
    EXPECT_FALSE(cut_at_value.root->as_object()[0].value.finished());

    // No value had begun when the error came, so there is no root at all.
    EXPECT_FALSE(vuro::json_parse_partial("x").root);
}

}  // namespace
}  // namespace json_parse_test
