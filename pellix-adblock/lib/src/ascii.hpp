// ASCII-only case handling for protocol words, host names and extensions,
// where other letters must stay as they are.
#pragma once

#include <string_view>

namespace pellix::adblock_detail {

constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `text` is `lower` with any of its ASCII letters in capitals.
constexpr bool equals_ascii_ignoring_case(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (ascii_lower(text[i]) != lower[i]) return false;
    }
    return true;
}

}  // namespace pellix::adblock_detail
