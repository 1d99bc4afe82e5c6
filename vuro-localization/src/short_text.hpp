// Comparing the short texts lookups compare (keys, argument names, locale
// codes): they are a few words long, so a loop in place answers before a
// call to memcmp would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vuro::detail {

template <class Word>
Word word_at(const char* bytes) {
    Word word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// The `size` bytes at `a` and `b` are equal. Word by word, the last word read
// where it ends (so it may overlap bytes already compared).
[[gnu::always_inline]] inline bool same_bytes(const char* a, const char* b, std::size_t size) {
    using W = std::uint64_t;
    using H = std::uint32_t;
    if (size >= 8) {
        for (std::size_t k = 0; k + 8 < size; k += 8)
            if (word_at<W>(a + k) != word_at<W>(b + k)) return false;
        return word_at<W>(a + size - 8) == word_at<W>(b + size - 8);
    }
    if (size >= 4) return word_at<H>(a) == word_at<H>(b) && word_at<H>(a + size - 4) == word_at<H>(b + size - 4);
    for (std::size_t k = 0; k < size; ++k)
        if (a[k] != b[k]) return false;
    return true;
}

[[gnu::always_inline]] inline bool same_text(std::string_view a, std::string_view b) {
    return a.size() == b.size() && same_bytes(a.data(), b.data(), a.size());
}

}  // namespace vuro::detail
