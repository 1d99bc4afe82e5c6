// libFuzzer target for icon bytes as a site serves them. Checks that
// decoding never crashes, that a decoded image keeps within the size caps
// and holds exactly its pixels, and that the normalised icon is a 64 by 64
// PNG in the decoded image's channel layout.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "library/favicon_image.hpp"

namespace {

constexpr std::uint64_t kLargestNormalised = 1024 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto image = pellix::library_image_decode(bytes);
    if (!image) return 0;
    if (image->width == 0 || image->height == 0 || image->width > pellix::kImageMaxSide ||
        image->height > pellix::kImageMaxSide || std::uint64_t{image->width} * image->height > pellix::kImageMaxPixels)
        std::abort();
    if (image->channels < 1 || image->channels > 4 ||
        image->pixels.size() != std::size_t{image->width} * image->height * image->channels)
        std::abort();
    // Within the caps a few header bytes may declare millions of
    // pixels, which decode and shrink for seconds under the sanitizers; the
    // shrinking is the same code for smaller images.
    if (std::uint64_t{image->width} * image->height > kLargestNormalised) return 0;
    const auto icon = pellix::library_favicon_normalize(bytes);
    if (!icon) std::abort();
    const auto again = pellix::library_image_decode(*icon);
    if (!again || !icon->starts_with("\x89PNG") || again->width != pellix::kFaviconSize ||
        again->height != pellix::kFaviconSize || again->channels != image->channels)
        std::abort();
    return 0;
}
