#include "request_url.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>

#include "byte_ranges.hpp"
#include "keys.hpp"
#include "token_keys.hpp"

#include "vuro/url/public_suffix.hpp"
#include "vuro/url/url.hpp"

namespace pellix::adblock::detail {
namespace {

// Byte classes of the fast path, one table lookup per byte.
enum : std::uint8_t {
    kLabelByte = 1,  // a-z 0-9 -
    kHostEnd = 2,    // / ? #
    kRestByte = 8,   // copied unchanged after the host
    kCapital = 16,   // A-Z
};

constexpr std::array<std::uint8_t, 256> make_classes() {
    std::array<std::uint8_t, 256> t{};
    for (int c = 0x21; c < 0x7f; ++c) t[c] = kRestByte;
    for (char c : std::string_view("\"<>`{}\\'^|")) t[static_cast<unsigned char>(c)] = 0;
    for (int c = 'a'; c <= 'z'; ++c) t[c] |= kLabelByte;
    for (int c = '0'; c <= '9'; ++c) t[c] |= kLabelByte;
    t['-'] |= kLabelByte;
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = kRestByte | kCapital;
    for (char c : std::string_view("/?#")) t[static_cast<unsigned char>(c)] = kRestByte | kHostEnd;
    t['%'] = kRestByte;
    return t;
}

constexpr std::array<std::uint8_t, 256> kClasses = make_classes();

std::uint8_t class_of(char c) { return kClasses[static_cast<unsigned char>(c)]; }

std::size_t scheme_length(std::string_view s) {
    if (s.size() < 5) return 0;
    if (s[0] == 'h' && s[1] == 't' && s[2] == 't' && s[3] == 'p') {
        if (s.substr(4, 3) == "://") return 7;
        if (s.substr(4, 4) == "s://") return 8;
        return 0;
    }
    if (s[0] == 'w' && s[1] == 's') {
        if (s.substr(2, 3) == "://") return 5;
        if (s.substr(2, 4) == "s://") return 6;
    }
    return 0;
}

// A label the URL parser leaves as it is: not empty, not punycode.
bool is_simple_label(std::string_view s, std::size_t begin, std::size_t end) {
    if (end == begin) return false;
    return !(end - begin >= 4 && s[begin] == 'x' && s[begin + 1] == 'n' && s[begin + 2] == '-' && s[begin + 3] == '-');
}

#if defined(__SSE2__)
// Bits of the bytes of one piece of an address, one per byte: for the host,
// its label bytes and dots, its dots, and its "x"s; for the rest, the bytes
// the parser would escape (all but printable ASCII less ten), capitals and
// the marks the path is checked for.
struct HostBits {
    std::uint32_t host, dots, exes;
};
struct RestBits {
    std::uint32_t escaped, capital, query, slash, dot, percent;
};

// Pieces of sixteen bytes.
struct NarrowLanes {
    static constexpr std::size_t kWidth = 16;

    static HostBits host_bits(const char* p) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        auto is = [&](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
        const __m128i dot = is('.');
        const __m128i label =
            _mm_or_si128(_mm_or_si128(bytes_in_range(v, 'a', 'z'), bytes_in_range(v, '0', '9')), is('-'));
        return {static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_or_si128(label, dot))),
                static_cast<std::uint32_t>(_mm_movemask_epi8(dot)),
                static_cast<std::uint32_t>(_mm_movemask_epi8(is('x')))};
    }

    static RestBits rest_bits(const char* p) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        auto is = [&](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
        auto bits = [](__m128i m) { return static_cast<std::uint32_t>(_mm_movemask_epi8(m)); };
        return {bits(bytes_escaped_in_urls(v)),
                bits(bytes_in_range(v, 'A', 'Z')),
                bits(_mm_or_si128(is('?'), is('#'))),
                bits(is('/')),
                bits(is('.')),
                bits(is('%'))};
    }
};

// The same in pieces of thirty-two, for processors with AVX2, in functions
// built for it.
struct WideLanes {
    static constexpr std::size_t kWidth = 32;

