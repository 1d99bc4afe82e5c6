// The 64-bit keys the index is built on: domain keys (a host, a parent
// domain, an entity "name.*"), token keys (a run of URL token characters),
// pair keys (two tokens in a row) and name keys (class names and ids).
//
// Bytes are hashed eight at a time. A domain key chains the hashes of its
// labels from the right, so one pass over a host yields the key of the host
// and of every parent domain; a token key takes a token's first sixteen
// bytes in two words. These hashes are part of the serialized format:
// changing them needs a new format version.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "vuro/base/ascii.hpp"

namespace pellix::adblock::detail {

inline constexpr std::uint64_t kDomainSeed = 0x243f6a8885a308d3ULL;
inline constexpr std::uint64_t kTokenSeed = 0x13198a2e03707344ULL;
inline constexpr std::uint64_t kNameSeed = 0xa4093822299f31d0ULL;
inline constexpr std::uint64_t kPairSeed = 0x452821e638d01377ULL;
inline constexpr std::uint64_t kTokenTailSeed = 0xbe5466cf34e90c6cULL;  // a token's second word
// Mixed into a domain key to file a rule under its `domain=` entry in a
// token map, so the two key spaces never meet.
inline constexpr std::uint64_t kDomainIndexSalt = 0x082efa98ec4e6c89ULL;

inline constexpr std::uint64_t kMul = 0x9e3779b97f4a7c15ULL;

inline std::uint64_t key_finish(std::uint64_t h) {
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 32;
    return h;
}

// The first n (at most 8) bytes at p as a little-endian word; `avail` is how
// many bytes may be read at p. A whole-word load avoids building the word
// in memory byte by byte, which stalls the following load.
inline std::uint64_t load_word(const char* p, std::size_t n, std::size_t avail) {
    std::uint64_t w = 0;
    if (avail >= 8) {
        std::memcpy(&w, p, 8);
        return n >= 8 ? w : w & ((std::uint64_t{1} << (8 * n)) - 1);
    }
    for (std::size_t i = 0; i < n; ++i) w |= std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
    return w;
}

// An unfinished hash of the n bytes at p, from `seed`; `avail` as above.
inline std::uint64_t hash_bytes(const char* p, std::size_t n, std::size_t avail, std::uint64_t seed) {
    std::uint64_t h = seed ^ (n * kMul);
    // Every word but the last whole, then the last (one to eight bytes): a
    // text of eight bytes or fewer, as most tokens are, takes no loop.
    std::size_t i = 0;
    for (; i + 8 < n; i += 8) h = std::rotl((h ^ load_word(p + i, 8, avail - i)) * kMul, 29);
    if (n != 0) h = std::rotl((h ^ load_word(p + i, n - i, avail - i)) * kMul, 29);
    return h;
}

inline std::uint64_t hash_bytes(std::string_view s, std::uint64_t seed) {
    return hash_bytes(s.data(), s.size(), s.size(), seed);
}

// Set in a domain suffix's state before each label is hashed into it.
inline constexpr std::uint64_t kLabelSalt = 0x5bd1e9955bd1e995ULL;

// The state of a domain suffix extended by one more label on its left;
// `avail` bytes may be read from the label's start.
inline std::uint64_t domain_step(std::uint64_t state, std::string_view label, std::size_t avail) {
    return hash_bytes(label.data(), label.size(), avail, state ^ kLabelSalt);
}

inline std::uint64_t domain_step(std::uint64_t state, std::string_view label) {
    return domain_step(state, label, label.size());
}

// One bit per "." of `host` (at most 64 bytes), and maybe bits past its end;
// `after` bytes may be read past its end.
inline std::uint64_t dot_mask(std::string_view host, std::size_t after) {
    const char* p = host.data();
    const std::size_t n = host.size();
    std::uint64_t dots = 0;
#if defined(__SSE2__)
    // A piece that would reach past what may be read is taken from the
    // last sixteen bytes that may, and its bits moved into place.
    const std::size_t readable = n + after;
    if (readable >= 16) {
        const __m128i dot = _mm_set1_epi8('.');
        for (std::size_t at = 0; at < n; at += 16) {
            const std::size_t from = at + 16 <= readable ? at : readable - 16;
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + from));
            const auto bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, dot))) >> (at - from);
            dots |= std::uint64_t{bits} << at;
        }
        return dots;
    }
#endif
    for (std::size_t i = 0; i < n; ++i) dots |= std::uint64_t{p[i] == '.'} << i;
    return dots;
}

