// Format and pixel size from the first bytes of an image file. Never reads
// beyond the given bytes; anything that would need more is unrecognised or
// absent.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace vuro {

enum class ImageFormat : std::uint8_t {
    Png = 0,
    Jpeg = 1,
    WebP = 2,
    Gif = 3,
    Bmp = 4,
    Tiff = 5,
    Heif = 6,
    Unrecognised = 255,
};

struct ImagePixelSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const ImagePixelSize&, const ImagePixelSize&) = default;
};

ImageFormat spec_image_format(std::span<const std::uint8_t> bytes);

// For PNG, JPEG, WebP, GIF and BMP headers; none for the others.
std::optional<ImagePixelSize> spec_image_pixel_size(std::span<const std::uint8_t> bytes);

}  // namespace vuro
