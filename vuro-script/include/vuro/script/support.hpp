// Small helpers the step interpreter and the recorder share for the values
// steps carry: modifier names, colours, size-class names, Base64 and pixel
// reading. Pure functions; none of them fails loudly.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/core/automation_support.hpp"
#include "vuro/script/png.hpp"

namespace vuro::script {

// The core's set, which taps and drags hold while their events are handled.
using ::vuro::ModifierSet;

struct RgbColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const RgbColor&) const = default;
};

// Names compared in ASCII lower case; unknown names are passed over.
ModifierSet runner_parse_modifiers(std::span<const std::string> names);

// Exactly "#rrggbb", hexadecimal digits in either case.
std::optional<RgbColor> runner_parse_color(std::string_view text);

// "compact" 0, "medium" 1, "expanded" 2, "large" 3, "extra-large" 4; the
// height classes stop at "expanded". Exact, case-sensitive.
std::optional<std::uint8_t> runner_size_class_width(std::string_view text);
std::optional<std::uint8_t> runner_size_class_height(std::string_view text);

// Standard alphabet with "=" padding: 4 x ceil(n / 3) characters.
std::string runner_base64_encode(std::span<const std::uint8_t> bytes);

// Never fails: line breaks are dropped, whole groups of four are decoded with
// unknown characters as zero bits, a short final group is ignored, and a
// group with one "=" gives two bytes, with more gives one.
std::vector<std::uint8_t> runner_base64_decode(std::string_view text);

// The pixel's red, green, blue and alpha, or nothing outside the image.
std::optional<std::array<std::uint8_t, 4>> runner_pixel_at(const RgbaImage& image, std::size_t x, std::size_t y);

// The texts that do not occur in `allowed`, in their order.
std::vector<std::string> runner_texts_outside(std::span<const std::string> texts, std::span<const std::string> allowed);

// Well-formed UTF-8: no overlong forms, surrogates or code points past U+10FFFF.
bool runner_valid_utf8(std::string_view bytes);

}  // namespace vuro::script
