// Brings a selection given in characters (Unicode scalar values) into the
// bounds of a text and orders it.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

namespace vuro {

std::pair<std::uint64_t, std::uint64_t> spec_selection_clamp(std::uint64_t start, std::uint64_t end,
                                                             std::string_view text);

}  // namespace vuro