    [[gnu::target("avx2")]] static __m256i is(__m256i v, char c) { return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(c)); }
    [[gnu::target("avx2")]] static std::uint32_t bits(__m256i m) {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(m));
    }

    [[gnu::target("avx2")]] static HostBits host_bits(const char* p) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i dot = is(v, '.');
        const __m256i label =
            _mm256_or_si256(_mm256_or_si256(bytes_in_range(v, 'a', 'z'), bytes_in_range(v, '0', '9')), is(v, '-'));
        return {bits(_mm256_or_si256(label, dot)), bits(dot), bits(is(v, 'x'))};
    }

    [[gnu::target("avx2")]] static RestBits rest_bits(const char* p) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        return {bits(bytes_escaped_in_urls(v)),
                bits(bytes_in_range(v, 'A', 'Z')),
                bits(_mm256_or_si256(is(v, '?'), is(v, '#'))),
                bits(is(v, '/')),
                bits(is(v, '.')),
                bits(is(v, '%'))};
    }
};
#else
struct NarrowLanes {};
#endif

// Scans a host the URL parser leaves as it is: lower-case ASCII labels,
// none empty, none in punycode, the last not starting with a digit (that
// would make it an IPv4 address or a failure). Returns its end, or npos.
template <class Lanes>
[[gnu::always_inline]] inline std::size_t scan_simple_host(std::string_view s, std::size_t begin) {
    std::size_t label = begin;
    std::size_t i = begin;
    const std::size_t n = s.size();
#if defined(__SSE2__)
    // A piece at a time while they lie in the input. The labels that start
    // in a piece are checked there, all at once: one starting on a dot is
    // empty, and only one starting with "x" is looked at for punycode. (A
    // label's "xn--" lies in the host, so it is one wherever it ends.)
    constexpr std::size_t kWidth = Lanes::kWidth;
    constexpr std::uint64_t kPiece = (std::uint64_t{1} << kWidth) - 1;
    for (; i + kWidth <= n; i += kWidth) {
        const HostBits bits = Lanes::host_bits(s.data() + i);
        const std::uint64_t stop = ~std::uint64_t{bits.host} & kPiece;
        const auto length = static_cast<std::size_t>(std::countr_zero(stop | (kPiece + 1)));
        const std::uint64_t in_host = (std::uint64_t{1} << length) - 1;
        const std::uint64_t dots = bits.dots & in_host;
        const std::uint64_t starts = ((dots << 1) | std::uint64_t{label == i}) & in_host;
        if ((starts & dots) != 0) return std::string_view::npos;
        for (std::uint64_t x = starts & bits.exes; x != 0; x &= x - 1)
            if (s.substr(i + static_cast<std::size_t>(std::countr_zero(x)), 4) == "xn--") return std::string_view::npos;
        if (dots != 0) label = i + 64 - static_cast<std::size_t>(std::countl_zero(dots));
        if (stop != 0) {
            i += length;
            break;
        }
    }
#endif
    for (; i < n; ++i) {
        std::uint8_t cls = class_of(s[i]);
        if (cls & kLabelByte) continue;
        if (s[i] == '.') {
            if (!is_simple_label(s, label, i)) return std::string_view::npos;
            label = i + 1;
            continue;
        }
        break;
    }
    if (i < n && !(class_of(s[i]) & kHostEnd)) return std::string_view::npos;
    if (!is_simple_label(s, label, i) || (s[label] >= '0' && s[label] <= '9')) return std::string_view::npos;
    return i;
}

// "%2e" in either case at `at`, a "%" of the path: the parser would
// decode it as a dot segment's dot.
bool is_encoded_dot(std::string_view rest, std::size_t at) {
    return at + 2 < rest.size() && rest[at + 1] == '2' && (rest[at + 2] | 0x20) == 'e';
}

