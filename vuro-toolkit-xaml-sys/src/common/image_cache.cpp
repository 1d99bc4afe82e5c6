/*
 * Stores each image as a shared immutable vector and reports changes to one listener. Both forms
 * of put end in the vector form, so a refused input never reaches the map or the listener.
 */
#include "common/image_cache.hpp"

namespace vuro::xaml {

bool ImageCache::put(std::uint64_t id, const void* data, std::int64_t length) {
    if (data == nullptr || length < 1) return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    put(id, std::vector<std::uint8_t>(bytes, bytes + length));
    return true;
}

void ImageCache::put(std::uint64_t id, std::vector<std::uint8_t> bytes) {
    entries_[id] = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    if (listener_) listener_(id);
}

void ImageCache::drop(std::uint64_t id) {
    entries_.erase(id);
    // Runs after the erase, so a find from inside the listener gets null; it also runs when the id
    // had no entry.
    if (listener_) listener_(id);
}

ImageBytes ImageCache::find(std::uint64_t id) const {
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : it->second;
}

void ImageCache::clear() { entries_.clear(); }

ImageCache& image_cache() {
    static ImageCache cache;
    return cache;
}

}  // namespace vuro::xaml
