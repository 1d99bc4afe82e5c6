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

// Pieces of a block of 64 bytes, for the token scan below: bits of a
// piece's token characters, lowering the piece as they are taken.
struct NarrowLanes {
#if defined(__SSE2__)
    static constexpr std::size_t kWidth = 16;
    template <bool kLower>
    static std::uint64_t token_bits(const char* p, char* lower) {
        return token_char_bits<kLower>(p, lower);
    }
#else
    static constexpr std::size_t kWidth = 64;
    template <bool kLower>
    static std::uint64_t token_bits(const char* p, char* lower) {
        return token_char_mask<kLower>(p, 0, 64, lower);
    }
#endif
};

#if defined(__SSE2__)
// For processors with AVX2, in functions built for it.
struct WideLanes {
    static constexpr std::size_t kWidth = 32;
    template <bool kLower>
    [[gnu::target("avx2")]] static std::uint64_t token_bits(const char* p, char* lower) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        if constexpr (kLower) {
            const __m256i capital = _mm256_and_si256(bytes_in_range(v, 'A', 'Z'), _mm256_set1_epi8('a' - 'A'));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(lower), _mm256_add_epi8(v, capital));
        }
        const __m256i letter = bytes_in_range(_mm256_or_si256(v, _mm256_set1_epi8(0x20)), 'a', 'z');
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(letter, bytes_in_range(v, '0', '9'))));
    }
};
#endif

// Calls fn(start, end) for each token of the n bytes at p, as if
// lower-cased, in order, in one pass that also writes the lower-cased bytes
// to `lower` when kLower. A token is reported once the block of 64 bytes
// holding its end has been scanned (and lowered). Inlined whole, so that
// with WideLanes the caller alone need be built for AVX2.
template <class Lanes, bool kLower, class Fn>
[[gnu::always_inline]] inline void for_each_lower_token(const char* p, std::size_t n, char* lower, Fn&& fn) {
    constexpr std::size_t kWidth = Lanes::kWidth, kPieces = 64 / kWidth;
    std::uint64_t carry = 0;  // the last block's last bit
    std::size_t open = 0;     // the start of a token running on past the last block
    // The place of the lowest of `bits`, which are never none where it is
    // asked (every end but a carried one has a start before it), so that no
    // test for none is made.
    auto place_of = [](std::size_t base, std::uint64_t bits) {
        return base + static_cast<unsigned>(__builtin_ctzll(bits));
    };
    // Each block's token starts and ends, from where its mask changes. A
    // token open from the block before ends at the block's first end; every
    // other end pairs with the start before it, so the loop runs once a
    // token, and a start left over opens a token that runs on.
    auto take = [&](std::uint64_t m, std::size_t base) {
        const std::uint64_t before = (m << 1) | carry;
        std::uint64_t starts = m & ~before, ends = ~m & before;
        carry = m >> 63;
        if (before & 1) {
            if (ends == 0) return;  // the open token fills the block
            fn(open, place_of(base, ends));
            ends &= ends - 1;
        }
        for (; ends != 0; ends &= ends - 1, starts &= starts - 1) fn(place_of(base, starts), place_of(base, ends));
        if (starts != 0) open = place_of(base, starts);
    };
    std::size_t base = 0;
    for (; base + 64 <= n; base += 64) {
        // Whole blocks take their pieces with no test of the end.
        std::uint64_t m = 0;
        for (std::size_t k = 0; k < kPieces; ++k) {
            const std::size_t at = base + kWidth * k;
            m |= Lanes::template token_bits<kLower>(p + at, kLower ? lower + at : nullptr) << (kWidth * k);
        }
        take(m, base);
    }
    if (base < n && n >= kWidth) {
        // The last block as token_char_mask takes it, in pieces of kWidth.
        std::uint64_t m = 0;
        for (std::size_t k = 0, at = base; k < kPieces; ++k, at += kWidth) {
            const std::size_t from = std::min(at, n - kWidth);
            m |= (Lanes::template token_bits<kLower>(p + from, kLower ? lower + from : nullptr) >> (at - from))
                 << (kWidth * k);
        }
        take(m, base);
    } else if (base < n) {
        take(token_char_mask<kLower>(p, base, n, lower), base);
    }
    // A token reaching the end of a whole last block ends there.
    if (carry != 0) fn(open, n);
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
