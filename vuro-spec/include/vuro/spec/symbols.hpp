// The framework's built-in symbols: 55 glyphs (index 0..54) drawn as SVG
// path data in a 24-by-24 view box and filled with the even-odd rule. Index
// 53 has no glyph; 5 and 41 are the same folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vuro {

inline constexpr std::uint8_t kSymbolCount = 55;

// The table entry itself; none for 53 and for indices above 54.
std::optional<std::string_view> spec_symbol_path_data(std::uint8_t index);

// The glyph as a one-line SVG document, or none where there is no glyph.
std::optional<std::string> spec_symbol_svg(std::uint8_t index);

}  // namespace vuro
