/*
 * Pins the bounds between size classes, and the debug text of a size class.
 */
#include "vuro/core/size_class.hpp"

#include <limits>

#include <gtest/gtest.h>

namespace vuro {
namespace size_class_test {
namespace {

TEST(SizeClassTest, EachBoundBelongsToTheHigherClass) {
    struct Case {
        double width;
        double height;
        SizeClass expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Widths change class at 600, 840, 1200 and 1600, heights at 480 and 900, and the two are
    // judged apart: 1200 by 0 is Large and Compact. Zero, negative and NaN sizes fall into the
    // lowest class, so a caller gets a class for them too.
    const Case cases[] = {
        {599.9, 479.9, {WidthClass::Compact, HeightClass::Compact}},
        {600, 480, {WidthClass::Medium, HeightClass::Medium}},
        {839.9, 899.9, {WidthClass::Medium, HeightClass::Medium}},
        {840, 900, {WidthClass::Expanded, HeightClass::Expanded}},
        {1199.9, 5000, {WidthClass::Expanded, HeightClass::Expanded}},
        {1200, 0, {WidthClass::Large, HeightClass::Compact}},
        {1600, -1, {WidthClass::ExtraLarge, HeightClass::Compact}},
        {nan, nan, {WidthClass::Compact, HeightClass::Compact}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(size_class_from_size(c.width, c.height), c.expected) << c.width << " x " << c.height;
    }
}

TEST(SizeClassTest, DebugFormNamesTheTypeFieldsAndClasses) {
    EXPECT_EQ(size_class_debug({WidthClass::ExtraLarge, HeightClass::Medium}),
              "SizeClass { width: ExtraLarge, height: Medium }");
}

}  // namespace
}  // namespace size_class_test
}  // namespace vuro
