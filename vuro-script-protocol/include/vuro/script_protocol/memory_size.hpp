// The memory-size value of a step ("fail_if_above" of "memory_usage"): a
// JSON integer byte count, or a size text such as "500MB", "1G" or
// "512MiB" (decimal and binary units, any letter case, a decimal fraction
// allowed when the result is a whole number of bytes within 64 bits).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "vuro/base/json_error.hpp"
#include "vuro/base/json_value.hpp"

namespace vuro {

// The byte count a size text names, or nothing. Exact: computed in decimal
// with 128-bit integers, never through floats.
std::optional<std::uint64_t> parse_memory_size(std::string_view text);

// A JSON integer from 0 up, or a size text. A text that names no size fails
// with "memory size must be a non-negative whole byte count within u64, e.g.
// 500MB, 1G, or 512MiB"; any other value with "data did not match any
// variant of untagged enum Input".
JsonResult<std::uint64_t> read_memory_size(const JsonValue& value);

}  // namespace vuro
