/*
 * Checks how JSON values are turned into typed C++ values and how each refusal is worded. The
 * scalar, list, map and choice readers are called directly on a value, and message_of() reduces
 * their result to one string. Struct reading is tested through Sample: read_sample_text() gives a
 * text and a reader to json_read_text, the reader calls json_read_struct, and that calls back with
 * a field index and a value for each known field. Errors that come back along this path carry a
 * line and column, and which of several problems is reported first is part of what is pinned.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "vuro/base/json_parse.hpp"
#include "vuro/base/json_read.hpp"

namespace json_read_test {
namespace {

using vuro::JsonError;
using vuro::JsonField;
using vuro::JsonResult;
using vuro::JsonStructShape;
using vuro::JsonValue;

// For well-formed text only: the result is dereferenced without a check.
JsonValue parse(std::string_view text) { return *vuro::json_parse(text); }

// Gives the bare message without the position, so that values made in code and values read from
// text can be compared with the same expected strings.
template <class T>
std::string message_of(const JsonResult<T>& result) {
    return result ? std::string("ok") : result.error().message;
}

TEST(JsonRead, FoundValuesAreDescribedInTheReaderWording) {
    struct Case {
        JsonValue value;
        const char* expected;
    };
    // Floats are written without an exponent here, as 1e20 and 1.5e-7 show, and whole ones keep
    // ".0" so that they can be told from integers. Strings are quoted and escaped, while arrays
    // and objects are named by kind only, without their contents.
    const Case cases[] = {
        {JsonValue(), "null"},
        {JsonValue(true), "boolean `true`"},
        {JsonValue(42), "integer `42`"},
        {JsonValue(-1), "integer `-1`"},
        {JsonValue(2.5), "floating point `2.5`"},
        {JsonValue(3.0), "floating point `3.0`"},
        {JsonValue(-0.0), "floating point `-0.0`"},
        {JsonValue(1e20), "floating point `100000000000000000000.0`"},
        {JsonValue(1.5e-7), "floating point `0.00000015`"},
        {JsonValue("2"), "string \"2\""},
        {JsonValue("a\"b\\c\n\x01"), R"(string "a\"b\\c\n\u{1}")"},
        {JsonValue::array(), "sequence"},
        {JsonValue::object(), "map"},
    };
    for (const auto& c : cases) EXPECT_EQ(vuro::json_unexpected(c.value), c.expected);
}

TEST(JsonRead, ScalarReadersRefuseOtherKinds) {
    EXPECT_EQ(*vuro::json_read_string(JsonValue("")), "");
    EXPECT_EQ(message_of(vuro::json_read_string(JsonValue(5))), "invalid type: integer `5`, expected a string");
    EXPECT_EQ(message_of(vuro::json_read_string(JsonValue())), "invalid type: null, expected a string");

    EXPECT_EQ(message_of(vuro::json_read_bool(JsonValue("true"))),
              R"(invalid type: string "true", expected a boolean)");
    EXPECT_EQ(message_of(vuro::json_read_bool(JsonValue(1))), "invalid type: integer `1`, expected a boolean");

    // Integers of either sign are widened to a double, but a string that holds a number is not
    // converted.
    EXPECT_EQ(*vuro::json_read_f64(JsonValue(3)), 3.0);
    EXPECT_EQ(*vuro::json_read_f64(JsonValue(-7)), -7.0);
    EXPECT_EQ(message_of(vuro::json_read_f64(JsonValue("3"))), R"(invalid type: string "3", expected f64)");
    EXPECT_EQ(message_of(vuro::json_read_f64(JsonValue())), "invalid type: null, expected f64");
}

TEST(JsonRead, IntegerReadersTellTypeFromRange) {
    struct Case {
        JsonValue value;
        // The limit and the type name both come from the caller, so one reader serves u8, u32, u64
        // and usize.
        std::uint64_t max;
        const char* word;
        const char* expected;
    };
    const std::uint64_t u64_max = std::numeric_limits<std::uint64_t>::max();
    // The kind is judged before the range. -1 is an integer that does not fit, hence "invalid
    // value"; 2.0 is a float and gets "invalid type" even though it is whole and within the limit.
    const Case cases[] = {
        {JsonValue(255), 255, "u8", "ok"},
        {JsonValue(256), 255, "u8", "invalid value: integer `256`, expected u8"},
        {JsonValue(-1), 255, "u8", "invalid value: integer `-1`, expected u8"},
        {JsonValue(1.5), 255, "u8", "invalid type: floating point `1.5`, expected u8"},
        {JsonValue(4294967295u), 4294967295u, "u32", "ok"},
        {JsonValue(4294967296u), 4294967295u, "u32", "invalid value: integer `4294967296`, expected u32"},
        {JsonValue(u64_max), u64_max, "usize", "ok"},
        {JsonValue(2.0), u64_max, "usize", "invalid type: floating point `2.0`, expected usize"},
        {JsonValue(true), u64_max, "usize", "invalid type: boolean `true`, expected usize"},
        {JsonValue("2"), u64_max, "u64", R"(invalid type: string "2", expected u64)"},
    };
    for (const auto& c : cases) EXPECT_EQ(message_of(vuro::json_read_unsigned(c.value, c.max, c.word)), c.expected);

    EXPECT_EQ(*vuro::json_read_i64(JsonValue(-1)), -1);
    // 9223372036854775807 is 2^63 - 1, the highest i64. It is accepted although the literal is
    // unsigned, and the next number up is refused as a bad value rather than a bad type.
    EXPECT_EQ(*vuro::json_read_i64(JsonValue(9223372036854775807u)), 9223372036854775807);
    EXPECT_EQ(message_of(vuro::json_read_i64(JsonValue(9223372036854775808u))),
              "invalid value: integer `9223372036854775808`, expected i64");
    EXPECT_EQ(message_of(vuro::json_read_i64(JsonValue(2.0))), "invalid type: floating point `2.0`, expected i64");
}

TEST(JsonRead, ListsMapsAndFreeValues) {
    EXPECT_EQ(*vuro::json_read_string_list(parse(R"(["a",""])")), (std::vector<std::string>{"a", ""}));
    // One bad item fails the whole list, and the error is that item's own, with nothing about the
    // list around it.
    EXPECT_EQ(message_of(vuro::json_read_string_list(parse(R"(["a",1])"))),
              "invalid type: integer `1`, expected a string");
    EXPECT_EQ(message_of(vuro::json_read_string_list(JsonValue())), "invalid type: null, expected a sequence");

    auto map = vuro::json_read_map(parse(R"({"b":1,"a":{"z":1,"y":2},"b":2})"));
    ASSERT_TRUE(map);
    // Three members go in and two entries come out, because "b" is repeated.
    ASSERT_EQ(map->size(), 2u);
    EXPECT_EQ(map->begin()->first, "a");
    EXPECT_EQ(map->begin()->second.as_object()[0].key, "y");  // nested objects are key-ordered too
    EXPECT_EQ(map->at("b"), JsonValue(2));                    // a repeated key keeps the later value
    EXPECT_EQ(message_of(vuro::json_read_map(JsonValue::array())), "invalid type: sequence, expected a map");

    auto any = vuro::json_read_any(parse(R"([{"b":null,"a":-1}])"));
    EXPECT_EQ(*any, parse(R"([{"a":-1,"b":null}])"));
    // The value read here does not keep the positions of the parsed text, so it acts like one
    // built in code.
    EXPECT_FALSE(any->as_array()[0].begin().known());
}

TEST(JsonRead, NamedChoices) {
    constexpr std::array<std::string_view, 2> modes{"native", "scripted"};
    constexpr std::array<std::string_view, 3> shots{"never", "on-failure", "always"};
    struct Case {
        const char* text;
        std::span<const std::string_view> names;
        const char* expected;
    };
    // An object must have exactly one member, and repeats count, so "never" given twice is
    // refused. Next the name is looked up, and its payload comes last: {"Native":true} is reported
    // as an unknown variant, not as a bad payload. The payload may be null or an empty object. Two
    // names are joined by "or", while three are listed after "one of".
    const Case cases[] = {
        {R"("scripted")", modes, "ok"},
        {R"({"scripted":null})", modes, "ok"},
        {R"({"scripted":{}})", modes, "ok"},
        {R"({"scripted":1})", modes, "invalid type: integer `1`, expected unit"},
        {R"({"scripted":{"a":1}})", modes, "invalid type: map, expected unit"},
        {R"({})", modes, "invalid value: map, expected map with a single key"},
        {R"({"never":null,"never":null})", shots, "invalid value: map, expected map with a single key"},
        {R"("modal")", modes, "unknown variant `modal`, expected `native` or `scripted`"},
        {R"({"Native":true})", modes, "unknown variant `Native`, expected `native` or `scripted`"},
        {R"("on_failure")", shots, "unknown variant `on_failure`, expected one of `never`, `on-failure`, `always`"},
        {"1", modes, "invalid type: integer `1`, expected string or map"},
        {"null", shots, "invalid type: null, expected string or map"},
        {R"(["always"])", shots, "invalid type: sequence, expected string or map"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(message_of(vuro::json_read_choice(parse(c.text), c.names)), c.expected) << c.text;
    // The result is the position of the name in the list passed in, so the order of that list
    // matters to callers.
    EXPECT_EQ(*vuro::json_read_choice(parse(R"({"always":{}})"), shots), 2u);

    constexpr std::array<std::string_view, 1> one{"only"};
    EXPECT_EQ(message_of(vuro::json_read_variant_name(JsonValue("x"), one)), "unknown variant `x`, expected `only`");
    // This reader names a different expectation from json_read_choice, which asks for "string or
    // map".
    EXPECT_EQ(message_of(vuro::json_read_variant_name(JsonValue(5), one)),
              "invalid type: integer `5`, expected variant identifier");
}

// A small struct read through json_read_struct: "id" required, "n" an
// optional u32, "flag" a boolean defaulting to false.
struct Sample {
    std::string id;
    // Holds 64 bits because that is what the unsigned reader returns; the u32 limit is applied
    // when the field is read. It stays empty when "n" is absent or null.
    std::optional<std::uint64_t> n;
    bool flag = false;
};

// The order matters twice: the index passed to the callback in read_sample is a position in this
// array, and a struct written as a JSON array supplies its values in the same order. Reordering
// means changing the switch too.
constexpr std::array<JsonField, 3> kSampleFields{{{"id", true}, {"n", false}, {"flag", false}}};

// Fills a local Sample field by field and returns it only if no error came back, so a half-filled
// one never reaches the caller. The streamed flag is passed on in the shape and changes how a
// surplus array element is reported.
JsonResult<Sample> read_sample(const JsonValue& body, bool streamed = false) {
    JsonStructShape shape{"struct Sample", kSampleFields, streamed};
    Sample out;
    auto error =
        vuro::json_read_struct(body, shape, [&](std::size_t index, const JsonValue& value) -> std::optional<JsonError> {
            // Each branch returns nullopt to carry on, or the error of its scalar reader to stop
            // the read.
            switch (index) {
                case 0: {
                    auto id = vuro::json_read_string(value);
                    if (!id) return id.error();
                    out.id = *id;
                    return std::nullopt;
                }
                case 1: {
                    // Null is let through here and leaves n empty. The flag branch has no such
                    // test, so null there is refused as not a boolean.
                    if (value.is_null()) return std::nullopt;
                    auto n = vuro::json_read_unsigned(value, 4294967295u, "u32");
                    if (!n) return n.error();
                    out.n = *n;
                    return std::nullopt;
                }
                default: {
                    auto flag = vuro::json_read_bool(value);
                    if (!flag) return flag.error();
                    out.flag = *flag;
                    return std::nullopt;
                }
            }
        });
    if (error) return std::unexpected(*error);
    return out;
}

// On success the optional parts are added only when set, so "ok a" also shows that n stayed empty
// and flag stayed false.
std::string read_sample_text(std::string_view text, bool streamed = false) {
    auto result = vuro::json_read_text(text, [&](const JsonValue& v) { return read_sample(v, streamed); });
    if (!result) return result.error().to_string();
    return "ok " + result->id + (result->n ? " n=" + std::to_string(*result->n) : "") + (result->flag ? " flag" : "");
}

TEST(JsonRead, StructBodiesInObjectAndArrayForm) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // A missing field is known only at the closing brace, hence column 2 for {}, and that is why
    // the bad "n" is reported before the missing "id". A duplicate is noticed at the end of the
    // second key, column 14, before its value is looked at. The array form may stop early if what
    // remains is not required, so ["a"] passes while [] does not.
    const Case cases[] = {
        {R"({"flag":true,"id":"a"})", "ok a flag"},
        {R"({"id":"a","ID":5,"note":[1,{"x":null}]})", "ok a"},  // unknown keys are passed over unread
        {R"({"n":null,"id":"a"})", "ok a"},
        {R"({})", "missing field `id` at line 1 column 2"},
        {R"({"n":1.5})", "invalid type: floating point `1.5`, expected u32 at line 1 column 8"},  // a bad value wins
        {R"({"id":"a","id":"b"})", "duplicate field `id` at line 1 column 14"},
        {R"({"id":"a","flag":null})", "invalid type: null, expected a boolean at line 1 column 21"},
        {R"(["a"])", "ok a"},
        {R"(["a",7,true])", "ok a n=7 flag"},
        {R"([])", "invalid length 0, expected struct Sample with 3 elements at line 1 column 2"},
        {R"(["a",null,false,1])", "invalid length 4, expected 3 elements in sequence at line 1 column 18"},
        {R"("a")", "invalid type: string \"a\", expected struct Sample at line 1 column 3"},
        {R"([5])", "invalid type: integer `5`, expected a string at line 1 column 2"},
        {R"({"id":[1]})", "invalid type: sequence, expected a string at line 1 column 7"},
    };
    for (const auto& c : cases) EXPECT_EQ(read_sample_text(c.text), c.expected) << c.text;

    // The same text fails in the table above with a length of 4, reported at the closing bracket
    // in column 18. When streamed, it fails at the surplus element itself, in column 17.
    EXPECT_EQ(read_sample_text(R"(["a",null,false,1])", true), "trailing characters at line 1 column 17");
    EXPECT_EQ(message_of(read_sample(*vuro::json_parse(R"({"flag":1})"))),
              "invalid type: integer `1`, expected a boolean");
}

TEST(JsonRead, ProblemsAreReportedInTheOrderAStreamingReaderMeetsThem) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Whatever a reader going from left to right would meet first is reported. In {"id":[1 @ the
    // list is already the wrong type at its opening bracket, column 7, so the stray character
    // after it is not mentioned. Unknown keys need valid syntax all the same, as the "x" case
    // shows.
    const Case cases[] = {
        // A bad value before a syntax error wins over it.
        {R"({"n":-1,"id":)", "invalid value: integer `-1`, expected u32 at line 1 column 7"},
        {R"({"id":[1 @)", "invalid type: sequence, expected a string at line 1 column 7"},
        {R"({"flag":true,"n":[)", "invalid type: sequence, expected u32 at line 1 column 18"},
        // A syntax error wins over what is only known at the end.
        {R"({"flag":true,"n":)", "EOF while parsing a value at line 1 column 17"},
        {R"({"flag":true)", "EOF while parsing an object at line 1 column 12"},
        {R"({"id":"a","id":)", "duplicate field `id` at line 1 column 14"},
        {R"(["a",1)", "EOF while parsing a list at line 1 column 6"},
        {R"({"x":[},"id":"a"})", "expected value at line 1 column 7"},
        // Trailing characters come last.
        {R"({"id":"a"} x)", "trailing characters at line 1 column 12"},
        {R"({"id":5} x)", "invalid type: integer `5`, expected a string at line 1 column 7"},
        {"", "EOF while parsing a value at line 1 column 0"},
    };
    for (const auto& c : cases) EXPECT_EQ(read_sample_text(c.text), c.expected) << c.text;
}

// The body is assembled with set() and has no source positions, so to_string() leaves out the line
// and column and ends with the message.
TEST(JsonRead, InMemoryValuesGiveErrorsWithoutPosition) {
    JsonValue body = JsonValue::object();
    body.set("id", 3);
    auto result = read_sample(body);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().to_string(), "invalid type: integer `3`, expected a string");
}

}  // namespace
}  // namespace json_read_test
