// The value helpers steps are read with.

#include <gtest/gtest.h>

#include "vuro/script/support.hpp"

namespace support_test {
namespace {

namespace script = vuro::script;
using Bytes = std::vector<std::uint8_t>;

// Pins the runner's value helpers by passing literal inputs and comparing results, with no fixture
// shared between tests. Bad colours, size classes and pixel positions must give an absent value,
// while the Base64 decoder still returns bytes for a stray character.
TEST(RunnerSupport, Modifiers) {
    const std::vector<std::string> names{"Shift", "CTRL", "Super"};
    // Three names set just two flags here, so names and flags need not pair one to one.
    EXPECT_EQ(script::runner_parse_modifiers(names), (script::ModifierSet{true, true, false}));
    const std::vector<std::string> more{"option", "meta"};
    EXPECT_EQ(script::runner_parse_modifiers(more), (script::ModifierSet{false, true, true}));
    EXPECT_EQ(script::runner_parse_modifiers({}), script::ModifierSet{});
}

TEST(RunnerSupport, ColoursAndSizeClasses) {
    EXPECT_EQ(script::runner_parse_color("#00ff7F"), (script::RgbColor{0, 255, 127}));
    // Pairs of hexadecimal digits only: a sign is no digit ("+d" is refused).
    for (const char* bad : {"00ff7F", "#00ff7", "#00ff7F0", "#00gg7F", "", "#+d00ff", "#00-f00"})
        EXPECT_EQ(script::runner_parse_color(bad), std::nullopt) << bad;
    // Width and height accept different names: "extra-large" is a width class only.
    EXPECT_EQ(script::runner_size_class_width("extra-large"), 4);
    EXPECT_EQ(script::runner_size_class_height("extra-large"), std::nullopt);
    EXPECT_EQ(script::runner_size_class_height("expanded"), 2);
    EXPECT_EQ(script::runner_size_class_width("Compact"), std::nullopt);
}

TEST(RunnerSupport, Base64) {
    const Bytes man{'M', 'a', 'n'};
    const struct {
        const char* text;
        Bytes bytes;
    } decodes[] = {
        {"TWFu", man}, {"TWE=", {'M', 'a'}}, {"TQ==", {'M'}}, {"TWFuTQ", man}, {"TW\r\nFu", man}, {"", {}},
    };
    // An unpadded tail is dropped: "TWFuTQ" yields only "Man", though "TQ==" yields 'M'. Line
    // breaks are skipped.
    for (const auto& d : decodes) EXPECT_EQ(script::runner_base64_decode(d.text), d.bytes) << d.text;
    EXPECT_EQ(script::runner_base64_decode("T!Fu").size(), 3u);  // unknown characters count as zero bits

    // Lengths 0 to 7 cover the empty input and every remainder modulo 3, hence every padding case.
    for (std::size_t n = 0; n < 8; ++n) {
        const Bytes bytes(n, 0xab);
        const std::string text = script::runner_base64_encode(bytes);
        // Padding rounds up to whole groups: 4 bytes give 4 * (6 / 3) = 8 characters.
        EXPECT_EQ(text.size(), 4 * ((n + 2) / 3)) << n;
        EXPECT_EQ(script::runner_base64_decode(text), bytes) << n;
    }
}

TEST(RunnerSupport, PixelAt) {
    const script::RgbaImage image{{1, 2, 3, 4, 5, 6, 7, 8}, 2, 1};
    // With four bytes per pixel, x = 1 starts at byte 4.
    EXPECT_EQ(script::runner_pixel_at(image, 1, 0), (std::array<std::uint8_t, 4>{5, 6, 7, 8}));
    // Coordinates count from zero, so x equal to the width is already outside.
    EXPECT_EQ(script::runner_pixel_at(image, 2, 0), std::nullopt);
    EXPECT_EQ(script::runner_pixel_at(image, 0, 1), std::nullopt);
}

TEST(RunnerSupport, TextsOutsideTheAllowListKeepTheirOrderAndRepeats) {
    const std::vector<std::string> texts{"TODO", "Save", "Lorem", "TODO"};
    const std::vector<std::string> allowed{"Save"};
    EXPECT_EQ(script::runner_texts_outside(texts, allowed), (std::vector<std::string>{"TODO", "Lorem", "TODO"}));
}

}  // namespace
}  // namespace support_test
