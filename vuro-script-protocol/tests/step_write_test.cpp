// Write-then-read round trips for every operation, and the writer's rules.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "vuro/base/json_parse.hpp"
#include "vuro/base/json_write.hpp"
#include "vuro/script_protocol/request.hpp"
#include "vuro/script_protocol/step_json.hpp"

namespace step_write_test {
namespace {

using namespace vuro::step;
using vuro::JsonMap;
using vuro::JsonValue;
using vuro::Step;

// Checks that each step operation survives being written to JSON and read back, and pins the exact
// text the writer produces. Two helpers supply the data: this one builds an argument map that
// several steps share, and every_operation holds the sample steps. The round-trip tests compare
// whole Step values, while the later tests compare literal strings, because key order, omitted
// fields and number spelling don't show in a comparison of steps. Values the writer can't
// represent are tested apart, since they don't come back equal.
JsonMap args() {
    JsonMap map;
    map.emplace("count", JsonValue(2));
    // The embedded quote makes the writer escape a string inside a nested map; unescaped, it would
    // end the string early and the text would not parse.
    map.emplace("name", JsonValue("x\"y"));
    return map;
}

// One step of every operation, fields set away from their defaults where
// the field allows it.
std::vector<Step> every_operation() {
    // The parse result is dereferenced unchecked, so this literal must stay valid JSON.
    JsonValue expected = *vuro::json_parse(R"({"a":[1,-2,0.5,"s",null,true],"b":{"c":{}}})");
    // Several integers sit at the limits of their types, such as 4294967295 and
    // 18446744073709551615, where a detour through double or a narrower type would change the
    // value. The lowest signed 64-bit number is spelled as a subtraction because
    // 9223372036854775808 alone doesn't fit that type.
    return {
        IdCatalog{},
        IdMounted{},
        WaitFor{"list", 2.5},
        WaitIdle{},
        MemoryUsage{536870912},
        MemoryWatch{250},
        ScrollTo{"feed", "bottom", 1.5, -2},
        Tap{"ok", true, 4294967295u, Point{10, 20.5}, {"shift", "cmd"}},
        Key{"Enter", "search", {"control"}},
        Drag{"list", Point{0, 0}, Point{5, 300}, 0, {"alt"}},
        Hover{"row", Point{1, 2}, true},
        Pan{"map", Point{-10, 4}, 3},
        Pinch{"map", 0.25, 8},
        Rotate{"map", -90, std::nullopt},
        Submit{"form"},
        Input{"search", "a\nb", "find_count", args()},
        SetValue{"slider", 0.1},
        Toggle{"switch", false},
        Activate{"list", 18446744073709551615u},
        Select{"picker", -9223372036854775807 - 1, true},
        Reorder{"list", 3, 0},
        Undo{},
        Redo{},
        Expand{"tree", "docs", false},
        TreeMove{"tree", "a", "b", 2},
        DeleteRow{"list", 7},
        SwipeRow{"list", 1, "leading", 2, "Delete", "delete_label"},
        WebEval{"web", "document.title", "Pel", "Pellix", 0},
        ContextMenu{"list.row", true, "menu.copy", "Copy", "copy_key", std::vector<std::string>{"Edit", ""}},
        Menu{"quit", "Quit", "quit_key", std::vector<std::string>{}},
        Toolbar{"zoom", "125", "zoom_key", args(), true, 1, true},
        AssertVisible{"a"},
        AssertMissing{"b"},
        AssertHidden{"c"},
        AssertText{"title", "Hello", "hello_key", args(), 1e-7},
        AssertValue{"field", expected},
        AssertFrame{"list", 100, 200, 0, -1, "root", 0.5},
        SamplePixel{"canvas", 0.5, 1, "#ff00AA", 0},
        AssertOpenedUrl{"https://example.com/a?b=c"},
        AssertAnnounced{"Saved \u2068x\u2069"},
        AssertNative{"x", "Save", 1000.5, true, false, true},
        AssertNoPlaceholders{{"vuro.chart", "vuro.map"}},
        CloseWindow{"settings"},
        Screenshot{"home", "main", false},
        Pause{1e300},
        DeepLink{"app://library/history"},
        OpenUrl{"https://example.com/"},
        Navigate{"settings"},
        NavBack{true},
        AssertRoute{"home"},
        DialogMode{vuro::ModalMode::scripted},
        AssertNotPresented{},
        AssertPresented{"Sign in"},
        Respond{-1, "yes", "/tmp/x", true},
        A11yAudit{"main"},
        Tests{},
        RunTests{{"Nav*", "Tabs"}, vuro::ShotPolicy::always, 30, 2.5},
        Focus{"field", false},
        AssertFocused{"field", true},
        ExpectExit{0.5},
        SizeClass{"extra-large", "compact"},
        Resize{1024, 768, true},
    };
}

TEST(StepWrite, EveryOperationReadsBackAsWritten) {
    const auto steps = every_operation();
    // Holds variant positions, so a repeated operation counts once and the final size check fails
    // if an operation has no sample in the list.
    std::set<std::size_t> positions;
    for (const Step& step : steps) {
        positions.insert(step.index());
        const JsonValue written = vuro::ser_step_to_json(step);
        const std::string text = vuro::json_write(written);
        // Stops the test here if the value is no object, because the next check dereferences the
        // result of a key lookup.
        ASSERT_TRUE(written.is_object()) << text;
        EXPECT_EQ(*written.find("op"), JsonValue(vuro::ser_step_op_name(step))) << text;

        auto from_text = vuro::read_step_from_text(text);
        ASSERT_TRUE(from_text) << text << ": " << from_text.error().to_string();
        EXPECT_EQ(*from_text, step) << text;

        // Reads the value directly, with no text in between, so both readers must agree on the
        // same step.
        auto from_value = vuro::read_step_from_value(written);
        ASSERT_TRUE(from_value) << text;
        EXPECT_EQ(*from_value, step) << text;

        // Splices the step's text in as a nested object; for Undo the request becomes
        // {"token":"t","step":{"op":"undo"}}.
        auto request = vuro::read_request(R"({"token":"t","step":)" + text + "}");
        ASSERT_TRUE(request) << text;
        EXPECT_EQ(request->step, step) << text;
    }
    EXPECT_EQ(positions.size(), vuro::kStepOperationCount);
}

TEST(StepWrite, DefaultStepsReadBackToo) {
    // Steps with every field at its initial value: absent optionals are
    // written as null and read back as none.
    auto default_step = []<std::size_t... P>(std::index_sequence<P...>) {
        // Expands to one value-initialized step for each index from 0 up to the operation count,
        // so a new operation is covered here without editing a list.
        return std::vector<Step>{Step(std::in_place_index<P>)...};
    };
    for (const Step& step : default_step(std::make_index_sequence<vuro::kStepOperationCount>{})) {
        const std::string text = vuro::json_write(vuro::ser_step_to_json(step));
        auto back = vuro::read_step_from_text(text);
        ASSERT_TRUE(back) << text << ": " << back.error().to_string();
        EXPECT_EQ(*back, step) << text;
    }
}

TEST(StepWrite, KeysAscendAndConditionalBooleans) {
    auto text = [](const Step& step) { return vuro::json_write(vuro::ser_step_to_json(step)); };
    // The id is given first, yet "at" leads the output: keys are sorted by name, not by field
    // order. A tap writes if_present even when it is false.
    EXPECT_EQ(text(Tap{"save", false, std::nullopt, std::nullopt, {}}),
              R"({"at":null,"id":"save","if_present":false,"modifiers":[],"op":"tap","repeat":null})");
    // Unlike a tap, a select leaves if_present out when it is false; when true, it takes its
    // sorted place between id and index.
    EXPECT_EQ(text(Select{"list", 2, false}), R"({"id":"list","index":2,"op":"select"})");
    EXPECT_EQ(text(Select{"list", 2, true}), R"({"id":"list","if_present":true,"index":2,"op":"select"})");
    EXPECT_EQ(text(NavBack{false}), R"({"op":"nav_back"})");
    EXPECT_EQ(text(NavBack{true}), R"({"native":true,"op":"nav_back"})");
    EXPECT_EQ(text(Undo{}), R"({"op":"undo"})");
    // A floating-point field keeps a fraction even for a whole number, so 3 is written as 3.0.
    EXPECT_EQ(text(SetValue{"s", 3}), R"({"id":"s","op":"set_value","value":3.0})");
    EXPECT_EQ(text(DialogMode{vuro::ModalMode::native}), R"({"mode":"native","op":"dialog_mode"})");
    EXPECT_EQ(text(RunTests{}),
              R"({"case_timeout_secs":null,"filter":[],"op":"run_tests","shots":"on-failure","timeout_secs":null})");
    EXPECT_EQ(text(RunTests{{}, vuro::ShotPolicy::never, std::nullopt, std::nullopt}),
              R"({"case_timeout_secs":null,"filter":[],"op":"run_tests","shots":"never","timeout_secs":null})");
    // An integer field gets neither a fraction nor an exponent, however many zeros it has.
    EXPECT_EQ(text(MemoryUsage{1000000000}), R"({"fail_if_above":1000000000,"op":"memory_usage"})");
    // Comparing text matters for the sign of zero: -0.0 equals 0.0 as a number, so a round trip
    // would not notice its loss.
    EXPECT_EQ(text(Drag{"l", Point{1e16, 1e-7}, Point{-0.0, 3}, std::nullopt, {}}),
              R"({"from":[1e16,1e-7],"id":"l","modifiers":[],"op":"drag","steps":null,"to":[-0.0,3.0]})");
}

TEST(StepWrite, FloatsThatAreNotFiniteBecomeNull) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    auto text = [](const Step& step) { return vuro::json_write(vuro::ser_step_to_json(step)); };

