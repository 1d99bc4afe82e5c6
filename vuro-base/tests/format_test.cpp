/*
 * Pins the exact text that the formatting helpers give for strings, composite values and doubles.
 * The composite test works from the inside out: text made by one helper goes into the next as a
 * finished field and must come out unchanged, quotes included. The last test fixes no spelling and
 * parses each form back instead, so it checks that no precision is lost whatever layout is chosen.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "vuro/base/format.hpp"

namespace format_test {
namespace {

TEST(DebugString, EscapesQuotesBackslashesAndControls) {
    struct Case {
        // A std::string, so that a case can carry a NUL byte: the explicit length 7 counts three
        // letters, the NUL and three more letters.
        std::string text;
        const char* expected;
    };
    const Case cases[] = {
        {"a\"b", R"("a\"b")"},
        {"C:\\dir", R"("C:\\dir")"},
        {"t\tr\rn\n", R"("t\tr\rn\n")"},
        {std::string("nul\0end", 7), R"("nul\0end")"},
        {"\x1b[0m\x7f", R"("\u{1b}[0m\u{7f}")"},
        {"\xC2\x85 next line", R"("\u{85} next line")"},  // a C1 control
        {"it's é ✓", "\"it's é ✓\""},                     // single quotes and printable non-ASCII stay
        {"bad\xFF", "\"bad\xEF\xBF\xBD\""},               // ill-formed UTF-8 is U+FFFD
        {"", "\"\""},
    };
    for (const auto& c : cases) EXPECT_EQ(vuro::debug_string(c.text), c.expected) << c.expected;
}

TEST(DebugForms, OptionStructTupleAndList) {
    EXPECT_EQ(vuro::debug_option(std::optional<std::string>{}), "None");
    EXPECT_EQ(vuro::debug_option(std::optional<std::string>{"C:\\x"}), R"(Some("C:\\x"))");
    EXPECT_EQ(vuro::debug_option(std::optional<int>{3}, [](int v) { return std::to_string(v); }), "Some(3)");

    EXPECT_EQ(vuro::debug_struct("SizeClass", {{"width", "Expanded"}, {"height", "Medium"}}),
              "SizeClass { width: Expanded, height: Medium }");
    EXPECT_EQ(vuro::debug_struct("Unit", {}), "Unit");
    std::string id = vuro::debug_tuple("SourceId", {vuro::debug_string("easyprivacy")});
    EXPECT_EQ(id, R"(SourceId("easyprivacy"))");
    std::vector<std::string> results{vuro::debug_tuple("", {id, "NotModified"})};
    EXPECT_EQ(vuro::debug_struct("UpdateReport", {{"results", vuro::debug_list(results)}, {"recompiled", "false"}}),
              R"(UpdateReport { results: [(SourceId("easyprivacy"), NotModified)], recompiled: false })");
    // With one element, a nameless tuple keeps a trailing comma, while the named SourceId above
    // has none.
    EXPECT_EQ(vuro::debug_tuple("", {"1"}), "(1,)");
    EXPECT_EQ(vuro::debug_list({}), "[]");
}

TEST(FloatForms, DisplayDebugAndJson) {
    struct Case {
        double value;
        // Null skips the display check; 1.5e300 uses this, as its plain form would run to 301
        // digits.
        const char* display;
        const char* debug;
        const char* json;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The forms part at different sizes. Debug and JSON write 9.5e15 out but give 1e16 an
    // exponent. At the small end debug already has an exponent at 1e-5, where JSON still writes
    // the zeros; by 1.5e-7 JSON has one too. Only JSON turns NaN and the infinities into null.
    const Case cases[] = {
        {1.0, "1", "1.0", "1.0"},
        {0.0, "0", "0.0", "0.0"},
        {-0.0, "-0", "-0.0", "-0.0"},
        {-8.0, "-8", "-8.0", "-8.0"},
        {100.5, "100.5", "100.5", "100.5"},
        {128.0 / 255.0, "0.5019607843137255", "0.5019607843137255", "0.5019607843137255"},
        {0.1 + 0.2, "0.30000000000000004", "0.30000000000000004", "0.30000000000000004"},
        {1e16, "10000000000000000", "1e16", "1e16"},
        {9.5e15, "9500000000000000", "9500000000000000.0", "9500000000000000.0"},
        {1e23, "100000000000000000000000", "1e23", "1e23"},
        {1.5e300, nullptr, "1.5e300", "1.5e300"},
        {1e-4, "0.0001", "0.0001", "0.0001"},
        {1e-5, "0.00001", "1e-5", "0.00001"},
        {1.5e-5, "0.000015", "1.5e-5", "0.000015"},
        {1.5e-7, "0.00000015", "1.5e-7", "1.5e-7"},
        {-2.5e-10, "-0.00000000025", "-2.5e-10", "-2.5e-10"},
        {std::nan(""), "NaN", "NaN", "null"},
        {inf, "inf", "inf", "null"},
        {-inf, "-inf", "-inf", "null"},
    };
    for (const auto& c : cases) {
        if (c.display) {
            EXPECT_EQ(vuro::format_f64(c.value), c.display) << c.debug;
        }
        EXPECT_EQ(vuro::format_f64_debug(c.value), c.debug);
        EXPECT_EQ(vuro::format_f64_json(c.value), c.json) << c.debug;
    }
    // A huge whole number is its shortest digits followed by zeros, never an exponent.
    EXPECT_EQ(vuro::format_f64(1e300), "1" + std::string(300, '0'));
}

TEST(FloatForms, EveryFormReadsBack) {
    // The list opens with the smallest subnormal, the smallest normal and the largest finite
    // double. 9007199254740993 is 2^53 + 1, which no double can hold, so the literal itself rounds
    // to 9007199254740992 and that value must come back.
    const double values[] = {
        5e-324,   2.2250738585072014e-308, 1.7976931348623157e308, 0.3, 123456.789e-9, 9007199254740993.0, 4.35,
        1.0 / 3.0};
    for (double v : values) {
        for (const std::string& text : {vuro::format_f64(v), vuro::format_f64_debug(v), vuro::format_f64_json(v)}) {
            double back = 0;
            auto r = std::from_chars(text.data(), text.data() + text.size(), back);
            EXPECT_EQ(r.ec, std::errc()) << text;
            EXPECT_EQ(back, v) << text;
        }
    }
}

}  // namespace
}  // namespace format_test
