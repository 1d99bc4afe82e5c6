// Finding the next byte that needs attention, sixteen bytes at a time where
// SSE2 is there (always on x86-64). A byte needs attention when it is a
// control, a space, DEL, non-ASCII, or one of the listed characters; the
// table check that follows decides what it really is.
#pragma once

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vuro::url::detail {

// Index of the first byte of `p[0..n)` at or below 0x20, at or above 0x7F,
// or equal to one of `Cs`; `n` when there is none.
template <char... Cs>
std::size_t find_attention(const char* p, std::size_t n) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(0x21);
    const __m128i del = _mm_set1_epi8(0x7F);
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        // Signed: bytes from 0x80 up are negative, so below 0x21 too.
        __m128i hit = _mm_or_si128(_mm_cmplt_epi8(v, space), _mm_cmpeq_epi8(v, del));
        ((hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(Cs)))), ...);
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    for (; i < n; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        if (c <= 0x20 || c >= 0x7F || ((c == static_cast<unsigned char>(Cs)) || ...)) return i;
    }
    return n;
}

// Index of the first byte of `p[0..n)` below `limit` (at most 0x7F) or from
// 0x80 up; `n` when there is none.
inline std::size_t find_attention_below(const char* p, std::size_t n, char limit) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i bound = _mm_set1_epi8(limit);
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const int mask = _mm_movemask_epi8(_mm_cmplt_epi8(v, bound));
        if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    for (; i < n; ++i) {
        if (static_cast<signed char>(p[i]) < limit) return i;
    }
    return n;
}

}  // namespace vuro::url::detail
