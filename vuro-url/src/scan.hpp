// Finding the next byte that needs attention, sixteen bytes at a time where
// SSE2 is there (always on x86-64). A byte needs attention when it is a
// control, a space, DEL, non-ASCII, or one of the listed characters; the
// table check that follows decides what it really is.
#pragma once

#include <array>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vuro::url::detail {

template <char... Cs>
inline constexpr std::array<bool, 256> kAttention = [] {
    std::array<bool, 256> t{};
    for (unsigned c = 0; c < 256; ++c) t[c] = c <= 0x20 || c >= 0x7F || ((c == static_cast<unsigned char>(Cs)) || ...);
    return t;
}();

#if defined(__SSE2__)
// One bit per byte of the sixteen at `p` that needs attention.
template <char... Cs>
[[gnu::always_inline]] inline unsigned attention_mask(const char* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Signed: bytes from 0x80 up are negative, so below 0x21 too.
    __m128i hit = _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x21)), _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F)));
    ((hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(Cs)))), ...);
    return static_cast<unsigned>(_mm_movemask_epi8(hit));
}

[[gnu::always_inline]] inline unsigned byte_mask(const char* p, char c) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
}
#endif

// Index of the first byte of `p[0..n)` at or below 0x20, at or above 0x7F,
// or equal to one of `Cs`; `n` when there is none.
template <char... Cs>
std::size_t find_attention(const char* p, std::size_t n) {
    std::size_t i = 0;
#if defined(__SSE2__)
    if (n >= 16) {
        for (; i + 16 <= n; i += 16) {
            const unsigned mask = attention_mask<Cs...>(p + i);
            if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
        }
        if (i == n) return n;
        // The last block overlaps the one before; bytes already seen are masked off.
        const std::size_t last = n - 16;
        const unsigned mask = attention_mask<Cs...>(p + last) >> (i - last);
        return mask != 0 ? i + static_cast<std::size_t>(__builtin_ctz(mask)) : n;
    }
#endif
    while (i < n && !kAttention<Cs...>[static_cast<unsigned char>(p[i])]) ++i;
    return i;
}

// As find_attention, and `last_slash` gets the index of the last "/" before
// the byte found (npos when there is none), so that a path run need not be
// read again to find where its last segment starts.
template <char... Cs>
std::size_t find_attention_after_slash(const char* p, std::size_t n, std::size_t& last_slash) {
    last_slash = static_cast<std::size_t>(-1);
    std::size_t i = 0;
#if defined(__SSE2__)
    if (n >= 16) {
        // Bits `from` and up of a block at `at`.
        auto scan = [&](std::size_t at, unsigned from) {
            const unsigned mask = attention_mask<Cs...>(p + at) >> from << from;
            unsigned slashes = byte_mask(p + at, '/') >> from << from;
            if (mask != 0) slashes &= (mask & -mask) - 1;  // only those before the hit
            if (slashes != 0) last_slash = at + 31 - static_cast<std::size_t>(__builtin_clz(slashes));
            return mask;
        };
        for (; i + 16 <= n; i += 16) {
            const unsigned mask = scan(i, 0);
            if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
        }
        if (i == n) return n;
        const std::size_t last = n - 16;
        const unsigned mask = scan(last, static_cast<unsigned>(i - last));
        return mask != 0 ? last + static_cast<std::size_t>(__builtin_ctz(mask)) : n;
    }
#endif
    for (; i < n; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        if (kAttention<Cs...>[c]) return i;
        if (c == '/') last_slash = i;
    }
    return n;
}

// Index of the first byte of `p[0..n)` below `limit` (at most 0x7F) or from
// 0x80 up; `n` when there is none.
inline std::size_t find_attention_below(const char* p, std::size_t n, char limit) {
    std::size_t i = 0;
#if defined(__SSE2__)
    if (n >= 16) {
        const __m128i bound = _mm_set1_epi8(limit);
        auto below = [&](std::size_t at) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
            return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(v, bound)));
        };
        for (; i + 16 <= n; i += 16) {
            const unsigned mask = below(i);
            if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
        }
        if (i == n) return n;
        const unsigned mask = below(n - 16) >> (i - (n - 16));
        return mask != 0 ? i + static_cast<std::size_t>(__builtin_ctz(mask)) : n;
    }
#endif
    for (; i < n; ++i) {
        if (static_cast<signed char>(p[i]) < limit) return i;
    }
    return n;
}

}  // namespace vuro::url::detail