    // JSON has no spelling for infinity or NaN, so both turn into null, just like an absent
    // optional.
    EXPECT_EQ(text(Resize{inf, nan, false}), R"({"height":null,"op":"resize","restore":false,"width":null})");
    // The infinite size comes back as none, so the expected step differs from the one written.
    EXPECT_EQ(*vuro::read_step_from_text(text(Resize{inf, 2, false})), Step(Resize{std::nullopt, 2, false}));

    // Null replaces just the bad coordinate, and the pair keeps its two elements.
    EXPECT_EQ(text(Pan{"m", Point{nan, 1}, std::nullopt}), R"({"by":[null,1.0],"id":"m","op":"pan","steps":null})");
    // A required float written as null does not read back.
    auto set_value = vuro::read_step_from_text(text(SetValue{"s", -inf}));
    // The error may be read only when the result holds no value, so the test must stop here
    // otherwise.
    ASSERT_FALSE(set_value);
    EXPECT_EQ(set_value.error().message, "invalid type: null, expected f64");
}

TEST(StepWrite, OpNamesComeFromTheDeclaredTable) {
    EXPECT_EQ(vuro::ser_step_op_name(Step(A11yAudit{})), "a11y_audit");
    EXPECT_EQ(vuro::ser_step_op_name(Step(Resize{})), "resize");
    EXPECT_EQ(vuro::ser_step_op_name(Step(AssertNoPlaceholders{})), "assert_no_placeholders");
    // The position counts from zero and shifts if an operation is inserted or removed ahead of
    // this one in the variant.
    EXPECT_EQ(Step(A11yAudit{}).index(), 54u);
}

}  // namespace
}  // namespace step_write_test
