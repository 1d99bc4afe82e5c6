// Base64 over the standard alphabet (A-Z a-z 0-9 + /) with "=" padding, and
// the lenient decoder that page data is read with: it takes the standard and
// the URL-safe alphabets, passes over line breaks, spaces and padding wherever
// they stand, and fails only on a character outside that set.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vuro {

// Four characters per started group of three bytes, "=" padded; no line breaks.
std::string base64_encode(std::span<const std::uint8_t> bytes);
std::string base64_encode(std::string_view bytes);

// Strict standard decoding: the length is a multiple of four, "=" only as one
// or two final padding characters, and the unused bits of the last group are
// zero. Anything else answers nothing.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

// "A"-"Z" 0-25, "a"-"z" 26-51, "0"-"9" 52-61, "+" and "-" 62, "/" and "_" 63;
// line feed, carriage return, space and "=" are passed over; any other
// character answers nothing. Six bits per character are collected from the
// left, each complete eight bits give a byte, and bits left over are dropped.
std::optional<std::vector<std::uint8_t>> base64_decode_lenient(std::string_view text);

}  // namespace vuro
