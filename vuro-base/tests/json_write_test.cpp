/*
 * Pins down the text json_write makes of a JsonValue in its compact, sorted and pretty styles.
 * Input comes either from json_parse or straight from a JsonValue constructor, and the output is
 * compared character by character. The last test closes the loop by parsing the written text and
 * comparing values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "vuro/base/json_parse.hpp"
#include "vuro/base/json_write.hpp"

namespace json_write_test {
namespace {

using vuro::JsonStyle;
using vuro::JsonValue;

TEST(JsonWrite, CompactKeepsMemberOrderAndSortedOrdersKeys) {
    JsonValue value =
        *vuro::json_parse(R"({ "op" : "tap", "id" : "a", "at" : [ 1, -2 ], "id" : "b", "z" : {"b":1,"a":{}} })");
    // Both "id" members survive parsing and compact writing, each in its place. Sorting keeps one
    // per key, the later "b", and reaches into nested objects too.
    EXPECT_EQ(vuro::json_write(value), R"({"op":"tap","id":"a","at":[1,-2],"id":"b","z":{"b":1,"a":{}}})");
    EXPECT_EQ(vuro::json_write(value, JsonStyle::sorted), R"({"at":[1,-2],"id":"b","op":"tap","z":{"a":{},"b":1}})");
}

TEST(JsonWrite, PrettyIndentsByTwoSpaces) {
    JsonValue value = *vuro::json_parse(R"({"a":[1,{"b":null}],"c":[],"d":{}})");
    EXPECT_EQ(vuro::json_write(value, JsonStyle::pretty),
              "{\n"
              "  \"a\": [\n"
              "    1,\n"
              "    {\n"
              "      \"b\": null\n"
              "    }\n"
              "  ],\n"
              "  \"c\": [],\n"
              "  \"d\": {}\n"
              "}");
    EXPECT_EQ(vuro::json_write(JsonValue("x"), JsonStyle::pretty), "\"x\"");
}

TEST(JsonWrite, NumbersKeepTheirKind) {
    struct Case {
        JsonValue value;
        const char* expected;
    };
    // A whole double keeps ".0" so that it stays distinct from an integer: 3.0 against 5.
    // Exponents start between 1e15 and 1e16 upwards, and below 0.00001 downwards. JSON has no NaN
    // or infinity, hence null.
    const Case cases[] = {
        {JsonValue(3.0), "3.0"},
        {JsonValue(-0.0), "-0.0"},
        {JsonValue(0.1), "0.1"},
        {JsonValue(1e15), "1000000000000000.0"},
        {JsonValue(1e16), "1e16"},
        {JsonValue(1.5e300), "1.5e300"},
        {JsonValue(0.00001), "0.00001"},
        {JsonValue(1e-7), "1e-7"},
        {JsonValue(std::nan("")), "null"},
        {JsonValue(std::numeric_limits<double>::infinity()), "null"},
        {JsonValue(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
        {JsonValue(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {JsonValue(std::int64_t{5}), "5"},
    };
    for (const auto& c : cases) EXPECT_EQ(vuro::json_write(c.value), c.expected);
}

TEST(JsonWrite, StringsEscapeOnlyWhatJsonRequires) {
    EXPECT_EQ(vuro::json_write(JsonValue("q\"b\\s/\b\f\n\r\t\x01\x1f\x7f")), R"("q\"b\\s/\b\f\n\r\t\u0001\u001f)"
                                                                             "\x7f\"");
    EXPECT_EQ(vuro::json_write(JsonValue("é ✓ \xF0\x9F\x98\x80")), "\"é ✓ \xF0\x9F\x98\x80\"");
    // 0xFF can't occur in UTF-8 and 0xC3 lacks its second byte; each becomes one U+FFFD.
    EXPECT_EQ(vuro::json_write(JsonValue("bad\xFF\xC3")), "\"bad\xEF\xBF\xBD\xEF\xBF\xBD\"");
    // The explicit length carries the NUL into the string.
    EXPECT_EQ(vuro::json_write(JsonValue(std::string("nul\0", 4))), R"("nul\u0000")");
}

TEST(JsonWrite, WrittenTextReadsBackAsTheSameValue) {
    // The largest uint64 would lose digits if it passed through a double.
    const char* text = R"({"a":[true,false,null,-1,0.5,"x\ny"],"b":{"c":18446744073709551615,"d":1e300}})";
    JsonValue value = *vuro::json_parse(text);
    for (JsonStyle style : {JsonStyle::compact, JsonStyle::sorted, JsonStyle::pretty}) {
        auto again = vuro::json_parse(vuro::json_write(value, style));
        ASSERT_TRUE(again);
        EXPECT_EQ(*again, value);
    }
}

}  // namespace
}  // namespace json_write_test
