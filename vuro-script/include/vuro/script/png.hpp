// Turns screenshot PNG data into RGBA pixels for pixel checks. Reads the
// subset that window captures use (8- or 16-bit greyscale or truecolour,
// with or without alpha, not interlaced) and refuses the rest with a short
// text. Images over 16384 pixels a side or 64 M pixels are refused before
// anything is inflated, and nothing is ever read or written out of bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace vuro::script {

struct RgbaImage {
    std::vector<std::uint8_t> pixels;  // red, green, blue, alpha; rows top to bottom
    std::size_t width = 0;
    std::size_t height = 0;
};

inline constexpr std::uint32_t kMaxPngSide = 16384;
inline constexpr std::uint64_t kMaxPngPixels = std::uint64_t{64} << 20;

std::expected<RgbaImage, std::string> png_decode_rgba(std::span<const std::uint8_t> bytes);

// A raw DEFLATE stream (no zlib header). Stops once `limit` bytes are out:
// what follows them is never looked at.
std::expected<std::vector<std::uint8_t>, std::string> inflate_raw(std::span<const std::uint8_t> bytes,
                                                                  std::size_t limit);

}  // namespace vuro::script
