// Compiled alone, not in a batch with the other sources: the scans must
// inline whole into each form, and a batch near the compiler's growth limit
// for a unit would leave them calls.
#include "token_keys.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <initializer_list>

#include "byte_ranges.hpp"
#include "keys.hpp"
#include "tokens.hpp"

namespace pellix::adblock::detail {
namespace {

// Whether the bytes a scan copied held capitals, and bytes the URL parser
// would escape: one bit each per byte of a piece, gathered over the text.
struct Seen {
    std::uint32_t capitals = 0, escaped = 0;
};

// Pieces of a block of 64 bytes, for the scans below: bits of a piece's
// token characters, lowering or copying the piece as they are taken; and
// the places of a block's edges.
struct NarrowLanes {
#if defined(__SSE2__)
    static constexpr std::size_t kWidth = 16;
    template <bool kLower>
    static std::uint64_t token_bits(const char* p, char* lower) {
        return token_char_bits<kLower>(p, lower);
    }
    static std::uint64_t copy_bits(const char* p, char* copy, char* lower, Seen& seen) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(copy), v);
        const __m128i capital = bytes_in_range(v, 'A', 'Z');
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lower),
                         _mm_add_epi8(v, _mm_and_si128(capital, _mm_set1_epi8('a' - 'A'))));
        seen.capitals |= static_cast<std::uint32_t>(_mm_movemask_epi8(capital));
        seen.escaped |= static_cast<std::uint32_t>(_mm_movemask_epi8(bytes_escaped_in_urls(v)));
        const __m128i letter = bytes_in_range(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 'z');
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_or_si128(letter, bytes_in_range(v, '0', '9'))));
    }
#else
    static constexpr std::size_t kWidth = 64;
    template <bool kLower>
    static std::uint64_t token_bits(const char* p, char* lower) {
        return token_char_mask<kLower>(p, 0, 64, lower);
    }
#endif

    // `base` plus the place of each set bit of `bits`, lowest first, to
    // `out`; returns how many.
    static std::size_t append_places(std::uint64_t bits, std::uint32_t base, std::uint32_t* out) {
        std::size_t count = 0;
        for (; bits != 0; bits &= bits - 1) out[count++] = base + static_cast<std::uint32_t>(std::countr_zero(bits));
        return count;
    }
};

#if defined(__SSE2__)
// The places of the set bits of a byte, lowest first, for the wide scans.
constexpr auto kBytePlaces = [] {
    std::array<std::array<std::uint8_t, 8>, 256> places{};
    for (unsigned byte = 0; byte < 256; ++byte)
        for (unsigned bit = 0, k = 0; bit < 8; ++bit)
            if ((byte & (1u << bit)) != 0) places[byte][k++] = static_cast<std::uint8_t>(bit);
    return places;
}();

// The wide scans sort a piece's bytes into classes by their two halves,
// each half picking the classes it allows from a table: a byte falls in
// those both allow. Token characters and the bytes the URL parser would
// escape are each a union of such classes (backslash and caret are 0x5c
// and 0x5e: one top half, two bottom halves). Each class is a bit: those
// of escaped bytes below kFirstTokenClass, those of token characters from
// it.
struct ByteClass {
    std::uint16_t highs, lows;  // a bit for each half the class allows
};
constexpr std::uint16_t halves(std::initializer_list<int> values) {
    std::uint16_t set = 0;
    for (int v : values) set = static_cast<std::uint16_t>(set | (1u << v));
    return set;
}
constexpr std::uint16_t kAllHalves = 0xffff;
constexpr ByteClass kEscapedClasses[] = {
    {halves({0, 1, 8, 9, 10, 11, 12, 13, 14, 15}), kAllHalves},  // controls, and bytes from 0x80 up
    {halves({2}), halves({0, 2, 7})},                            // space " '
    {halves({3, 5}), halves({0xc, 0xe})},                        // < > \ ^
    {halves({6}), halves({0})},                                  // `
    {halves({7}), halves({0xb, 0xc, 0xd, 0xf})},                 // { | } and delete
};
constexpr ByteClass kTokenCharClasses[] = {
    {halves({3}), halves({0, 1, 2, 3, 4, 5, 6, 7, 8, 9})},                          // digits
    {halves({4, 6}), halves({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})},  // A-O, a-o
    {halves({5, 7}), halves({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10})},                   // P-Z, p-z
};
constexpr std::uint8_t kFirstTokenClass = 1u << std::size(kEscapedClasses);
static_assert(std::size(kEscapedClasses) + std::size(kTokenCharClasses) <= 8);

// The table for one half: for each value of it, the classes it allows,
// twice over (one copy for each 16-byte lane).
template <bool kHigh>
constexpr std::array<std::uint8_t, 32> classes_by_half() {
    std::array<std::uint8_t, 32> table{};
    unsigned bit = 0;
    auto add = [&](const ByteClass& c) {
        const std::uint16_t set = kHigh ? c.highs : c.lows;
        for (unsigned half = 0; half < 16; ++half)
            if ((set >> half) & 1u)
                table[half] = table[half + 16] = static_cast<std::uint8_t>(table[half] | (1u << bit));
        ++bit;
    };
    for (const ByteClass& c : kEscapedClasses) add(c);
    for (const ByteClass& c : kTokenCharClasses) add(c);
    return table;
}
constexpr auto kClassesByLow = classes_by_half<false>();
constexpr auto kClassesByHigh = classes_by_half<true>();

