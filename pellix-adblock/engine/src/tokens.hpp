// Choosing the token under which a rule is indexed.
//
// A request is looked up under every token of its URL (maximal runs of
// token characters); a rule may be filed under one of its tokens only if
// every URL it matches has that token whole, so the token must be bounded on
// both sides by something other than "*" (a literal non-token character, a
// "^", or an anchor).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pellix::adblock::detail {

using TokenPairs = std::vector<std::pair<std::string, std::string>>;

// Tokens of a stored pattern (lower-cased here), for a rule with `mask`.
// `pairs`, when given, gets each whole token together with the start of the
// token that every match has right after it among the URL's tokens (up to
// kFollowerBytes of it): nothing but literal non-token characters and "^"
// stand between the two in the pattern.
void pattern_tokens(std::string_view pattern, std::uint32_t mask, std::vector<std::string>& out,
                    TokenPairs* pairs = nullptr);

// Tokens every match of a regular expression must contain whole. Only
// literal runs outside groups, classes and alternatives are used, and only
// when bounded by literal non-token characters, by "^" / "$", or by a group
// whose every match ends (starts) with one; a group that may match nothing
// bounds a run only when what lies beyond it does too.
void regex_tokens(std::string_view regex, std::vector<std::string>& out);

// Calls fn(token) for each token of an already lower-cased URL.
template <class Fn>
void for_each_url_token(std::string_view url, Fn&& fn);

}  // namespace pellix::adblock::detail

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "keys.hpp"

namespace pellix::adblock::detail {

inline constexpr auto kTokenChars = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = is_token_char(static_cast<unsigned char>(c));
    return t;
}();

#if defined(__SSE2__)
// One bit per byte of the 16 at `p` that is a token character.
inline unsigned token_char_bits(const char* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Signed compares: bytes from 0x80 up are negative, so in neither range.
    const __m128i letter =
        _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('a' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8('z' + 1)));
    const __m128i digit =
        _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1)));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(letter, digit)));
}
#endif

// One bit per byte of `p[base, min(base + 64, n))` that is a token
// character. Nothing past `n` is read: a short last block is read again from
// `n - 16`.
inline std::uint64_t token_char_mask(const char* p, std::size_t base, std::size_t n) {
    std::uint64_t mask = 0;
#if defined(__SSE2__)
    if (n >= 16) {
        for (std::size_t k = 0, at = base; k < 4 && at < n; ++k, at += 16) {
            const std::uint64_t bits =
                at + 16 <= n ? token_char_bits(p + at) : token_char_bits(p + n - 16) >> (at - (n - 16));
            mask |= bits << (16 * k);
        }
        return mask;
    }
#endif
    for (std::size_t i = base; i < n && i < base + 64; ++i)
        mask |= std::uint64_t{kTokenChars[static_cast<unsigned char>(p[i])]} << (i - base);
    return mask;
}

// Tokens are the runs of set bits in masks of 64 bytes at a time, found by
// the bits where the mask changes: no branch per byte. A block past the end
// (all clear) closes a token that reaches it.
template <class Fn>
void for_each_url_token(std::string_view url, Fn&& fn) {
    const char* p = url.data();
    const std::size_t n = url.size();
    std::size_t start = 0;
    bool in_token = false;
    std::uint64_t carry = 0;  // the last block's last bit
    for (std::size_t base = 0; base <= n; base += 64) {
        const std::uint64_t m = token_char_mask(p, base, n);
        for (std::uint64_t edges = m ^ ((m << 1) | carry); edges != 0; edges &= edges - 1) {
            const std::size_t at = base + static_cast<std::size_t>(std::countr_zero(edges));
            if (in_token) fn(url.substr(start, at - start));
            else start = at;
            in_token = !in_token;
        }
        carry = m >> 63;
    }
}

}  // namespace pellix::adblock::detail
