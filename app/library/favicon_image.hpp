// Turning downloaded icon bytes into the store's one format: a 64 by 64 PNG.
// PNG, JPEG, GIF, BMP, WebP and ICO are read (the format is told from the
// content, never from a name or a header). Images wider or taller than
// 4,096 pixels, or over 4 M pixels, are refused from their declared size
// before any pixel is decoded: a few header bytes may declare that many, and
// a site's icon is far smaller (an icon refused makes way for the page's
// next candidate). Blocking and CPU-bound: callers run it off the
// user-interface thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellix {

inline constexpr std::uint32_t kFaviconSize = 64;
inline constexpr std::uint32_t kImageMaxSide = 4096;
inline constexpr std::uint64_t kImageMaxPixels = 4ull * 1024 * 1024;

// Pixels row by row, `channels` bytes each (1 grey, 2 grey and alpha, 3 RGB, 4 RGBA).
struct DecodedImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t channels = 0;
    std::vector<std::uint8_t> pixels;
};

std::optional<DecodedImage> library_image_decode(std::string_view bytes);
// Lanczos, three lobes; the aspect ratio is not kept.
DecodedImage library_image_resize(const DecodedImage& image, std::uint32_t width, std::uint32_t height);
std::optional<std::string> library_image_encode_png(const DecodedImage& image);

// Decodes, resizes to 64 by 64 unless already that size, and encodes as PNG
// in the decoded image's own channel layout.
std::optional<std::string> library_favicon_normalize(std::string_view bytes);

}  // namespace pellix