// Calls `fn(key)` for `host` and each parent domain, most specific last
// (right to left): "a.b.c" gives c, b.c, a.b.c. `after` bytes may be read
// past the end of `host`.
template <class Fn>
void for_each_domain_suffix(std::string_view host, Fn&& fn, std::uint64_t state = kDomainSeed, std::size_t after = 0) {
    std::size_t end = host.size();
    auto step = [&](std::size_t begin) {
        state = domain_step(state, host.substr(begin, end - begin), host.size() + after - begin);
        fn(key_finish(state));
    };
    if (end <= 64) {
        // Label starts come from a mask of the dots: no branch per byte.
        const std::uint64_t dots = dot_mask(host, after);
        while (true) {
            const std::uint64_t before = end == 64 ? dots : dots & ((std::uint64_t{1} << end) - 1);
            const std::size_t begin = before == 0 ? 0 : 64 - static_cast<std::size_t>(std::countl_zero(before));
            step(begin);
            if (begin == 0) return;
            end = begin - 1;
        }
    }
    while (true) {
        std::size_t begin = end;
        while (begin > 0 && host[begin - 1] != '.') --begin;
        step(begin);
        if (begin == 0) return;
        end = begin - 1;
    }
}

// The low n bytes of a word, for n up to 8.
inline constexpr auto kLowBytes = [] {
    std::array<std::uint64_t, 9> masks{};
    for (std::size_t n = 1; n < masks.size(); ++n) masks[n] = ~std::uint64_t{0} >> (64 - 8 * n);
    return masks;
}();

// hash_bytes of the n bytes at p, where eight bytes past them may be read:
// every word is loaded whole, with no test of what may be read.
inline std::uint64_t hash_padded_bytes(const char* p, std::size_t n, std::uint64_t seed) {
    auto word_at = [](const char* at) {
        std::uint64_t w;
        std::memcpy(&w, at, 8);
        return w;
    };
    std::uint64_t h = seed ^ (n * kMul);
    std::size_t i = 0;
    for (; i + 8 < n; i += 8) h = std::rotl((h ^ word_at(p + i)) * kMul, 29);
    if (n != 0) h = std::rotl((h ^ (word_at(p + i) & kLowBytes[n - i])) * kMul, 29);
    return h;
}

// std::popcount, inline: without the processor's own instruction (not in
// the baseline instruction set) GCC calls a library routine for it.
inline std::size_t count_bits(std::uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555ULL;
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
    return static_cast<std::size_t>((x * 0x0101010101010101ULL) >> 56);
}

// The keys of `host` and each parent domain, most specific first ("a.b.c"
// gives a.b.c, b.c, c), written to `out`, which has room for one more than
// the host's bytes; returns how many. Sixteen bytes past the host's end
// must be readable. The same keys as for_each_domain_suffix, written in their
// final places with no reversal and no per-label test of what may be read.
inline std::size_t padded_domain_keys(std::string_view host, std::uint64_t state, std::uint64_t* out) {
    const std::size_t n = host.size();
    if (n > 64) {
        std::size_t count = 0;
        for_each_domain_suffix(
            host, [&](std::uint64_t k) { out[count++] = k; }, state, 16);
        std::reverse(out, out + count);
        return count;
    }
    std::uint64_t dots = dot_mask(host, 16);
    if (n < 64) dots &= (std::uint64_t{1} << n) - 1;
    const std::size_t count = count_bits(dots) + 1;
    std::uint64_t* key = out + count;
    std::size_t end = n;
    while (true) {
        const std::size_t begin = dots == 0 ? 0 : 64 - static_cast<std::size_t>(std::countl_zero(dots));
        state = hash_padded_bytes(host.data() + begin, end - begin, state ^ kLabelSalt);
        *--key = key_finish(state);
        if (begin == 0) return count;
        end = begin - 1;
        dots ^= std::uint64_t{1} << end;
    }
}

// The key of a whole domain name (lower case); "name.*" for an entity.
inline std::uint64_t domain_key(std::string_view domain) {
    std::uint64_t key = 0;
    for_each_domain_suffix(domain, [&](std::uint64_t k) { key = k; });
    return key;
}

// A token is known by its first kTokenKeyBytes bytes and whether it is
// longer: long tokens (ids and blobs in queries, seldom named by rules)
// share the key of their start, and the rule's pattern tells them apart.
// So every token costs the same to key, with no branch on its length.
inline constexpr std::size_t kTokenKeyBytes = 16;

// Which bytes of the two words at a token's start belong to a token of n
// bytes, and the mark of a longer token, for n up to kTokenKeyBytes + 1
// (standing for every longer one).
struct alignas(32) TokenWordMask {
    std::uint64_t first = 0, second = 0, longer = 0;
};
inline constexpr auto kTokenWordMasks = [] {
    std::array<TokenWordMask, kTokenKeyBytes + 2> masks{};
    for (std::size_t n = 0; n < masks.size(); ++n) {
        for (std::size_t byte = 0; byte < std::min(n, kTokenKeyBytes); ++byte)
            (byte < 8 ? masks[n].first : masks[n].second) |= std::uint64_t{0xff} << (8 * (byte % 8));
        masks[n].longer = std::uint64_t{n > kTokenKeyBytes} << 63;
    }
    return masks;
}();

