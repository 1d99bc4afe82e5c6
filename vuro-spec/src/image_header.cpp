/*
 * Recognises an image format from its leading bytes and, for some formats, reads the pixel size
 * from the header without decoding. spec_image_pixel_size first asks spec_image_format, then reads
 * fixed offsets, walks the segments of a JPEG or goes by the chunk type of a WebP. The integer
 * readers check no bounds, so each branch tests the length first; a header cut short gives no
 * size.
 */
#include "vuro/spec/image_header.hpp"

#include <cstdlib>
#include <string_view>

namespace vuro {
namespace {

using Bytes = std::span<const std::uint8_t>;

bool has_at(Bytes bytes, std::size_t at, std::string_view text) {
    // The first test keeps the unsigned subtraction in the second from wrapping.
    if (bytes.size() < at || bytes.size() - at < text.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (bytes[at + i] != static_cast<std::uint8_t>(text[i])) return false;
    return true;
}

// Callers have checked that the bytes reach `at` plus the width read.
std::uint32_t be16(Bytes b, std::size_t at) { return (std::uint32_t{b[at]} << 8) | b[at + 1]; }
std::uint32_t be32(Bytes b, std::size_t at) { return (be16(b, at) << 16) | be16(b, at + 2); }
std::uint32_t le16(Bytes b, std::size_t at) { return b[at] | (std::uint32_t{b[at + 1]} << 8); }
std::uint32_t le24(Bytes b, std::size_t at) { return le16(b, at) | (std::uint32_t{b[at + 2]} << 16); }
std::uint32_t le32(Bytes b, std::size_t at) { return le24(b, at) | (std::uint32_t{b[at + 3]} << 24); }

// Absolute value of a two's complement number: 0xFFFFFFFE (-2) gives 2. Subtracting unsigned keeps
// 0x80000000 defined, where negating the signed value would overflow.
std::uint32_t magnitude(std::uint32_t bits) {
    const auto value = static_cast<std::int32_t>(bits);
    return value < 0 ? 0u - bits : bits;
}

std::optional<ImagePixelSize> jpeg_size(Bytes b) {
    std::size_t pos = 2;
    // Nine bytes reach from the 0xFF through a frame header's length, precision, height and width.
    while (b.size() - pos >= 9) {
        if (b[pos] != 0xFF) {
            ++pos;
            continue;
        }
        const std::uint8_t marker = b[pos + 1];
        // These markers carry no length field, and a repeated 0xFF is padding. A step of one byte
        // lets the second 0xFF start the next marker.
        if (marker == 0xFF || (marker >= 0xD0 && marker <= 0xD9) || marker == 0x01) {
            ++pos;
            continue;
        }
        // Frame headers hold the size, height first; C4, C8 and CC lie in the same range but are
        // not frame headers.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return ImagePixelSize{be16(b, pos + 7), be16(b, pos + 5)};
        // The length counts its own two bytes but not the marker's two.
        pos += be16(b, pos + 2) + 2;
        // Stops here so that the loop's subtraction cannot wrap.
        if (pos >= b.size()) return std::nullopt;
    }
    return std::nullopt;
}

std::optional<ImagePixelSize> webp_size(Bytes b) {
    if (b.size() < 16 || !has_at(b, 12, "VP8")) return std::nullopt;
    switch (b[15]) {
        case ' ':
            if (b.size() < 30) return std::nullopt;
            return ImagePixelSize{le16(b, 26) & 0x3FFF, le16(b, 28) & 0x3FFF};
        case 'L': {
            if (b.size() < 25) return std::nullopt;
            const std::uint32_t bits = le32(b, 21);
            // Both sizes are stored less one, in 14 bits each: 100 by 50 is 99 | 49 << 14 =
            // 802915.
            return ImagePixelSize{1 + (bits & 0x3FFF), 1 + ((bits >> 14) & 0x3FFF)};
        }
        case 'X':
            if (b.size() < 30) return std::nullopt;
            return ImagePixelSize{1 + le24(b, 24), 1 + le24(b, 27)};
        default: return std::nullopt;
    }
}

}  // namespace

ImageFormat spec_image_format(Bytes b) {
    if (has_at(b, 0, "\x89PNG\r\n\x1a\n")) return ImageFormat::Png;
    if (b.size() < 3) return has_at(b, 0, "BM") && b.size() == 2 ? ImageFormat::Bmp : ImageFormat::Unrecognised;
    if (b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return ImageFormat::Jpeg;
    if (has_at(b, 0, "GIF87a") || has_at(b, 0, "GIF89a")) return ImageFormat::Gif;
    if (has_at(b, 0, "BM")) return ImageFormat::Bmp;
    if (b.size() < 4) return ImageFormat::Unrecognised;
    // The explicit length keeps the NUL in the signature; without it "MM\0*" would shrink to "MM".
    if (has_at(b, 0, std::string_view("II*\0", 4)) || has_at(b, 0, std::string_view("MM\0*", 4)))
        return ImageFormat::Tiff;
    if (b.size() >= 12 && has_at(b, 0, "RIFF") && has_at(b, 8, "WEBP")) return ImageFormat::WebP;
    if (b.size() < 12) return ImageFormat::Unrecognised;
    if (has_at(b, 4, "ftyp") &&
        (has_at(b, 8, "mif1") || has_at(b, 8, "msf1") || has_at(b, 8, "heic") || has_at(b, 8, "heix")))
        return ImageFormat::Heif;
    return ImageFormat::Unrecognised;
}

std::optional<ImagePixelSize> spec_image_pixel_size(Bytes b) {
    switch (spec_image_format(b)) {
        case ImageFormat::Png:
            if (b.size() < 24) return std::nullopt;
            return ImagePixelSize{be32(b, 16), be32(b, 20)};
        case ImageFormat::Jpeg: return jpeg_size(b);
        case ImageFormat::WebP: return webp_size(b);
        case ImageFormat::Gif:
            if (b.size() < 10) return std::nullopt;
            return ImagePixelSize{le16(b, 6), le16(b, 8)};
        case ImageFormat::Bmp:
            if (b.size() < 26) return std::nullopt;
            // BMP sizes are signed, and a negative height marks rows stored top down.
            return ImagePixelSize{magnitude(le32(b, 18)), magnitude(le32(b, 22))};
        default: return std::nullopt;
    }
}

}  // namespace vuro
