// Shared bits of the native tree host's source files.
#pragma once

#include <cstddef>
#include <string_view>

namespace vuro::detail {

inline constexpr std::string_view kTreeTarget = "vuro_core::tree";
inline constexpr std::size_t kChainLimit = 16;

}  // namespace vuro::detail
