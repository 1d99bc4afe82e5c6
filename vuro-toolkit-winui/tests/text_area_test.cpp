// Native handle registries and the text area's line-bounded height.
#include "toolkit_fixture.hpp"
#include "vuro/core/piece_props.hpp"
#include "vuro/toolkit/element_factory.hpp"
#include "vuro/toolkit/element_operations.hpp"
#include "vuro/toolkit/native_registry.hpp"
#include "vuro/toolkit/props_updates.hpp"
#include "vuro/xaml/fake_controls.hpp"
#include "vuro/xaml/xaml.h"

namespace vuro::testing {
namespace text_area_test {
namespace {

// The empty tags make each registry a type of its own, so one handle can have a separate entry in
// each.
struct FirstTag {};
struct SecondTag {};
using First = NativeRegistry<int, FirstTag>;
using Second = NativeRegistry<std::string, SecondTag>;

TEST_F(ToolkitTest, RegistriesReplaceAndForgetByHandle) {
    // Plain numbers cast to the handle type: they serve as keys and point at no element.
    auto* a = reinterpret_cast<VuroXamlHandle>(std::uintptr_t{0x10});
    auto* b = reinterpret_cast<VuroXamlHandle>(std::uintptr_t{0x20});
    EXPECT_FALSE(First::insert(a, 1));
    // Inserting returns the value it replaces, or nothing when the handle is new.
    EXPECT_EQ(First::insert(a, 2), 1);
    EXPECT_EQ(First::get(a), 2);
    Second::insert(a, "x");
    Second::insert(b, "y");
    // One call clears the handle from both registries and leaves the entry under b in place.
    tk_forget_native_handle(a);
    EXPECT_FALSE(First::get(a));
    EXPECT_FALSE(Second::take(a));
    EXPECT_EQ(Second::take(b), "y");
    tk_forget_native_handle(reinterpret_cast<VuroXamlHandle>(std::uintptr_t{0x30}));
}

TEST_F(ToolkitTest, TextAreaHeightStaysBetweenItsLineBounds) {
    struct Case {
        std::uint32_t min_lines;
        std::uint32_t max_lines;
        double low;
        double high;
    };
    // The bounds follow 20 per line plus 12: three lines give 72, one to five give 32 to 112, and
    // four give 92. A maximum of 0 means no upper limit, so 1e9 merely stands for a huge height.
    const Case cases[] = {
        {3, 0, 72, 1e9}, {1, 5, 32, 112}, {4, 2, 92, 92},  // a maximum below the minimum is raised to it
    };
    for (const Case& c : cases) {
        TextAreaProps props;
        props.min_lines = c.min_lines;
        props.max_lines = c.max_lines;
        VuroXamlHandle area = tk_create_element("vuro.text_area", AnyBox(props), 5);
        const Size size = tk_measure_element(area, "vuro.text_area", {});
        EXPECT_EQ(size.width, 300);
        EXPECT_GE(size.height, c.low);
        EXPECT_LE(size.height, c.high);
        // Without an offered width the area asks for 300; an offer of 100 is raised to the minimum
        // of 160.
        EXPECT_EQ(tk_measure_element(area, "vuro.text_area", {100, std::nullopt}).width, 160);
        tk_release_element(area);
    }
}

TEST_F(ToolkitTest, TextAreaTakesItsTextFromEitherUpdate) {
    VuroXamlHandle area = tk_create_element("vuro.text_area", AnyBox(TextAreaProps{"a"}), 5);
    tk_update_props(area, "vuro.text_area", AnyBox(TextUpdate{TextUpdate::Text{"b"}}), {});
    EXPECT_EQ(xaml::fake::control_prop(area, "text"), "b");
    // A whole new property record replaces the text just as the narrow text update does, so both
    // forms must reach the same control property.
    tk_update_props(area, "vuro.text_area", AnyBox(TextAreaProps{"c"}), {});
    EXPECT_EQ(xaml::fake::control_prop(area, "text"), "c");
    tk_release_element(area);
}

}  // namespace
}  // namespace text_area_test
}  // namespace vuro::testing
