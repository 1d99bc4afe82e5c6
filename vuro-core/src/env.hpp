// Environment variables as the core reads them: set only when present and
// valid UTF-8; anything else counts as unset, without a message.
#pragma once

#include <charconv>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "vuro/base/text.hpp"

namespace vuro::detail {

inline std::optional<std::string> env_text(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || !utf8_is_valid(value)) return std::nullopt;
    return std::string(value);
}

// A decimal floating-point number that uses up the whole text.
inline std::optional<double> parse_decimal(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace vuro::detail
