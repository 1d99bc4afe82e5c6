// Byte classes and percent-encode tables shared by the parser, the host
// parser and the encoders. One table lookup answers "is this byte in set S".
#pragma once

#include "vuro/base/ascii.hpp"
#include "vuro/base/text.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "scan.hpp"
#include "vuro/url/percent_encoding.hpp"

namespace vuro::url::detail {

constexpr std::uint8_t set_bit(EncodeSet set) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(set)); }

constexpr bool contains(std::string_view chars, unsigned c) {
    return chars.find(static_cast<char>(c)) != std::string_view::npos;
}

constexpr bool set_contains(EncodeSet set, unsigned c) {
    const bool c0 = c < 0x20 || c > 0x7E;
    const bool query = c0 || contains(" \"#<>", c);
    const bool path = query || contains("?^`{}", c);
    const bool userinfo = path || contains("/:;=@[\\]|", c);
    const bool component = userinfo || contains("$%&+,", c);
    switch (set) {
        case EncodeSet::c0_control: return c0;
        case EncodeSet::fragment: return c0 || contains(" \"<>`", c);
        case EncodeSet::query: return query;
        case EncodeSet::special_query: return query || c == '\'';
        case EncodeSet::path: return path;
        case EncodeSet::userinfo: return userinfo;
        case EncodeSet::component: return component;
        case EncodeSet::form_urlencoded: return component || contains("!'()~", c);
    }
    return false;
}

constexpr std::array<std::uint8_t, 256> make_encode_table() {
    std::array<std::uint8_t, 256> t{};
    for (unsigned c = 0; c < 256; ++c) {
        for (unsigned s = 0; s <= static_cast<unsigned>(EncodeSet::form_urlencoded); ++s) {
            if (set_contains(static_cast<EncodeSet>(s), c)) t[c] |= static_cast<std::uint8_t>(1u << s);
        }
    }
    return t;
}

inline constexpr std::array<std::uint8_t, 256> kEncodeTable = make_encode_table();

// Scanner tables for the hot loops: one lookup per byte instead of a chain
// of comparisons.
enum ByteClass : std::uint8_t {
    kSchemeByte = 1,     // ASCII alphanumeric, "+", "-", "."
    kAuthorityByte = 2,  // "/", "?", "#", "\\", "@", ":", "[", "]"
    kPathStop = 4,       // in the path set, or "/", "\\"
};

constexpr std::array<std::uint8_t, 256> make_class_table() {
    std::array<std::uint8_t, 256> t{};
    for (unsigned c = 0; c < 256; ++c) {
        if (is_ascii_alnum(static_cast<int>(c)) || c == '+' || c == '-' || c == '.') t[c] |= kSchemeByte;
        if (contains("/?#\\@:[]", c)) t[c] |= kAuthorityByte;
        if (set_contains(EncodeSet::path, c) || c == '/' || c == '\\') t[c] |= kPathStop;
    }
    return t;
}

inline constexpr std::array<std::uint8_t, 256> kByteClass = make_class_table();

// For a domain's bytes: the ASCII-lowercased byte, or 0 for a byte that needs
// the slow path (non-ASCII, "%", or a forbidden domain code point).
constexpr std::array<std::uint8_t, 256> make_domain_table() {
    std::array<std::uint8_t, 256> t{};
    for (unsigned c = 0x21; c < 0x7F; ++c) {
        if (contains("#/:<>?@[\\]^|%", c)) continue;
        t[c] = static_cast<std::uint8_t>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    return t;
}

inline constexpr std::array<std::uint8_t, 256> kDomainByte = make_domain_table();

inline bool in_set(unsigned char c, EncodeSet set) { return (kEncodeTable[c] & set_bit(set)) != 0; }

inline constexpr char kHexUpper[] = "0123456789ABCDEF";

inline void append_percent(std::string& out, unsigned char c) {
    const char buf[3] = {'%', kHexUpper[c >> 4], kHexUpper[c & 15]};
    out.append(buf, 3);
}

// Index of the first byte of `p[0..n)` that `set` may encode (the table decides).
inline std::size_t find_in_set(EncodeSet set, const char* p, std::size_t n) {
    switch (set) {
        case EncodeSet::c0_control: return find_attention<>(p, n);
        case EncodeSet::fragment: return find_attention<'"', '<', '>', '`'>(p, n);
        case EncodeSet::query: return find_attention<'"', '#', '<', '>'>(p, n);
        case EncodeSet::special_query: return find_attention<'"', '#', '<', '>', '\''>(p, n);
        case EncodeSet::path: return find_attention<'"', '#', '<', '>', '?', '^', '`', '{', '}'>(p, n);
        default: return 0;
    }
}

// Index of the first byte of `p[0..n)` a path run cannot copy as it is: one
// of the path set, "\\", or "." and "%" (they may start a dot segment);
// `last_slash` as for find_attention_after_slash.
inline std::size_t find_path_slow(const char* p, std::size_t n, std::size_t& last_slash) {
    return find_attention_after_slash<'"', '#', '<', '>', '?', '^', '`', '{', '}', '\\', '.', '%'>(p, n, last_slash);
}

static_assert(
    [] {
        for (unsigned c = 0; c < 256; ++c) {
            const bool slow = set_contains(EncodeSet::path, c) || c == '\\' || c == '.' || c == '%';
            if (slow != (c <= 0x20 || c >= 0x7F || contains("\"#<>?^`{}\\.%", c))) return false;
        }
        return true;
    }(),
    "find_path_slow's list must match the path set");

// Appends `in` with every byte of `set` percent-encoded; plain runs are copied whole.
inline void append_encoded(std::string& out, std::string_view in, EncodeSet set) {
    const std::uint8_t bit = set_bit(set);
    std::size_t run = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        i += find_in_set(set, in.data() + i, in.size() - i);
        if (i == in.size()) break;
        const auto c = static_cast<unsigned char>(in[i]);
        if ((kEncodeTable[c] & bit) == 0) continue;
        out.append(in.data() + run, i - run);
        append_percent(out, c);
        run = i + 1;
    }
    out.append(in.data() + run, in.size() - run);
}

inline bool is_ascii_alpha(unsigned char c) { return static_cast<unsigned char>((c | 0x20) - 'a') < 26; }
inline bool is_ascii_digit(unsigned char c) { return static_cast<unsigned char>(c - '0') < 10; }
inline bool is_ascii_hex(unsigned char c) {
    return is_ascii_digit(c) || static_cast<unsigned char>((c | 0x20) - 'a') < 6;
}
inline unsigned hex_value(unsigned char c) { return is_ascii_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }

inline bool is_forbidden_host_code_point(unsigned char c) {
    switch (c) {
        case 0x00:
        case 0x09:
        case 0x0A:
        case 0x0D:
        case ' ':
        case '#':
        case '/':
        case ':':
        case '<':
        case '>':
        case '?':
        case '@':
        case '[':
        case '\\':
        case ']':
        case '^':
        case '|': return true;
        default: return false;
    }
}

inline bool is_forbidden_domain_code_point(unsigned char c) {
    return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// UTF-8 checks and repair are the base library's (U+FFFD per maximal subpart).
inline bool is_valid_utf8(std::string_view s) { return vuro::utf8_is_valid(s); }
inline std::string repair_utf8(std::string_view s) { return vuro::utf8_lossy(s); }

}  // namespace vuro::url::detail