// For processors with AVX2, in functions built for it.
struct WideLanes {
    static constexpr std::size_t kWidth = 32;

    [[gnu::target("avx2")]] static __m256i token_chars(__m256i v) {
        const __m256i letter = bytes_in_range(_mm256_or_si256(v, _mm256_set1_epi8(0x20)), 'a', 'z');
        return _mm256_or_si256(letter, bytes_in_range(v, '0', '9'));
    }
    [[gnu::target("avx2")]] static __m256i lowered(__m256i v, __m256i capital) {
        return _mm256_add_epi8(v, _mm256_and_si256(capital, _mm256_set1_epi8('a' - 'A')));
    }
    [[gnu::target("avx2")]] static std::uint32_t bits(__m256i m) {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(m));
    }

    template <bool kLower>
    [[gnu::target("avx2")]] static std::uint64_t token_bits(const char* p, char* lower) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        if constexpr (kLower)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(lower), lowered(v, bytes_in_range(v, 'A', 'Z')));
        return bits(token_chars(v));
    }

    [[gnu::target("avx2")]] static __m256i byte_classes(__m256i v) {
        const __m256i low_half = _mm256_set1_epi8(0x0f);
        const __m256i by_low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kClassesByLow.data()));
        const __m256i by_high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kClassesByHigh.data()));
        return _mm256_and_si256(_mm256_shuffle_epi8(by_low, _mm256_and_si256(v, low_half)),
                                _mm256_shuffle_epi8(by_high, _mm256_and_si256(_mm256_srli_epi16(v, 4), low_half)));
    }

    [[gnu::target("avx2")]] static std::uint64_t copy_bits(const char* p, char* copy, char* lower, Seen& seen) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(copy), v);
        const __m256i capital = bytes_in_range(v, 'A', 'Z');
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(lower), lowered(v, capital));
        seen.capitals |= bits(capital);
        // A saturating add sets the top bit of a byte with any class of
        // those it keeps: the escaped ones lie below the token characters'.
        const __m256i classes = byte_classes(v);
        seen.escaped |= bits(_mm256_adds_epu8(_mm256_and_si256(classes, _mm256_set1_epi8(kFirstTokenClass - 1)),
                                              _mm256_set1_epi8(0x7f)));
        return bits(_mm256_adds_epu8(classes, _mm256_set1_epi8(static_cast<char>(0x80 - kFirstTokenClass))));
    }

    // As NarrowLanes::append_places, with no branch at all: a byte of
    // `bits` at a time, its places from a table, eight written whatever
    // its count (those past it are written over later). A branch on how
    // many edges a block has is one no predictor guesses.
    [[gnu::target("avx2,popcnt")]] static std::size_t append_places(std::uint64_t bits, std::uint32_t base,
                                                                    std::uint32_t* out) {
        std::uint32_t* at = out;
        __m256i offset = _mm256_set1_epi32(static_cast<int>(base));
        const __m256i eight = _mm256_set1_epi32(8);
        for (unsigned k = 0; k < 8; ++k) {
            const unsigned byte = (bits >> (8 * k)) & 0xff;
            const __m256i places =
                _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(kBytePlaces[byte].data())));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), _mm256_add_epi32(places, offset));
            offset = _mm256_add_epi32(offset, eight);
            at += std::popcount(byte);
        }
        return static_cast<std::size_t>(at - out);
    }
};
#endif

// The edges of n bytes of text whose pieces `piece(at)` gives the token
// characters of (the kWidth bytes at `at`), as find_token_edges gives
// them; a text shorter than a piece is taken whole by `whole()`. Inlined
// whole, so that with WideLanes the caller alone need be built for AVX2.
template <class Lanes, class Piece, class Whole>
[[gnu::always_inline]] inline std::size_t scan_edges(std::size_t n, std::uint32_t* edges, std::size_t most,
                                                     Piece&& piece, Whole&& whole) {
    constexpr std::size_t kWidth = Lanes::kWidth, kPieces = 64 / kWidth;
    std::uint64_t carry = 0;  // the last block's last bit
    std::size_t count = 0;
    // A block's edges are where its mask differs from the mask one byte on.
    auto take = [&](std::uint64_t m, std::size_t base) {
        count += Lanes::append_places(m ^ ((m << 1) | carry), static_cast<std::uint32_t>(base), edges + count);
        carry = m >> 63;
    };
    std::size_t base = 0;
    for (; base + 64 <= n && count < most; base += 64) {
        // Whole blocks take their pieces with no test of the end.
        std::uint64_t m = 0;
        for (std::size_t k = 0; k < kPieces; ++k) m |= piece(base + kWidth * k) << (kWidth * k);
        take(m, base);
    }
    if (count >= most) return count;
    if (base < n && n >= kWidth) {
        // The last block in pieces of kWidth, a piece reaching past the end
        // taken from the text's last kWidth bytes and its bits moved into
        // place; one wholly past the end gives no bits.
        std::uint64_t m = 0;
        for (std::size_t k = 0, at = base; k < kPieces; ++k, at += kWidth) {
            const std::size_t from = std::min(at, n - kWidth);
            m |= (piece(from) >> (at - from)) << (kWidth * k);
        }
        take(m, base);
    } else if (base < n) {
        take(whole(), 0);
    }
    // A token reaching the end of a whole last block ends there.
    if ((count & 1) != 0) edges[count++] = static_cast<std::uint32_t>(n);
    return count;
}

