/*
 * Turns image bytes of several formats into rows of 8-bit channels, scales them and writes them
 * out as PNG. library_favicon_normalize runs the whole chain: the leading bytes choose a decoder,
 * the declared size is checked before pixels are decoded, and the result is resampled if needed
 * and encoded. An icon container is unpacked into a PNG or a rebuilt BMP, which then takes the
 * ordinary path. A failed step travels up as an empty optional. Only the codec table behind stb()
 * is kept between calls.
 */
#include "library/favicon_image.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include <dlfcn.h>
#include <webp/decode.h>

#include "library/library_store.hpp"
#include "library/stb/stb_api.hpp"
#include "vuro/base/module.hpp"

namespace pellix {

namespace {

// Null when the module cannot be loaded, which is logged once: an icon then
// reads as one that does not decode, and none is written.
const StbApi* stb() {
    // Initialised once even if several threads arrive together, so one load serves later calls and
    // a failed one is not tried again.
    static const StbApi* const api = vuro::module_table<StbApi>(
        {PELLIX_IMAGE_STB_MODULE_FROM_PROGRAM, PELLIX_IMAGE_STB_MODULE_BUILT}, "pellix_image_stb_api",
        RTLD_LAZY | RTLD_LOCAL, kLibraryLogTarget, "no icon is written, nor read unless it is WebP");
    return api;
}

// A negative int from a decoder becomes huge as a 64-bit value and fails the side test. Both
// limits matter: 4096 by 1024 is exactly kImageMaxPixels and passes, 4096 by 1025 does not.
bool within_caps(std::uint64_t width, std::uint64_t height) {
    return width > 0 && height > 0 && width <= kImageMaxSide && height <= kImageMaxSide &&
           width * height <= kImageMaxPixels;
}

// Little-endian: bytes 0x34 0x12 give 0x1234. The casts prevent sign extension of bytes above
// 0x7f; the caller must have checked that at + 1 is inside.
std::uint32_t read_u16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint8_t>(bytes[at]) | (static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

std::uint32_t read_u32(std::string_view bytes, std::size_t at) {
    return read_u16(bytes, at) | (read_u16(bytes, at + 2) << 16);
}

void write_u32(std::string& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

bool is_webp(std::string_view bytes) {
    return bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP";
}

// The literal's length is given because it starts with a zero byte. decode_ico relies on the count
// being above zero to find a best entry.
bool is_ico(std::string_view bytes) {
    return bytes.size() >= 6 && bytes.substr(0, 4) == std::string_view("\0\0\1\0", 4) && read_u16(bytes, 4) > 0;
}

std::optional<DecodedImage> decode_with_stb(std::string_view bytes) {
    const StbApi* api = stb();
    if (api == nullptr) return std::nullopt;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const int length = static_cast<int>(std::min<std::size_t>(bytes.size(), INT32_MAX));
    int width = 0;
    int height = 0;
    int channels = 0;
    // Reads the declared size first, so an oversized picture is turned away before its pixels take
    // memory.
    if (api->info_from_memory(data, length, &width, &height, &channels) == 0) return std::nullopt;
    if (!within_caps(width, height)) return std::nullopt;
    unsigned char* pixels = api->load_from_memory(data, length, &width, &height, &channels, 0);
    if (pixels == nullptr) return std::nullopt;
    DecodedImage image{static_cast<std::uint32_t>(width),
                       static_cast<std::uint32_t>(height),
                       static_cast<std::uint32_t>(channels),
                       {}};
    image.pixels.assign(pixels, pixels + static_cast<std::size_t>(width) * height * channels);
    // The buffer was allocated inside the module, so the module's own function must release it.
    api->image_free(pixels);
    return image;
}

std::optional<DecodedImage> decode_webp(std::string_view bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    int width = 0;
    int height = 0;
    if (WebPGetInfo(data, bytes.size(), &width, &height) == 0 || !within_caps(width, height)) return std::nullopt;
    std::uint8_t* pixels = WebPDecodeRGBA(data, bytes.size(), &width, &height);
    if (pixels == nullptr) return std::nullopt;
    DecodedImage image{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 4, {}};
    image.pixels.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
    WebPFree(pixels);
    return image;
}

// An icon file holds several images; the largest is taken. Each is a PNG or
// a device-independent bitmap whose height counts its mask too, which is
// turned into a BMP file of the colour part.
std::optional<DecodedImage> decode_ico(std::string_view bytes) {
    const std::uint32_t count = read_u16(bytes, 4);
    if (bytes.size() < 6 + 16ull * count) return std::nullopt;
    std::optional<std::size_t> best;
    std::uint64_t best_area = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entry = 6 + 16 * i;
        // A side of 256 does not fit in one byte and is stored as 0.
        const std::uint64_t width =
            static_cast<std::uint8_t>(bytes[entry]) ? static_cast<std::uint8_t>(bytes[entry]) : 256;
        const std::uint64_t height =
            static_cast<std::uint8_t>(bytes[entry + 1]) ? static_cast<std::uint8_t>(bytes[entry + 1]) : 256;
        // Strictly larger, so the first of equal sizes wins. An area is at least 1, so the first
        // entry always sets `best`.
        if (width * height > best_area) {
            best_area = width * height;
            best = entry;
        }
    }
    const std::uint32_t size = read_u32(bytes, *best + 8);
    const std::uint32_t offset = read_u32(bytes, *best + 12);
    // Written as a subtraction because offset + size could wrap in 32 bits.
    if (offset > bytes.size() || size > bytes.size() - offset) return std::nullopt;
    const std::string_view image = bytes.substr(offset, size);
    if (image.starts_with("\x89PNG")) return decode_with_stb(image);
    if (image.size() < 40) return std::nullopt;
    const std::uint32_t header_size = read_u32(image, 0);
    const std::uint32_t bit_count = read_u16(image, 14);
    std::uint32_t palette = read_u32(image, 32);
    if (palette == 0 && bit_count <= 8) palette = 1u << bit_count;
    if (header_size < 40 || header_size > image.size()) return std::nullopt;
    std::string file(14, '\0');
    file[0] = 'B';
    file[1] = 'M';
    write_u32(file, 2, static_cast<std::uint32_t>(14 + image.size()));
    // Where the pixels start: 14 + 40 + 4 * 256 = 1078 for 8 bits with a full palette, 54 for 32
    // bits without one.
    write_u32(file, 10, 14 + header_size + 4 * palette);
    file.append(image);
    // Signed, because a negative height marks rows stored top down and must stay negative when
    // halved. A 32-pixel icon declares 64. The patched field lies in the appended header, so the
    // append must come first.
    const auto height = static_cast<std::int32_t>(read_u32(image, 8));
    write_u32(file, 14 + 8, static_cast<std::uint32_t>(height / 2));
    return decode_with_stb(file);
}

// At zero the formula is 0/0, so its limit 1 is returned. It dips below zero between 1 and 2,
// about -0.135 at 1.5.
double lanczos3(double x) {
    x = std::abs(x);
    if (x < 1e-8) return 1.0;
    if (x >= 3.0) return 0.0;
    const double px = std::numbers::pi * x;
    return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

// One pass along one axis: `count` lines of `from` samples become `to`
// samples, `stride` apart, for every channel.
struct Weights {
    std::size_t first = 0;
    std::vector<double> values;
};

// Shrinking widens the filter by the scale so that no source sample is skipped; enlarging keeps
// three samples a side. From 128 to 64, scale and stretch are 2 and support is 6: output 0 has its
// centre at 1.0, spans -5 to 7, and is cut to 0 to 7 at the edge.
std::vector<Weights> axis_weights(std::uint32_t from, std::uint32_t to) {
    const double scale = static_cast<double>(from) / to;
    const double stretch = std::max(1.0, scale);
    const double support = 3.0 * stretch;
    std::vector<Weights> all(to);
    for (std::uint32_t i = 0; i < to; ++i) {
        const double centre = (i + 0.5) * scale;
        const auto left = static_cast<std::int64_t>(std::floor(centre - support));
        const auto right = static_cast<std::int64_t>(std::ceil(centre + support));
        const std::int64_t first = std::max<std::int64_t>(left, 0);
        const std::int64_t last = std::min<std::int64_t>(right, from - 1);
        Weights& w = all[i];
        w.first = static_cast<std::size_t>(first);
        double sum = 0;
        for (std::int64_t j = first; j <= last; ++j) {
            const double value = lanczos3((j + 0.5 - centre) / stretch);
            w.values.push_back(value);
            sum += value;
        }
        // Makes the weights add up to 1, so a flat colour keeps its value even where the edge cut
        // the window short.
        if (sum != 0) {
            for (double& value : w.values) value /= sum;
        }
    }
    return all;
}

}  // namespace

std::optional<DecodedImage> library_image_decode(std::string_view bytes) {
    if (is_webp(bytes)) return decode_webp(bytes);
    if (is_ico(bytes)) return decode_ico(bytes);
    return decode_with_stb(bytes);
}

// Filters across into `wide`, which has the new width and the old height, then down. The values
// between the passes stay unrounded doubles, so the second pass works on the exact sums of the
// first.
DecodedImage library_image_resize(const DecodedImage& image, std::uint32_t width, std::uint32_t height) {
    const std::uint32_t n = image.channels;
    const auto across = axis_weights(image.width, width);
    const auto down = axis_weights(image.height, height);
    std::vector<double> wide(static_cast<std::size_t>(width) * image.height * n);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const Weights& w = across[x];
            for (std::uint32_t c = 0; c < n; ++c) {
                double sum = 0;
                for (std::size_t k = 0; k < w.values.size(); ++k) {
                    sum +=
                        w.values[k] * image.pixels[(static_cast<std::size_t>(y) * image.width + w.first + k) * n + c];
                }
                wide[(static_cast<std::size_t>(y) * width + x) * n + c] = sum;
            }
        }
    }
    DecodedImage out{width, height, n, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * n)};
    for (std::uint32_t y = 0; y < height; ++y) {
        const Weights& w = down[y];
        for (std::uint32_t x = 0; x < width; ++x) {
            for (std::uint32_t c = 0; c < n; ++c) {
                double sum = 0;
                for (std::size_t k = 0; k < w.values.size(); ++k) {
                    sum += w.values[k] * wide[((w.first + k) * width + x) * n + c];
                }
                // The filter's negative weights can push a sum below 0 or above 255 near sharp
                // edges.
                out.pixels[(static_cast<std::size_t>(y) * width + x) * n + c] =
                    static_cast<std::uint8_t>(std::clamp(std::lround(sum), 0L, 255L));
            }
        }
    }
    return out;
}

std::optional<std::string> library_image_encode_png(const DecodedImage& image) {
    const StbApi* api = stb();
    if (api == nullptr) return std::nullopt;
    std::string out;
    // Captures nothing, so it converts to a plain function pointer; the output string travels
    // through `context`. It appends, as data may come in pieces.
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    const int written = api->write_png_to_func(append, &out, static_cast<int>(image.width),
                                               static_cast<int>(image.height), static_cast<int>(image.channels),
                                               image.pixels.data(), static_cast<int>(image.width * image.channels));
    if (written == 0) return std::nullopt;
    return out;
}

// An image already 64 by 64 skips the filter but is still encoded again, so the result is always
// PNG.
std::optional<std::string> library_favicon_normalize(std::string_view bytes) {
    auto image = library_image_decode(bytes);
    if (!image) return std::nullopt;
    if (image->width != kFaviconSize || image->height != kFaviconSize) {
        *image = library_image_resize(*image, kFaviconSize, kFaviconSize);
    }
    return library_image_encode_png(*image);
}

}  // namespace pellix
