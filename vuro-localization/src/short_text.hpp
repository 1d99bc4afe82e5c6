// The short texts that lookups compare (keys, argument names, locale codes)
// and that formatting joins (the pieces of a pattern): they are a few words
// long, so a loop in place answers before a call to memcmp or memcpy, or to
// the string's append, would.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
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

// Copies `size` bytes between ranges that do not overlap.
[[gnu::always_inline]] inline void copy_bytes(char* to, const char* from, std::size_t size) {
    using W = std::uint64_t;
    using H = std::uint32_t;
    if (size > 16) {
        std::memcpy(to, from, size);
    } else if (size >= 8) {
        const W first = word_at<W>(from);
        const W second = word_at<W>(from + size - 8);
        std::memcpy(to, &first, sizeof first);
        std::memcpy(to + size - 8, &second, sizeof second);
    } else if (size >= 4) {
        const H first = word_at<H>(from);
        const H second = word_at<H>(from + size - 4);
        std::memcpy(to, &first, sizeof first);
        std::memcpy(to + size - 4, &second, sizeof second);
    } else {
        for (std::size_t k = 0; k < size; ++k) to[k] = from[k];
    }
}

// Builds a text in a string sized ahead: each piece is copied in place, and
// the string is cut to the text's length at the end.
class TextSink {
public:
    // The text is written over `text` from its first byte: make it as long
    // as the room the text is thought to take.
    explicit TextSink(std::string& text) : text_(text) {}
    TextSink(const TextSink&) = delete;
    TextSink& operator=(const TextSink&) = delete;

    [[gnu::always_inline]] void put(std::string_view piece) {
        if (piece.size() > text_.size() - used_) [[unlikely]]
            grow(piece.size());
        copy_bytes(text_.data() + used_, piece.data(), piece.size());
        used_ += piece.size();
    }
    void put(char c) { put(std::string_view(&c, 1)); }

    // Cuts the string to what was written; the sink is not used after.
    void finish() { text_.resize(used_); }

private:
    void grow(std::size_t more) { text_.resize(std::max({2 * text_.size(), used_ + more, std::size_t{32}})); }

    std::string& text_;
    std::size_t used_ = 0;
};

}  // namespace vuro::detail