template <class Lanes, bool kLower>
[[gnu::always_inline]] inline std::size_t find_edges(const char* text, std::size_t n, char* lower, std::uint32_t* edges,
                                                     std::size_t most) {
    return scan_edges<Lanes>(
        n, edges, most,
        [&](std::size_t at) [[gnu::always_inline]] {
            return Lanes::template token_bits<kLower>(text + at, kLower ? lower + at : nullptr);
        },
        [&] { return token_char_mask<kLower>(text, 0, n, lower); });
}

template <class Lanes>
[[gnu::always_inline]] inline std::size_t find_edges_of(const char* text, std::size_t n, char* lower,
                                                        std::uint32_t* edges, std::size_t most) {
    return lower != nullptr ? find_edges<Lanes, true>(text, n, lower, edges, most)
                            : find_edges<Lanes, false>(text, n, nullptr, edges, most);
}

#if defined(__SSE2__)
template <class Lanes>
[[gnu::always_inline]] inline CopiedText copy_edges(const char* input, std::size_t n, char* copy, char* lower,
                                                    std::uint32_t* edges) {
    Seen seen;
    CopiedText copied;
    copied.edge_count = scan_edges<Lanes>(
        n, edges, n + 1,
        [&](std::size_t at)
            [[gnu::always_inline]] { return Lanes::copy_bits(input + at, copy + at, lower + at, seen); },
        [] { return std::uint64_t{0}; });  // never: the text is a piece at least
    copied.capitals = seen.capitals != 0;
    copied.escaped = seen.escaped != 0;
    return copied;
}

std::size_t find_edges_narrow(const char* text, std::size_t n, char* lower, std::uint32_t* edges, std::size_t most) {
    return find_edges_of<NarrowLanes>(text, n, lower, edges, most);
}

[[gnu::target("avx2,popcnt"), gnu::flatten]] std::size_t find_edges_wide(const char* text, std::size_t n, char* lower,
                                                                         std::uint32_t* edges, std::size_t most) {
    return find_edges_of<WideLanes>(text, n, lower, edges, most);
}

CopiedText copy_edges_narrow(const char* input, std::size_t n, char* copy, char* lower, std::uint32_t* edges) {
    return copy_edges<NarrowLanes>(input, n, copy, lower, edges);
}

[[gnu::target("avx2,popcnt"), gnu::flatten]] CopiedText copy_edges_wide(const char* input, std::size_t n, char* copy,
                                                                        char* lower, std::uint32_t* edges) {
    return copy_edges<WideLanes>(input, n, copy, lower, edges);
}
#endif

}  // namespace

std::size_t find_token_edges(const char* text, std::size_t n, char* lower, std::uint32_t* edges, std::size_t most) {
#if defined(__SSE2__)
    // Wide pieces only where one fits: a text shorter than one would go
    // byte by byte where narrow pieces take most of it.
    if (wide_scans() && n >= WideLanes::kWidth) return find_edges_wide(text, n, lower, edges, most);
    return find_edges_narrow(text, n, lower, edges, most);
#else
    return find_edges_of<NarrowLanes>(text, n, lower, edges, most);
#endif
}

#if defined(__SSE2__)
CopiedText copy_token_edges(const char* input, std::size_t n, char* copy, char* lower, std::uint32_t* edges) {
    if (wide_scans() && n >= WideLanes::kWidth) return copy_edges_wide(input, n, copy, lower, edges);
    return copy_edges_narrow(input, n, copy, lower, edges);
}
#endif

void key_tokens(const char* text, const std::uint32_t* edges, std::size_t count, std::uint64_t* token_out,
                std::uint64_t* pair_out) {
    if (count == 0) return;
    auto start_of = [&](std::size_t i) {
        const std::uint32_t start = edges[2 * i];
        return padded_token_start(text + start, edges[2 * i + 1] - start);
    };
    std::uint64_t previous = token_key(start_of(0));
    token_out[0] = previous;
    for (std::size_t i = 1; i < count; ++i) {
        const TokenStart token = start_of(i);
        pair_out[i - 1] = token_pair_key(previous, follower_word(token));
        previous = token_key(token);
        token_out[i] = previous;
    }
}

}  // namespace pellix::adblock::detail
