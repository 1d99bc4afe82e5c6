// Percent-encoding byte by byte with a chosen set of bytes to encode, written
// as "%" and two upper-case hexadecimal digits, and the matching decoding.
// The sets here are the ones the program's own texts use; URL parsing keeps
// its own sets with the URL code.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "vuro/base/ascii.hpp"

namespace vuro {

// A set of bytes that are written percent-encoded.
class PercentEncodeSet {
public:
    // Exactly the given bytes.
    static constexpr PercentEncodeSet of(std::string_view bytes) {
        PercentEncodeSet set;
        for (char c : bytes) set.add(static_cast<std::uint8_t>(c));
        return set;
    }
    // Every byte except ASCII letters, digits and the given bytes.
    static constexpr PercentEncodeSet all_except_alphanumeric_and(std::string_view kept) {
        PercentEncodeSet set;
        for (int b = 0; b < 256; ++b) {
            const bool kept_byte = is_ascii_alnum(b) || kept.find(static_cast<char>(b)) != std::string_view::npos;
            if (!kept_byte) set.add(static_cast<std::uint8_t>(b));
        }
        return set;
    }
    constexpr bool contains(std::uint8_t byte) const { return (bits_[byte >> 6] >> (byte & 63)) & 1u; }

private:
    constexpr void add(std::uint8_t byte) { bits_[byte >> 6] |= std::uint64_t{1} << (byte & 63); }
    std::array<std::uint64_t, 4> bits_{};
};

// Keys of keyed element ids: all but A-Z a-z 0-9 - . _ ~ ("a b/é" gives
// "a%20b%2F%C3%A9").
inline constexpr PercentEncodeSet kElementKeyEncodeSet = PercentEncodeSet::all_except_alphanumeric_and("-._~");
// Paths in file URI lines: all but A-Z a-z 0-9 - . / : _ ~.
inline constexpr PercentEncodeSet kFileUriPathEncodeSet = PercentEncodeSet::all_except_alphanumeric_and("-./:_~");
// Segments, keys and values of deep-link paths: exactly % & / = ?.
inline constexpr PercentEncodeSet kNavPathEncodeSet = PercentEncodeSet::of("%&/=?");

std::string percent_encode(std::string_view bytes, const PercentEncodeSet& set);

// "%" and two hexadecimal digits (either case) become that byte; a "%" not
// followed by two hexadecimal digits stays as it is. "+" is not special. The
// result is bytes: it may not be valid UTF-8.
std::string percent_decode(std::string_view text);

}  // namespace vuro
