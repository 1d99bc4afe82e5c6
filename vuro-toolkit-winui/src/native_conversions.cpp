/*
 * Converts toolkit values such as colors, numbers, text, fonts and animations into the plain
 * integers and strings a C interface can take. The functions keep no state and replace
 * out-of-range input with a limit or a default.
 */
#include "vuro/toolkit/native_conversions.hpp"

#include <array>
#include <cmath>
#include <limits>

namespace vuro {
namespace {

// Written as a negated test so that NaN also gives 0. The product is truncated: 0.5 gives 127.
std::uint32_t channel(double value) {
    if (!(value > 0)) return 0;
    return static_cast<std::uint32_t>(std::min(value, 1.0) * 255.0);
}

struct StyleFont {
    double size;
    std::int32_t weight;
};

constexpr std::array<StyleFont, 11> kStyleFonts{{
    {28, 600},
    {20, 600},
    {18, 400},
    {16, 600},
    {14, 600},
    {12, 400},
    {14, 400},
    {13, 400},
    {12, 400},
    {12, 400},
    {11, 400},
}};

// Indexed by the style's weight value and not in ascending order: index 0 is 200, index 1 is 100.
constexpr std::array<std::int32_t, 9> kWeightCodes{200, 100, 300, 400, 500, 600, 700, 800, 900};

}  // namespace

// Alpha takes the top byte, so opaque red is 0xFFFF0000.
std::uint32_t tk_pack_color(const Color& color) {
    return channel(color.alpha) << 24 | channel(color.red) << 16 | channel(color.green) << 8 | channel(color.blue);
}

std::uint32_t tk_pack_optional_color(const std::optional<Color>& color) { return color ? tk_pack_color(*color) : 0; }

std::int32_t tk_clamp_i32(double value) {
    // NaN fails both limit tests below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) return 0;
    const double rounded = std::round(value);
    if (rounded <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(rounded);
}

std::string tk_c_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '\0') out.push_back(c);
    }
    return out;
}

NativeLabelFont tk_label_font(const LabelStyle& style) {
    NativeLabelFont font;
    if (style.text_style < kStyleFonts.size()) {
        font = {kStyleFonts[style.text_style].size, kStyleFonts[style.text_style].weight};
    } else {
        font = {style.size, 400};
    }
    // A valid weight index overrides the weight chosen above; any other keeps it.
    if (style.weight < kWeightCodes.size()) font.weight = kWeightCodes[style.weight];
    return font;
}

std::pair<std::int32_t, std::int32_t> tk_transition(const std::optional<AnimationSpec>& animation) {
    if (!animation) return {0, 0};
    // Capped before narrowing, so a huge duration cannot turn negative.
    const auto duration = std::min<std::uint64_t>(animation->duration_ms, std::numeric_limits<std::int32_t>::max());
    const std::int32_t easing = animation->kind <= 4 ? static_cast<std::int32_t>(animation->kind) : 0;
    return {static_cast<std::int32_t>(duration), easing};
}

}  // namespace vuro