// After the host: whether every byte is one the parser keeps as typed and
// the path (up to the first "?" or "#") holds no "/." and no encoded dot,
// which the parser would resolve; notes a capital letter. Without kBytes,
// only the path is checked, and the scan ends with it.
template <class Lanes, bool kBytes = true>
[[gnu::always_inline]] inline bool scan_rest(std::string_view rest, bool& capitals) {
    const std::size_t n = rest.size();
    bool in_path = true;
#if defined(__SSE2__)
    constexpr std::size_t kWidth = Lanes::kWidth;
    if (n >= kWidth) {
        // A piece at a time, the last piece taken from the last kWidth bytes
        // and its marks moved into place. The escaped bytes and capitals
        // gather over the whole text and are read once at its end; the
        // path's marks are read per piece while it lasts.
        std::uint32_t escaped = 0, capital = 0;
        std::size_t at = 0;
        bool slash_before = false;  // the path's byte before the piece is "/"
        for (; at < n; at += kWidth) {
            const std::size_t from = at + kWidth <= n ? at : n - kWidth;
            const RestBits bits = Lanes::rest_bits(rest.data() + from);
            escaped |= bits.escaped;
            capital |= bits.capital;
            if (!in_path) continue;
            const auto shift = static_cast<unsigned>(at - from);
            const std::uint32_t query = bits.query >> shift;
            const std::uint32_t path =
                query == 0 ? ~std::uint32_t{0} : (std::uint32_t{1} << std::countr_zero(query)) - 1;
            const std::uint32_t slash = bits.slash >> shift;
            if ((((slash << 1) | std::uint32_t{slash_before}) & (bits.dot >> shift) & path) != 0) return false;
            for (std::uint32_t pct = (bits.percent >> shift) & path; pct != 0; pct &= pct - 1)
                if (is_encoded_dot(rest, at + static_cast<std::size_t>(std::countr_zero(pct)))) return false;
            slash_before = ((slash & path) >> (kWidth - 1)) != 0;
            in_path = query == 0;
            if (!kBytes && !in_path) break;
        }
        if (!kBytes) return true;
        if (escaped != 0) return false;
        capitals |= capital != 0;
        return true;
    }
#endif
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t cls = class_of(rest[i]);
        if (kBytes && !(cls & kRestByte)) return false;
        capitals |= kBytes && (cls & kCapital) != 0;
        if (!in_path) continue;
        const char c = rest[i];
        if (c == '?' || c == '#') {
            if (!kBytes) return true;
            in_path = false;
        }
        if (c == '/' && i + 1 < n && rest[i + 1] == '.') return false;
        if (c == '%' && is_encoded_dot(rest, i)) return false;
    }
    return true;
}

// The two scans of the fast path, in pieces of sixteen bytes or, where the
// processor allows, of thirty-two.
std::size_t scan_host_narrow(std::string_view s, std::size_t begin) { return scan_simple_host<NarrowLanes>(s, begin); }
bool scan_rest_narrow(std::string_view rest, bool& capitals) { return scan_rest<NarrowLanes>(rest, capitals); }
#if defined(__SSE2__)
[[gnu::target("avx2")]] std::size_t scan_host_wide(std::string_view s, std::size_t begin) {
    return scan_simple_host<WideLanes>(s, begin);
}
[[gnu::target("avx2")]] bool scan_rest_wide(std::string_view rest, bool& capitals) {
    return scan_rest<WideLanes>(rest, capitals);
}
[[gnu::target("avx2")]] bool scan_path_wide(std::string_view rest) {
    bool capitals = false;
    return scan_rest<WideLanes, false>(rest, capitals);
}
bool scan_path_narrow(std::string_view rest) {
    bool capitals = false;
    return scan_rest<NarrowLanes, false>(rest, capitals);
}
#endif

// Wide pieces only where one fits: a text shorter than one would go byte
// by byte where narrow pieces take most of it.
std::size_t scan_host(std::string_view s, std::size_t begin) {
#if defined(__SSE2__)
    if (wide_scans() && s.size() - begin >= WideLanes::kWidth) return scan_host_wide(s, begin);
#endif
    return scan_host_narrow(s, begin);
}

bool scan_after_host(std::string_view rest, bool& capitals) {
#if defined(__SSE2__)
    if (wide_scans() && rest.size() >= WideLanes::kWidth) return scan_rest_wide(rest, capitals);
#endif
    return scan_rest_narrow(rest, capitals);
}

#if defined(__SSE2__)
// The path's part of scan_after_host.
bool path_is_kept(std::string_view rest) {
    if (wide_scans() && rest.size() >= WideLanes::kWidth) return scan_path_wide(rest);
    return scan_path_narrow(rest);
}

