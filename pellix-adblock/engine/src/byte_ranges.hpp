// Sixteen or thirty-two bytes at a time: which of them lie in a range of
// byte values; and whether the scans built on that take thirty-two.
//
// Invariant: a byte is in [lo, hi] exactly when its unsigned value is, so
// bytes from 0x80 up are never taken for ASCII.
#pragma once

#if defined(__SSE2__)
#include <immintrin.h>

#include <atomic>

namespace pellix::adblock::detail {

// 0xff in each byte of `v` from `lo` to `hi`, 0 elsewhere. Moving `lo` to
// the bottom of the signed range turns the two compares into one.
inline __m128i bytes_in_range(__m128i v, unsigned char lo, unsigned char hi) {
    const __m128i shifted = _mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - lo)));
    return _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(0x80 + (hi - lo) + 1)));
}

[[gnu::target("avx2")]] inline __m256i bytes_in_range(__m256i v, unsigned char lo, unsigned char hi) {
    const __m256i shifted = _mm256_add_epi8(v, _mm256_set1_epi8(static_cast<char>(0x80 - lo)));
    return _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(0x80 + (hi - lo) + 1)), shifted);
}

// 0xff in each byte the URL parser would escape after a host: all but the
// printable ASCII bytes, and ten of those (" ' < > \ ^ ` { | }). Signed
// compares: bytes from 0x80 up are negative, so below the printable ones.
// Above "z" only "~" is kept. Less-than and greater-than differ in one
// bit, and so do backslash and caret.
inline __m128i bytes_escaped_in_urls(__m128i v) {
    auto is = [&](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    const __m128i pair_bit = _mm_or_si128(v, _mm_set1_epi8(2));
    const __m128i outside = _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x21)),
                                         _mm_andnot_si128(is('~'), _mm_cmpgt_epi8(v, _mm_set1_epi8('z'))));
    const __m128i pairs =
        _mm_or_si128(_mm_cmpeq_epi8(pair_bit, _mm_set1_epi8('>')), _mm_cmpeq_epi8(pair_bit, _mm_set1_epi8('^')));
    const __m128i quotes = _mm_or_si128(_mm_or_si128(is('"'), is('\'')), is('`'));
    return _mm_or_si128(_mm_or_si128(outside, pairs), quotes);
}

[[gnu::target("avx2")]] inline __m256i bytes_escaped_in_urls(__m256i v) {
    const __m256i pair_bit = _mm256_or_si256(v, _mm256_set1_epi8(2));
    const __m256i outside = _mm256_or_si256(
        _mm256_cmpgt_epi8(_mm256_set1_epi8(0x21), v),
        _mm256_andnot_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('~')), _mm256_cmpgt_epi8(v, _mm256_set1_epi8('z'))));
    const __m256i pairs = _mm256_or_si256(_mm256_cmpeq_epi8(pair_bit, _mm256_set1_epi8('>')),
                                          _mm256_cmpeq_epi8(pair_bit, _mm256_set1_epi8('^')));
    const __m256i quotes = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('"')), _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\''))),
        _mm256_cmpeq_epi8(v, _mm256_set1_epi8('`')));
    return _mm256_or_si256(_mm256_or_si256(outside, pairs), quotes);
}

// With BMI too, which every processor with AVX2 has: the token scan's
// wide form counts on it.
inline bool processor_has_avx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
}

// Whether the address and token scans take thirty-two bytes at a time. Set
// once from the processor; false until then, which is never wrong, only
// slower. Tests turn it off to check the sixteen-byte scans against it.
inline std::atomic<bool> g_wide_scans{processor_has_avx2()};

inline bool wide_scans() { return g_wide_scans.load(std::memory_order_relaxed); }

}  // namespace pellix::adblock::detail
#else
namespace pellix::adblock::detail {
inline bool wide_scans() { return false; }
}  // namespace pellix::adblock::detail
#endif
