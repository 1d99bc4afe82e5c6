// Piece kinds as the toolkit's element factory numbers them. The numbering is
// shared by every layer that dispatches on a kind; a text that is not one of
// the 25 known kinds (byte for byte, letter case included) is 255.
#pragma once

#include <cstdint>
#include <string_view>

namespace vuro {

inline constexpr std::uint8_t kUnknownPieceKind = 255;

std::uint8_t spec_kind_index(std::string_view kind);

// Whether the toolkit asks the native element for its text baseline: label,
// button, text field, text area, picker, tree, and every index from 24 up
// (list item and unknown kinds, which a registered renderer may provide).
bool spec_kind_has_baseline(std::string_view kind);

}  // namespace vuro