// The fast path for a request's text, reading the address once: its host
// and path are checked first, then one scan copies it, checks the rest of
// its bytes and finds its tokens. For an address long enough for a piece,
// short enough to have every token keyed, and with a path (else its
// serialization is not a copy of it); no value when it leaves the address
// to append_request_url.
std::optional<RequestText> append_copied_url(std::string_view input, std::string& out,
                                             std::vector<std::uint32_t>& edges) {
    const std::size_t n = input.size();
    if (n < 16 || n >= 2 * kMaxTokens) return std::nullopt;
    const std::size_t host_begin = scheme_length(input);
    if (host_begin == 0) return std::nullopt;
    const std::size_t host_end = scan_host(input, host_begin);
    if (host_end == std::string_view::npos || host_end == n || input[host_end] != '/') return std::nullopt;
    if (!path_is_kept(input.substr(host_end))) return std::nullopt;
    if (edges.size() < n + 1 + kEdgeSlack) edges.resize(n + 1 + kEdgeSlack);
    // The lower-cased copy is written whether or not the address turns out
    // to have capitals, and kept only when it has.
    const std::size_t begin = out.size();
    CopiedText copied;
    out.resize_and_overwrite(begin + 2 * n + kTokenKeyBytes, [&](char* text, std::size_t) {
        copied = copy_token_edges(input.data(), n, text + begin, text + begin + n, edges.data());
        if (copied.escaped) return begin;
        const std::size_t end = begin + (copied.capitals ? 2 * n : n);
        std::fill_n(text + end, kTokenKeyBytes, '\0');
        return end + kTokenKeyBytes;
    });
    if (copied.escaped) return std::nullopt;
    RequestText made;
    made.place.begin = static_cast<std::uint32_t>(begin);
    made.place.end = static_cast<std::uint32_t>(begin + n);
    made.place.host_begin = static_cast<std::uint32_t>(begin + host_begin);
    made.place.host_end = static_cast<std::uint32_t>(begin + host_end);
    made.place.host_is_domain = true;
    made.place.has_capitals = copied.capitals;
    made.lower_begin = copied.capitals ? made.place.end : 0;
    made.token_count = copied.edge_count / 2;
    return made;
}
#endif

}  // namespace

std::optional<UrlPlace> append_simple_url(std::string_view input, std::string& out) {
    std::size_t host_begin = scheme_length(input);
    if (host_begin == 0) return std::nullopt;
    std::size_t host_end = scan_host(input, host_begin);
    if (host_end == std::string_view::npos) return std::nullopt;
    bool capitals = false;
    if (!scan_after_host(input.substr(host_end), capitals)) return std::nullopt;
    const std::size_t n = input.size();

    UrlPlace place;
    place.begin = static_cast<std::uint32_t>(out.size());
    place.host_begin = static_cast<std::uint32_t>(out.size() + host_begin);
    place.host_end = static_cast<std::uint32_t>(out.size() + host_end);
    place.host_is_domain = true;
    place.has_capitals = capitals;
    if (host_end == n || input[host_end] != '/') {
        out.append(input.substr(0, host_end)).append("/").append(input.substr(host_end));
    } else {
        out.append(input);
    }
    place.end = static_cast<std::uint32_t>(out.size());
    return place;
}

std::optional<RequestText> append_request_text(std::string_view input, std::string& out,
                                               std::vector<std::uint32_t>& edges) {
#if defined(__SSE2__)
    if (auto copied = append_copied_url(input, out, edges)) return copied;
#endif
    auto place = append_request_url(input, out);
    if (!place) return std::nullopt;
    RequestText made{*place};
    const std::size_t n = place->end - place->begin;
    if (place->has_capitals) made.lower_begin = static_cast<std::uint32_t>(out.size());
    out.resize(out.size() + (place->has_capitals ? n : 0) + kTokenKeyBytes);
    // Tokens are apart, so there are at most half the bytes of them.
    const std::size_t most = std::min((n + 1) / 2, kMaxTokens);
    if (edges.size() < 2 * most + kEdgeSlack) edges.resize(2 * most + kEdgeSlack);
    const std::size_t found =
        find_token_edges(out.data() + place->begin, n, place->has_capitals ? out.data() + made.lower_begin : nullptr,
                         edges.data(), 2 * most);
    made.token_count = std::min(found / 2, most);
    return made;
}

