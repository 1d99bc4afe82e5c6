// The value-control renderers over the recording layer: what each reports to
// its node, the day count of dates, sizes and props checks.
#include "vuro/toolkit/value_controls.hpp"
#include "toolkit_fixture.hpp"
#include "vuro/testing/support.hpp"
#include "vuro/toolkit/element_factory.hpp"
#include "vuro/toolkit/element_operations.hpp"
#include "vuro/xaml/fake_controls.hpp"
#include "vuro/xaml/xaml.h"

namespace vuro::testing {
namespace value_controls_test {
namespace {

constexpr PackedNode kNode = 9;

class ValueControls : public ToolkitTest {
protected:
    // The renderers are installed outside the toolkit state, so the destructor replaces them with
    // an empty set for the tests that follow.
    ValueControls() { tk_renderers_install(tk_renderers_build(tk_value_control_registrations())); }
    ~ValueControls() override { tk_renderers_install({}); }
};

TEST(PickerDays, CountsFromTheEpochAndRefusesDatesThatDoNotExist) {
    EXPECT_EQ(tk_picker_days(1970, 1, 1), 0);
    EXPECT_EQ(tk_picker_days(1969, 12, 31), -1);
    // 10957 days lead to the start of 2000, then 31 for January and 29 for February, as 2000 is a
    // leap year: 11017.
    EXPECT_EQ(tk_picker_days(2000, 3, 1), 11017);
    // The remaining checks ask only whether there is a count, not which one.
    EXPECT_TRUE(tk_picker_days(2024, 2, 29));
    EXPECT_FALSE(tk_picker_days(2023, 2, 29));
    EXPECT_FALSE(tk_picker_days(2023, 13, 1));
    EXPECT_FALSE(tk_picker_days(2023, 4, 0));
}

TEST_F(ValueControls, EachControlReportsItsValueToItsNode) {
    VuroXamlHandle color = tk_create_element("vuro.piece.colorpicker", AnyBox(ColorProps{}), kNode);
    xaml::fake::user_color(color, 1, 1, 1, 1);
    // This reference points into events, so its fields are read before the clear below; clearing
    // also lets only_event work for the next control.
    const auto& named = only_event<PieceEvent::Named>(kNode);
    EXPECT_EQ(named.text, "1 1 1 1");
    EXPECT_EQ(named.name, "colorpicker:value");
    EXPECT_EQ(named.number, 0);
    events.clear();

    VuroXamlHandle time = tk_create_element("vuro.piece.timepicker", AnyBox(TimeProps{1, 0, 0}), kNode);
    // 86399 is 23:59:59, the last second of a day.
    xaml::fake::user_time(time, 86399);
    EXPECT_EQ(only_event<PieceEvent::Named>(kNode).number, 86399.0);
    events.clear();

    VuroXamlHandle date = tk_create_element("vuro.piece.datepicker", AnyBox(DateProps{}), kNode);
    // 2023 has no 29 February, so the control stays silent rather than reporting a nearby day.
    xaml::fake::user_date(date, VuroCivilDate{2023, 2, 29});
    EXPECT_TRUE(events.empty());
    xaml::fake::user_date(date, VuroCivilDate{1969, 12, 31});
    EXPECT_EQ(only_event<PieceEvent::Named>(kNode).number, -1.0);
    events.clear();

    VuroXamlHandle search = tk_create_element("vuro.piece.searchfield", AnyBox(SearchProps{}), kNode);
    // The literal is split because the hex escape would otherwise take in the "b" as another
    // digit.
    xaml::fake::user_text(search,
                          "a\xFF"
                          "b");
    EXPECT_EQ(only_event<PieceEvent::TextChanged>(kNode).text, "a\uFFFDb");

    for (VuroXamlHandle element : {color, time, date, search}) tk_release_element(element);
}

TEST_F(ValueControls, SearchFieldTakesTheProposedWidthAboveItsMinimum) {
    VuroXamlHandle search = tk_create_element("vuro.piece.searchfield", AnyBox(SearchProps{}), kNode);
    // A proposed width of 300 is taken as it is, while 50 is raised to the minimum of 160. With
    // nothing proposed, the height is still at least 32.
    EXPECT_EQ(tk_measure_element(search, "vuro.piece.searchfield", {300, std::nullopt}).width, 300);
    EXPECT_EQ(tk_measure_element(search, "vuro.piece.searchfield", {50, std::nullopt}).width, 160);
    EXPECT_GE(tk_measure_element(search, "vuro.piece.searchfield", {}).height, 32);
    tk_release_element(search);
}

TEST_F(ValueControls, PropsOfAnotherTypeStop) {
    // Wrong props stop the program here, with a message naming the expected type, where
    // tk_picker_create answers with a placeholder.
    EXPECT_EQ(stop_text([] { tk_create_element("vuro.piece.datepicker", AnyBox(TimeProps{}), kNode); }),
              "vuro renderer: props are not DateProps");
}

}  // namespace
}  // namespace value_controls_test
}  // namespace vuro::testing
