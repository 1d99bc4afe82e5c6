// ASCII-only letter case, for protocol words, host names, header names and
// extensions, where every other byte (and every non-ASCII letter) must stay
// as it is. For language text use the Unicode mapping in text.hpp.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vuro {

constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii_lower(c);
    return out;
}

inline std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii_upper(c);
    return out;
}

// Equal once the ASCII letters of both are lower-cased.
constexpr bool ascii_iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    }
    return true;
}

// C0 controls and DEL: the bytes a protocol text (a header, a cookie, a
// quoted value) must not carry.
constexpr bool is_ascii_control(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// Takes a byte as char or as int (a parser's end marker is no digit).
constexpr bool is_ascii_digit(int c) { return c >= '0' && c <= '9'; }

// An ASCII letter, as a byte or an int like is_ascii_digit.
constexpr bool is_ascii_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// An ASCII letter or digit: the plain bytes of protocol tokens, schemes and
// safe file names.
constexpr bool is_ascii_alnum(int c) { return is_ascii_digit(c) || is_ascii_alpha(c); }

// Every byte below 0x80: text that needs no Unicode handling.
constexpr bool is_ascii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

constexpr bool ascii_istarts_with(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && ascii_iequals(text.substr(0, prefix.size()), prefix);
}

}  // namespace vuro
