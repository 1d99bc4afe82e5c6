// The nine font weights shared by labels, measured text and the canvas, and
// the reading of the native layer's listing of installed font families.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vuro {

// Weight by index 0..8; its number is index * 100 + 100.
enum class FontWeight : std::uint8_t {
    UltraLight = 0,
    Thin = 1,
    Light = 2,
    Regular = 3,
    Medium = 4,
    Semibold = 5,
    Bold = 6,
    Heavy = 7,
    Black = 8,
};

// 100..900, or 0 when absent.
std::uint32_t spec_font_weight_number(std::optional<FontWeight> weight);

// "Regular", "Bold Italic", ...
std::string spec_font_face_default_name(FontWeight weight, bool italic);

struct FontFace {
    std::string name;
    bool italic = false;
    FontWeight weight = FontWeight::Regular;
    friend bool operator==(const FontFace&, const FontFace&) = default;
};

struct FontFamilyInfo {
    std::string name;
    std::vector<FontFace> faces;
    friend bool operator==(const FontFamilyInfo&, const FontFamilyInfo&) = default;
};

// Parses the listing: records separated by U+001E, fields by U+001F; the
// family name, then (face name, weight, italic) triples. Malformed faces and
// unnamed families are dropped; it never fails.
std::vector<FontFamilyInfo> spec_font_families_parse(std::string_view listing);

}  // namespace vuro
