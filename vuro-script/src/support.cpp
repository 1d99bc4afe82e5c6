/*
 * Parses and checks the small values a script step carries (modifier names, colours, size classes,
 * base64, UTF-8) and reads pixels and texts back from results. The functions are independent and
 * keep no state between calls. The parsers that return an optional give nullopt for input they do
 * not accept, while the modifier parser skips a name it does not know. The two digit helpers turn
 * one character into its value for the colour and base64 readers.
 */
#include "vuro/script/support.hpp"

#include <algorithm>

#include "vuro/base/ascii.hpp"
#include "vuro/base/base64.hpp"

namespace vuro::script {
namespace {

std::optional<std::uint8_t> hex_digit(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    return std::nullopt;
}

std::uint32_t base64_bits(char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<std::uint32_t>(c - 'A');
    if (c >= 'a' && c <= 'z') return static_cast<std::uint32_t>(c - 'a' + 26);
    if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0' + 52);
    if (c == '+') return 62;
    if (c == '/') return 63;
    // The '=' of a padded group lands here, so padding shifts in zero bits and the group keeps its
    // 24-bit layout.
    return 0;
}

}  // namespace

// Case is ignored, and names of the main command key on different platforms fold into one flag:
// "Cmd" and "ctrl" both set `primary`. Repeated names change nothing, and an empty list gives the
// default set.
ModifierSet runner_parse_modifiers(std::span<const std::string> names) {
    ModifierSet set;
    for (const std::string& name : names) {
        const std::string lower = ascii_lower(name);
        if (lower == "shift") {
            set.shift = true;
        } else if (lower == "cmd" || lower == "ctrl" || lower == "meta" || lower == "primary") {
            set.primary = true;
        } else if (lower == "alt" || lower == "option") {
            set.alternate = true;
        }
    }
    return set;
}

// Accepts exactly '#' and six hex digits in either case. Channel i reads characters 1 + 2i and 2 +
// 2i, so in "#1A2b3C" the red pair is '1' and 'A', giving 1 << 4 | 10 = 26.
std::optional<RgbColor> runner_parse_color(std::string_view text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    std::array<std::uint8_t, 3> channels{};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto high = hex_digit(text[1 + 2 * i]);
        const auto low = hex_digit(text[2 + 2 * i]);
        if (!high || !low) return std::nullopt;
        channels[i] = static_cast<std::uint8_t>(*high << 4 | *low);
    }
    return RgbColor{channels[0], channels[1], channels[2]};
}

std::optional<std::uint8_t> runner_size_class_width(std::string_view text) {
    // The position in this list is the returned value, so reordering the names changes the
    // results. The height parser also relies on the first three being the ones it accepts.
    static constexpr std::array<std::string_view, 5> kNames{"compact", "medium", "expanded", "large", "extra-large"};
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (text == kNames[i]) return static_cast<std::uint8_t>(i);
    }
    return std::nullopt;
}

// Heights share the width names but stop at "expanded" (2); "large" parses as 3 and is refused.
std::optional<std::uint8_t> runner_size_class_height(std::string_view text) {
    const auto width = runner_size_class_width(text);
    if (width && *width <= 2) return width;
    return std::nullopt;
}

std::string runner_base64_encode(std::span<const std::uint8_t> bytes) { return base64_encode(bytes); }

std::vector<std::uint8_t> runner_base64_decode(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    for (const char c : text) {
        // Line breaks go first, so wrapped text still falls into groups of four.
        if (c != '\r' && c != '\n') kept.push_back(c);
    }
    std::vector<std::uint8_t> out;
    out.reserve(kept.size() / 4 * 3);
    for (std::size_t at = 0; at + 4 <= kept.size(); at += 4) {
        std::uint32_t group = 0;
        int padding = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const char c = kept[at + i];
            if (c == '=') ++padding;
            group = group << 6 | base64_bits(c);
        }
        // Padding decides how many of the three bytes are real. "TQ==" gives 19 << 18 | 16 << 12 =
        // 0x4D0000 with two pads, so only the top byte, 0x4D, is kept.
        const int count = padding == 0 ? 3 : padding == 1 ? 2 : 1;
        for (int i = 0; i < count; ++i) out.push_back(static_cast<std::uint8_t>(group >> (16 - 8 * i)));
    }
    return out;
}

std::optional<std::array<std::uint8_t, 4>> runner_pixel_at(const RgbaImage& image, std::size_t x, std::size_t y) {
    if (x >= image.width || y >= image.height) return std::nullopt;
    // Rows are packed without gaps at four bytes a pixel: with width 10, x 3 and y 2 the pixel
    // starts at byte (20 + 3) * 4 = 92.
    const std::size_t at = (y * image.width + x) * 4;
    // The buffer may be shorter than the stated width and height imply, so its real size is
    // checked as well.
    if (at + 4 > image.pixels.size()) return std::nullopt;
    return std::array<std::uint8_t, 4>{image.pixels[at], image.pixels[at + 1], image.pixels[at + 2],
                                       image.pixels[at + 3]};
}

// Matches whole strings exactly, case included. The result keeps the input order and repeats a
// text that occurs twice.
std::vector<std::string> runner_texts_outside(std::span<const std::string> texts,
                                              std::span<const std::string> allowed) {
    std::vector<std::string> out;
    for (const std::string& text : texts)
        if (std::ranges::find(allowed, text) == allowed.end()) out.push_back(text);
    return out;
}

bool runner_valid_utf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t extra = 0;
        std::uint32_t code = 0;
        if (lead < 0x80) {
            ++i;
            // C0 and C1 are left out because they could only begin overlong forms of ASCII.
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1, code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2, code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3, code = lead & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at i + extra, so a sequence cut off by the end of the
        // text fails before it is read.
        if (i + extra >= bytes.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC starts with 2, becomes 0x82, then
            // 0x20AC.
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF.
        if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

}  // namespace vuro::script
