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

// Calls fn(token, left, right, before) for each run of token characters of
// a stored pattern for a rule with `mask`, as written: whether every URL it
// matches has the run bounded on the left and on the right, and the last
// whole token (bounded on both sides) when nothing but literal non-token
// characters and "^" stand between the two, else an empty view.
template <class Fn>
void for_each_pattern_token(std::string_view pattern, std::uint32_t mask, Fn&& fn);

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
// bounds a run only when what lies beyond it does too. Groups nested more
// than a few deep are not looked into, so any expression takes time linear
// in its length and little stack.
void regex_tokens(std::string_view regex, std::vector<std::string>& out);

// Calls fn(token) for each token of a URL, its capitals taken as the
// letters they lower-case to.
template <class Fn>
void for_each_url_token(std::string_view url, Fn&& fn);

}  // namespace pellix::adblock::detail

#include <bit>

#include "byte_ranges.hpp"
#include "keys.hpp"
#include "layout.hpp"

namespace pellix::adblock::detail {

inline constexpr auto kTokenChars = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = is_token_char(static_cast<unsigned char>(c));
    return t;
}();

#if defined(__SSE2__)
// One bit per byte of the 16 at `p` that is a token character once
// lower-cased; with `lower`, the lower-cased bytes are written there.
template <bool kLower>
inline unsigned token_char_bits(const char* p, char* lower) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if constexpr (kLower) {
        const __m128i capital = _mm_and_si128(bytes_in_range(v, 'A', 'Z'), _mm_set1_epi8('a' - 'A'));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lower), _mm_add_epi8(v, capital));
    }
    // Setting the 0x20 bit folds capitals onto small letters and moves no
    // other byte into their range.
    const __m128i letter = bytes_in_range(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 'z');
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(letter, bytes_in_range(v, '0', '9'))));
}
#endif

// One bit per byte of `p[base, min(base + 64, n))` that is a token
// character once lower-cased, for `base` below `n`; with `lower`, those
// bytes are written lower-cased at the same places there. Nothing past `n`
// is read or written: a piece reaching past it is taken again from
// `n - 16`, and one wholly past it gives no bits (and writes the same bytes
// again), so that every block takes four pieces, with no branch on where
// its text ends. (A block starting at `n` would take its last piece moved
// by the whole width of the mask.)
template <bool kLower = false>
inline std::uint64_t token_char_mask(const char* p, std::size_t base, std::size_t n, char* lower = nullptr) {
    std::uint64_t mask = 0;
#if defined(__SSE2__)
    if (n >= 16) {
        for (std::size_t k = 0, at = base; k < 4; ++k, at += 16) {
            const std::size_t from = std::min(at, n - 16);
            const std::uint64_t bits =
                std::uint64_t{token_char_bits<kLower>(p + from, kLower ? lower + from : nullptr)} >> (at - from);
            mask |= bits << (16 * k);
        }
        return mask;
    }
#endif
    for (std::size_t i = base; i < n && i < base + 64; ++i) {
        const char c = ascii_lower(p[i]);
        if constexpr (kLower) lower[i] = c;
        mask |= std::uint64_t{kTokenChars[static_cast<unsigned char>(c)]} << (i - base);
    }
    return mask;
}

template <class Fn>
void for_each_pattern_token(std::string_view pattern, std::uint32_t mask, Fn&& fn) {
    const bool left_anchored = (mask & (bits::kLeftAnchor | bits::kHostAnchor | bits::kHostRest)) != 0;
    const bool right_anchored = (mask & bits::kRightAnchor) != 0;
    std::string_view last_whole;
    std::size_t last_end = std::string_view::npos;  // where last_whole ended, while it may pair
    std::size_t gap = 0;                            // where the text before the token starts
    // The runs are found as in a URL: the pattern's capitals count as the
    // letters they lower-case to.
    for_each_url_token(pattern, [&](std::string_view token) {
        const auto start = static_cast<std::size_t>(token.data() - pattern.data()), end = start + token.size();
        const bool left = start == 0 ? left_anchored : pattern[start - 1] != '*';
        const bool right = end == pattern.size() ? right_anchored : pattern[end] != '*';
        const bool follows = last_end == gap && pattern.substr(gap, start - gap).find('*') == std::string_view::npos;
        fn(token, left, right, follows ? last_whole : std::string_view{});
        last_end = std::string_view::npos;
        if (left && right) {
            last_whole = token;
            last_end = end;
        }
        gap = end;
    });
}

// Tokens are the runs of set bits in masks of 64 bytes at a time, found by
// the bits where the mask changes: no branch per byte. A token still open
// after the last block reaches the end.
template <class Fn>
void for_each_url_token(std::string_view url, Fn&& fn) {
    const char* p = url.data();
    const std::size_t n = url.size();
    std::size_t start = 0;
    bool in_token = false;
    std::uint64_t carry = 0;  // the last block's last bit
    for (std::size_t base = 0; base < n; base += 64) {
        const std::uint64_t m = token_char_mask(p, base, n);
        for (std::uint64_t edges = m ^ ((m << 1) | carry); edges != 0; edges &= edges - 1) {
            const std::size_t at = base + static_cast<std::size_t>(std::countr_zero(edges));
            if (in_token)
                fn(url.substr(start, at - start));
            else
                start = at;
            in_token = !in_token;
        }
        carry = m >> 63;
    }
    if (in_token) fn(url.substr(start));
}

}  // namespace pellix::adblock::detail
