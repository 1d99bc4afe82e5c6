/*
 * Checks colour conversion, colour text, the choice of a contrasting colour and the validation of
 * calendar dates. Each test passes fixed inputs to one or two functions and compares the results,
 * with no state shared between them. Colours from the HSL functions go through expect_near, since
 * their arithmetic may leave tiny rounding errors.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vuro/spec/color.hpp"

namespace vuro {
namespace color_test {
namespace {

void expect_near(const Color& got, const Color& want) {
    EXPECT_NEAR(got.red, want.red, 1e-12);
    EXPECT_NEAR(got.green, want.green, 1e-12);
    EXPECT_NEAR(got.blue, want.blue, 1e-12);
    // Alpha is compared exactly because it should pass through without arithmetic.
    EXPECT_EQ(got.alpha, want.alpha);
}

TEST(Color, HslPrimaries) {
    expect_near(spec_color_hsl(0, 1, 0.5), {1, 0, 0, 1});
    expect_near(spec_color_hsl(120, 1, 0.5), {0, 1, 0, 1});
    expect_near(spec_color_hsl(240, 1, 0.5), {0, 0, 1, 1});
}

TEST(Color, HueWrapsAndSaturationLightnessClamp) {
    const Color zero = spec_color_hsl(0, 0.55, 0.48);
    for (double hue : {360.0, 720.0, -360.0}) expect_near(spec_color_hsl(hue, 0.55, 0.48), zero);
    // Hues are degrees on a circle, so -120 + 360 = 240.
    expect_near(spec_color_hsl(-120, 0.7, 0.4), spec_color_hsl(240, 0.7, 0.4));
    // With zero saturation the hue has no effect and all three channels equal the lightness.
    expect_near(spec_color_hsl(77, 0, 0.3), {0.3, 0.3, 0.3, 1});
    expect_near(spec_color_hsl(200, 1.5, 0.4), spec_color_hsl(200, 1, 0.4));
    expect_near(spec_color_hsl(200, 0.5, -0.2), {0, 0, 0, 1});
    // Unlike saturation and lightness, alpha is not clamped, so 2 comes back unchanged.
    EXPECT_EQ(spec_color_hsla(10, 0.5, 0.5, 2).alpha, 2);
}

TEST(Color, Text) {
    EXPECT_EQ(spec_color_text({1, 1, 1, 1}), "1 1 1 1");
    EXPECT_EQ(spec_color_text({0.5, 0.25, 0, 1}), "0.5 0.25 0 1");
    EXPECT_EQ(spec_color_text({0.1, 1e20, std::numeric_limits<double>::quiet_NaN(), -INFINITY}),
              "0.1 100000000000000000000 NaN -inf");
}

TEST(Color, ContrastChoosesBlackOrWhite) {
    const Color black{0, 0, 0, 1};
    const Color white{1, 1, 1, 1};
    EXPECT_EQ(spec_contrast_color({1, 1, 1, 1}), black);
    EXPECT_EQ(spec_contrast_color({1, 0, 0, 1}), black);
    // Mid grey already takes black. Pure red does too while pure blue takes white, so the channels
    // do not count equally.
    EXPECT_EQ(spec_contrast_color({0.5, 0.5, 0.5, 1}), black);
    EXPECT_EQ(spec_contrast_color({0, 0, 0, 1}), white);
    EXPECT_EQ(spec_contrast_color({0, 0, 1, 1}), white);
    // Alpha plays no part: fully transparent blue gets the same answer as opaque blue.
    EXPECT_EQ(spec_contrast_color({0, 0, 1, 0}), white);
    EXPECT_EQ(spec_contrast_color({2, 2, 2, 1}), black);
}

TEST(CalendarDate, OnlyExistingDates) {
    struct Case {
        std::int32_t year;
        std::uint8_t month, mday;
        bool exists;
    };
    // A year divisible by 100 is a leap year only if 400 divides it too, so 1900 fails and 2000
    // passes. The rule carries on below zero: -400 has a 29 February, -100 has not.
    const Case cases[] = {
        {2024, 2, 29, true}, {2023, 2, 29, false}, {1900, 2, 29, false}, {2000, 2, 29, true},
        {-400, 2, 29, true}, {-100, 2, 29, false}, {2024, 0, 1, false},  {2024, 13, 1, false},
        {2024, 1, 0, false}, {2024, 4, 31, false}, {2024, 4, 30, true},  {2024, 12, 31, true},
    };
    for (const Case& c : cases) {
        const auto date = spec_date_from_ymd(c.year, c.month, c.mday);
        // The casts to int matter because a std::uint8_t would be printed as a character.
        EXPECT_EQ(date.has_value(), c.exists) << c.year << "-" << int(c.month) << "-" << int(c.mday);
        if (date) {
            EXPECT_EQ(*date, (CalendarDate{c.year, c.month, c.mday}));
        }
    }
}

}  // namespace
}  // namespace color_test
}  // namespace vuro
