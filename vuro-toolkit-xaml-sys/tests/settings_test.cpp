// Chrome records, theme values, easing and the control baseline.
#include <gtest/gtest.h>

#include <cmath>

#include "common/chrome.hpp"
#include "common/easing.hpp"
#include "common/theme_state.hpp"

namespace settings_test {
namespace {

using namespace vuro::xaml;

// A null record is accepted and means the defaults: a caller that passes no chrome gets mode 0, no
// material, a kept frame and a resizable window, not an error.
TEST(Chrome, NullRecordIsTheStandardResizableFrame) {
    const ChromeSettings settings = resolve_chrome(nullptr);
    EXPECT_EQ(settings.mode, 0);
    EXPECT_EQ(settings.material, Material::None);
    EXPECT_TRUE(settings.keep_frame);
    EXPECT_TRUE(settings.resizable);
    EXPECT_EQ(settings.position, 0);
}

TEST(Chrome, UnknownValuesFallBack) {
    struct Case {
        VuroXamlChrome chrome;
        std::int32_t mode;
        std::int32_t backdrop_type;
        std::int32_t position;
    };
    // Each row holds the raw record, then the expected mode, backdrop type and position. Mode 5
    // and position 9 both fall back to 0. The third value is mapped, not passed through: 1 becomes
    // backdrop type 4, 2 becomes 3 and 7 becomes 2.
    const Case cases[] = {
        {{5, 0, 0, 1, 1, 0, 0, 0}, 0, 0, 0},
        {{1, 2, 7, 1, 1, 1, 0, 0}, 1, 2, 1},  // material 7 is the main-window material
        {{2, 2, 1, 0, 0, 2, 10, 20}, 2, 4, 2},
        {{0, 2, 2, 1, 1, 9, 0, 0}, 0, 3, 0},
        {{0, 1, 1, 1, 1, 0, 0, 0}, 0, 0, 0},  // only 2 enables a material
    };
    for (const auto& c : cases) {
        const ChromeSettings settings = resolve_chrome(&c.chrome);
        EXPECT_EQ(settings.mode, c.mode);
        EXPECT_EQ(backdrop_type(settings.material), c.backdrop_type);
        EXPECT_EQ(settings.position, c.position);
    }
}

TEST(Chrome, ASecondaryWindowOpensOverItsOwnerAndInsideTheScreen) {
    const WindowBox screen{0, 0, 1440, 900};
    const WindowBox wide{0, 0, 1280, 800};
    const WindowBox narrow{0, 0, 600, 800};
    const WindowBox moved{900, 500, 600, 800};
    struct Case {
        const char* what;
        int width;
        int height;
        const WindowBox* owner;
        WindowBox area;
        WindowBox box;
    };
    // With an owner, the box is centred on it and then pushed back inside the area. For the wide
    // owner x is (1280 - 560) / 2 = 360 and y is (800 - 640) / 2 = 80. For the moved owner
    // centring gives 920, 580, which is cut to 1440 - 560 = 880 and 900 - 640 = 260. In the last
    // row the area's origin is added: 100 + (800 - 400) / 2 = 300.
    const Case cases[] = {
        {"centred over a wide owner", 560, 640, &wide, screen, {360, 80, 560, 640}},
        {"centred over a narrow owner", 560, 640, &narrow, screen, {20, 80, 560, 640}},
        {"kept on the screen by an owner near its edge", 560, 640, &moved, screen, {880, 260, 560, 640}},
        {"no owner: centred on the screen", 560, 640, nullptr, screen, {440, 130, 560, 640}},
        {"never larger than the screen", 2000, 1200, &wide, {0, 30, 1024, 738}, {0, 30, 1024, 738}},
        {"an area that does not start at the origin", 400, 300, nullptr, {100, 50, 800, 600}, {300, 200, 400, 300}},
    };
    for (const Case& c : cases) EXPECT_EQ(secondary_window_box(c.width, c.height, c.owner, c.area), c.box) << c.what;
}

TEST(Theme, ForcedThemeIsExactlyDarkOrLight) {
    EXPECT_EQ(forced_theme_from("dark"), theme_dark);
    EXPECT_EQ(forced_theme_from("light"), theme_light);
    // The match is exact, so case, prefixes and longer text all yield no theme, and null is a
    // valid input. The list type is spelled out because nullptr beside string literals would stop
    // the element type from being deduced. The failure text swaps null for a word, since a null
    // char pointer must not be streamed.
    for (const char* other :
         std::initializer_list<const char*>{"Dark", "LIGHT", "", "darkish", "dark-dark-dark-dark", nullptr})
        EXPECT_EQ(forced_theme_from(other), theme_none) << (other == nullptr ? "null" : other);
    EXPECT_EQ(requested_theme_from(2), theme_dark);
    EXPECT_EQ(requested_theme_from(3), theme_none);
}

// The rules are asked in argument order: the two themes of the first argument, then the optional
// flag, then the last flag. A rule that has no answer (theme_none or nullopt) passes the question
// on.
TEST(Theme, FirstRuleThatAnswersWins) {
    EXPECT_TRUE(effective_dark({theme_dark, theme_light}, false, false));
    EXPECT_FALSE(effective_dark({theme_light, theme_dark}, true, true));
    EXPECT_TRUE(effective_dark({theme_none, theme_dark}, false, false));
    EXPECT_TRUE(effective_dark({}, true, false));
    // A false in the optional flag is an answer and ends the search, so the last argument's true
    // is not reached; only nullopt lets it through.
    EXPECT_FALSE(effective_dark({}, false, true));
    EXPECT_TRUE(effective_dark({}, std::nullopt, true));
}

TEST(Easing, KindsAndEndpoints) {
    EXPECT_EQ(easing_from_code(7), Easing::Linear);
    EXPECT_EQ(easing_from_code(0), Easing::Linear);
    EXPECT_DOUBLE_EQ(ease(easing_from_code(7), 0.3), 0.3);
    for (auto easing : {Easing::QuadraticIn, Easing::QuadraticOut, Easing::QuadraticInOut, Easing::BackOut}) {
        EXPECT_NEAR(ease(easing, 0.0), 0.0, 1e-12);
        EXPECT_NEAR(ease(easing, 1.0), 1.0, 1e-12);
    }
    // The in curve is t squared, 0.5 * 0.5 = 0.25, and the out curve is its mirror, 1 - 0.25 =
    // 0.75. The in-out curve at 0.25 is 2 * 0.25 * 0.25 = 0.125.
    EXPECT_DOUBLE_EQ(ease(Easing::QuadraticIn, 0.5), 0.25);
    EXPECT_DOUBLE_EQ(ease(Easing::QuadraticOut, 0.5), 0.75);
    EXPECT_DOUBLE_EQ(ease(Easing::QuadraticInOut, 0.25), 0.125);
    EXPECT_GT(ease(Easing::BackOut, 0.8), 1.0);  // the back easing overshoots before settling
}

TEST(Baseline, LineBoxCentredInTheContentHeight) {
    // At size 14 the line box is 18.62 high and its baseline lies 12.04 below its top. Centred in
    // 32 that is (32 - 18.62) / 2 + 12.04 = 18.73.
    EXPECT_NEAR(control_baseline(0, 0, 32, 14), 18.73, 0.005);
    // A height of 10 is less than the line box, and the box then starts at the top instead of at a
    // negative offset.
    EXPECT_NEAR(control_baseline(0, 0, 10, 14), 12.04, 0.005);
    // The first two arguments are taken off the height, 32 - 4 - 2 = 26, and the first is added
    // back as the offset from the top.
    EXPECT_NEAR(control_baseline(4, 2, 32, 14), 4 + (26 - 18.62) / 2 + 12.04, 0.005);
    // Size 0 has no baseline, which is reported as -1.
    EXPECT_EQ(control_baseline(0, 0, 32, 0), -1);
}

}  // namespace
}  // namespace settings_test