std::optional<UrlPlace> append_source_url(std::string_view input, std::string& out) {
    std::size_t host_begin = scheme_length(input);
    std::size_t host_end = host_begin == 0 ? std::string_view::npos : scan_host(input, host_begin);
    if (host_end == std::string_view::npos) return append_request_url(input, out);
    // After a host the parser of special URLs cannot fail.
    UrlPlace place;
    place.begin = static_cast<std::uint32_t>(out.size());
    place.host_begin = static_cast<std::uint32_t>(out.size() + host_begin);
    place.host_end = static_cast<std::uint32_t>(out.size() + host_end);
    place.host_is_domain = true;
    out.append(input);
    place.end = static_cast<std::uint32_t>(out.size());
    return place;
}

std::optional<UrlPlace> append_request_url(std::string_view input, std::string& out) {
    if (auto simple = append_simple_url(input, out)) return simple;
    auto parsed = vuro::url::Url::parse(input);
    if (!parsed) return std::nullopt;
    std::string_view href = parsed->href();
    UrlPlace place;
    place.begin = static_cast<std::uint32_t>(out.size());
    if (parsed->has_host()) {
        // The hostname is a slice of the serialization.
        std::string_view host = parsed->hostname();
        place.host_begin = static_cast<std::uint32_t>(out.size() + static_cast<std::size_t>(host.data() - href.data()));
        place.host_end = static_cast<std::uint32_t>(place.host_begin + host.size());
        place.host_is_domain = parsed->host_kind() == vuro::url::HostKind::domain;
    } else {
        place.host_begin = place.host_end = place.begin;
    }
    for (char c : href) place.has_capitals |= (c >= 'A' && c <= 'Z');
    out.append(href);
    place.end = static_cast<std::uint32_t>(out.size());
    return place;
}

namespace {

// Answers of the public suffix list, cached process-wide: eight-way
// set-associative (a set is one cache line) and lock-free. An entry is the
// key's upper 48 bits and the answer plus one; a race at worst overwrites
// an entry with another correct one.
class SuffixCache {
public:
    void prefetch(std::uint64_t key) const { __builtin_prefetch(&entries_[(key % kSets) * kWays]); }

    template <class Compute>
    std::size_t get(std::uint64_t key, Compute&& compute) {
        std::atomic<std::uint64_t>* set = &entries_[(key % kSets) * kWays];
        // Every way is read, with no branch on which one holds the key.
        std::uint64_t found = 0;
        for (std::size_t way = 0; way < kWays; ++way) {
            const std::uint64_t entry = set[way].load(std::memory_order_relaxed);
            found = (entry & kTagMask) == (key & kTagMask) ? entry : found;
        }
        if (found != 0) return (found & ~kTagMask) - 1;
        std::size_t answer = compute();
        if (answer >= 0xfffe) return answer;
        std::size_t victim = kWays;
        for (std::size_t way = 0; way < kWays && victim == kWays; ++way)
            if (set[way].load(std::memory_order_relaxed) == 0) victim = way;
        if (victim == kWays) victim = (key >> 16) % kWays;
        set[victim].store((key & kTagMask) | (answer + 1), std::memory_order_relaxed);
        return answer;
    }

private:
    static constexpr std::size_t kWays = 8, kSets = 8192;
    static constexpr std::uint64_t kTagMask = ~std::uint64_t{0xffff};
    alignas(64) std::array<std::atomic<std::uint64_t>, kWays * kSets> entries_{};
};

SuffixCache& suffix_cache() {
    static SuffixCache cache;
    return cache;
}

// Keeps the two kinds of answers apart in the one cache.
constexpr std::uint64_t kPublicSuffixSalt = 0x9c6e6e2b1f3d5a47ULL;

}  // namespace

std::size_t registrable_domain_length(std::string_view host, std::uint64_t host_key) {
    return suffix_cache().get(host_key, [&] {
        auto domain = vuro::url::registrable_domain(host);
        return domain && host.ends_with(*domain) ? domain->size() : std::size_t{0};
    });
}

bool is_public_suffix(std::string_view domain, std::uint64_t domain_key) {
    return suffix_cache().get(domain_key ^ kPublicSuffixSalt,
                              [&] { return std::size_t{vuro::url::is_public_suffix(domain) ? 1u : 0u}; }) != 0;
}

void prefetch_registrable_domain_length(std::uint64_t host_key) { suffix_cache().prefetch(host_key); }

void prefetch_is_public_suffix(std::uint64_t domain_key) { suffix_cache().prefetch(domain_key ^ kPublicSuffixSalt); }

}  // namespace pellix::adblock::detail
