// The process-wide image cache: encoded image bytes under 64-bit ids chosen
// by the toolkit. Offscreen canvas renders store PNGs here, image elements
// and canvas drawings read it. Dropping or replacing an id tells the
// listeners (the decoded-bitmap caches) to forget it. User-interface thread
// only; entries are shared immutable copies, so a reader keeps its bytes
// while the entry is replaced.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace vuro::xaml {

using ImageBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

class ImageCache {
public:
    // Refuses (false) null or empty input and keeps any earlier entry.
    bool put(std::uint64_t id, const void* data, std::int64_t length);
    void put(std::uint64_t id, std::vector<std::uint8_t> bytes);
    void drop(std::uint64_t id);
    ImageBytes find(std::uint64_t id) const;
    // Called with the id whenever its entry is replaced or dropped.
    void on_change(std::function<void(std::uint64_t)> listener) { listener_ = std::move(listener); }
    void clear();

private:
    std::map<std::uint64_t, ImageBytes> entries_;
    std::function<void(std::uint64_t)> listener_;
};

ImageCache& image_cache();

// Largest decoded image taken anywhere: a side and all pixels.
inline constexpr std::int64_t max_image_side = 16384;
inline constexpr std::int64_t max_image_pixels = 64'000'000;

inline bool image_size_allowed(std::int64_t width, std::int64_t height) {
    return width >= 1 && height >= 1 && width <= max_image_side && height <= max_image_side &&
           width * height <= max_image_pixels;
}

}  // namespace vuro::xaml