// A token's first kTokenKeyBytes bytes as two words, the bytes past its end
// clear, and the top bit set when the token is longer. Token characters
// are neither zero nor above 0x7f, so the words tell every token of up to
// kTokenKeyBytes bytes from every other.
struct TokenStart {
    std::uint64_t first = 0, second = 0;
};

// The start of the n-byte token at p, where kTokenKeyBytes bytes may be read.
inline TokenStart padded_token_start(const char* p, std::size_t n) {
    const TokenWordMask& mask = kTokenWordMasks[std::min(n, kTokenKeyBytes + 1)];
    TokenStart start;
    std::memcpy(&start.first, p, 8);
    std::memcpy(&start.second, p + 8, 8);
    start.first &= mask.first;
    start.second = (start.second & mask.second) | mask.longer;
    return start;
}

// padded_token_start of the token lower-cased, read from the token as it
// is: its bytes are letters and digits, which setting the 0x20 bit
// lower-cases (digits have it already).
inline TokenStart folded_token_start(const char* p, std::size_t n) {
    constexpr std::uint64_t kFold = 0x2020202020202020ULL;
    const TokenWordMask& mask = kTokenWordMasks[std::min(n, kTokenKeyBytes + 1)];
    TokenStart start;
    std::memcpy(&start.first, p, 8);
    std::memcpy(&start.second, p + 8, 8);
    start.first = (start.first | kFold) & mask.first;
    start.second = ((start.second | kFold) & mask.second) | mask.longer;
    return start;
}

inline TokenStart token_start(std::string_view token) {
    char padded[kTokenKeyBytes] = {};
    std::memcpy(padded, token.data(), std::min(token.size(), kTokenKeyBytes));
    return padded_token_start(padded, token.size());
}

// token_start of a run of token characters as written, lower-cased, where
// `avail` bytes may be read from its start.
inline TokenStart folded_token_start(std::string_view token, std::size_t avail) {
    if (avail >= kTokenKeyBytes) return folded_token_start(token.data(), token.size());
    char padded[kTokenKeyBytes] = {};
    std::memcpy(padded, token.data(), std::min(token.size(), kTokenKeyBytes));
    return folded_token_start(padded, token.size());
}

// The two halves of the full product of a and b, folded together: one
// multiply mixes every bit of both factors into the result. A zero factor
// would lose the other: the seeds hold bytes that no token word has, so a
// token's factors never are.
inline std::uint64_t fold_multiply(std::uint64_t a, std::uint64_t b) {
#if defined(__x86_64__) && defined(__GNUC__)
    // One instruction gives both halves; GCC's 128-bit form takes them
    // through memory.
    std::uint64_t low, high;
    __asm__("mulq %3" : "=a"(low), "=d"(high) : "a"(a), "rm"(b) : "cc");
    return low ^ high;
#else
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
#endif
}

// A token's two words, each with its seed, multiplied together; a short
// token's second word is its seed alone, so the product is folded once more
// to spread its few bytes over every bit of the key.
inline std::uint64_t token_key(const TokenStart& start) {
    return fold_multiply(fold_multiply(start.first ^ kTokenSeed, start.second ^ kTokenTailSeed), kMul);
}

inline std::uint64_t token_key(std::string_view token) { return token_key(token_start(token)); }

// A token as the second of a pair is known by its first bytes only, so that
// a rule may name just the start of it ("/ads/vast*"). Those bytes go into
// the pair's key as they are.
inline constexpr std::size_t kFollowerBytes = 3;
inline std::uint64_t follower_word(const TokenStart& start) {
    return start.first & kTokenWordMasks[kFollowerBytes].first;
}

// The key of a token and the start of the token after it in a URL: the
// first's token key, the second's follower word.
inline std::uint64_t token_pair_key(std::uint64_t first, std::uint64_t follower) {
    return fold_multiply(first ^ kMul, follower ^ kPairSeed);
}

inline std::uint64_t name_key(std::string_view name) { return key_finish(hash_bytes(name, kNameSeed)); }

// Characters that make up URL tokens: lower-case letters and digits. ("%"
// is left out so that the parts of a percent-encoded text are tokens too.)
constexpr bool is_token_char(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// "^" in a pattern: anything but a letter, a digit or one of "_-.%".
constexpr bool is_separator(unsigned char c) {
    return !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
             c == '.' || c == '%');
}

using vuro::ascii_lower;

}  // namespace pellix::adblock::detail
