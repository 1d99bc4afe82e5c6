// Sixteen bytes at a time: which of them lie in a range of byte values.
//
// Invariant: a byte is in [lo, hi] exactly when its unsigned value is, so
// bytes from 0x80 up are never taken for ASCII.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>

namespace pellix::adblock::detail {

// 0xff in each byte of `v` from `lo` to `hi`, 0 elsewhere. Moving `lo` to
// the bottom of the signed range turns the two compares into one.
inline __m128i bytes_in_range(__m128i v, unsigned char lo, unsigned char hi) {
    const __m128i shifted = _mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - lo)));
    return _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(0x80 + (hi - lo) + 1)));
}

}  // namespace pellix::adblock::detail
#endif
