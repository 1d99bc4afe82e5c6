#include "request_url.hpp"

#include <array>
#include <atomic>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "byte_ranges.hpp"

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
// For the sixteen bytes at `p`: one bit per label byte or dot, one per dot,
// and one per "x".
struct HostBits {
    unsigned host, dots, exes;
};
HostBits host_bits(const char* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Signed compares: bytes from 0x80 up are negative, so in no range.
    auto in_range = [&](char lo, char hi) {
        return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(lo - 1))),
                             _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(hi + 1))));
    };
    const __m128i dot = _mm_cmpeq_epi8(v, _mm_set1_epi8('.'));
    const __m128i label =
        _mm_or_si128(_mm_or_si128(in_range('a', 'z'), in_range('0', '9')), _mm_cmpeq_epi8(v, _mm_set1_epi8('-')));
    return {static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(label, dot))),
            static_cast<unsigned>(_mm_movemask_epi8(dot)),
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('x'))))};
}
#endif

// Scans a host the URL parser leaves as it is: lower-case ASCII labels,
// none empty, none in punycode, the last not starting with a digit (that
// would make it an IPv4 address or a failure). Returns its end, or npos.
std::size_t scan_simple_host(std::string_view s, std::size_t begin) {
    std::size_t label = begin;
    std::size_t i = begin;
    const std::size_t n = s.size();
#if defined(__SSE2__)
    // Sixteen bytes at a time while they lie in the input. The labels that
    // start in a piece are checked there, all at once: one starting on a dot
    // is empty, and only one starting with "x" is looked at for punycode.
    // (A label's "xn--" lies in the host, so it is one wherever it ends.)
    for (; i + 16 <= n; i += 16) {
        auto [host, dots, exes] = host_bits(s.data() + i);
        const unsigned stop = ~host & 0xffff;
        const auto length = static_cast<unsigned>(__builtin_ctz(stop | 0x10000u));
        const unsigned in_host = (1u << length) - 1;
        dots &= in_host;
        const unsigned starts = ((dots << 1) | unsigned{label == i}) & in_host;
        if ((starts & dots) != 0) return std::string_view::npos;
        for (unsigned x = starts & exes; x != 0; x &= x - 1)
            if (s.substr(i + static_cast<std::size_t>(__builtin_ctz(x)), 4) == "xn--") return std::string_view::npos;
        if (dots != 0) label = i + 32 - static_cast<std::size_t>(__builtin_clz(dots));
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
// which the parser would resolve; notes a capital letter.
bool scan_rest(std::string_view rest, bool& capitals) {
    const std::size_t n = rest.size();
    bool in_path = true;
#if defined(__SSE2__)
    if (n >= 16) {
        // Sixteen bytes at a time, the last piece taken from the last sixteen
        // bytes and its marks moved into place: printable ASCII less the ten
        // that the parser would escape. Those verdicts gather over the whole
        // text and are read once at its end; the path's marks are read per
        // piece while it lasts, and past it a loop with less to hold takes
        // the rest.
        __m128i escaped = _mm_setzero_si128(), capital = _mm_setzero_si128();
        auto load = [&](std::size_t from) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(rest.data() + from));
        };
        auto judge = [&](__m128i v) {
            auto is = [&](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
            // Signed compares: bytes from 0x80 up are negative, so below the
            // printable ones. Above "z" only "~" is kept. Less-than and
            // greater-than differ in one bit, and so do backslash and caret.
            const __m128i pair_bit = _mm_or_si128(v, _mm_set1_epi8(2));
            const __m128i outside = _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x21)),
                                                 _mm_andnot_si128(is('~'), _mm_cmpgt_epi8(v, _mm_set1_epi8('z'))));
            const __m128i pairs = _mm_or_si128(_mm_cmpeq_epi8(pair_bit, _mm_set1_epi8('>')),
                                               _mm_cmpeq_epi8(pair_bit, _mm_set1_epi8('^')));
            const __m128i quotes = _mm_or_si128(_mm_or_si128(is('"'), is('\'')), is('`'));
            escaped = _mm_or_si128(escaped, _mm_or_si128(_mm_or_si128(outside, pairs), quotes));
            capital = _mm_or_si128(capital, bytes_in_range(v, 'A', 'Z'));
        };
        std::size_t at = 0;
        bool slash_before = false;  // the path's byte before the piece is "/"
        for (; at < n && in_path; at += 16) {
            const std::size_t from = at + 16 <= n ? at : n - 16;
            const __m128i v = load(from);
            judge(v);
            const auto shift = static_cast<unsigned>(at - from);
            auto marks = [&](char c) {
                return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c)))) >> shift;
            };
            const unsigned query = marks('?') | marks('#');
            const unsigned path = query == 0 ? 0xffffu : (1u << __builtin_ctz(query)) - 1;
            const unsigned slash = marks('/');
            if ((((slash << 1) | unsigned{slash_before}) & marks('.') & path) != 0) return false;
            for (unsigned pct = marks('%') & path; pct != 0; pct &= pct - 1)
                if (is_encoded_dot(rest, at + static_cast<std::size_t>(__builtin_ctz(pct)))) return false;
            slash_before = ((slash & path) >> 15) != 0;
            in_path = query == 0;
        }
        for (; at + 16 <= n; at += 16) judge(load(at));
        if (at < n) judge(load(n - 16));
        if (_mm_movemask_epi8(escaped) != 0) return false;
        capitals |= _mm_movemask_epi8(capital) != 0;
        return true;
    }
#endif
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t cls = class_of(rest[i]);
        if (!(cls & kRestByte)) return false;
        capitals |= (cls & kCapital) != 0;
        if (!in_path) continue;
        const char c = rest[i];
        if (c == '?' || c == '#') in_path = false;
        if (c == '/' && i + 1 < n && rest[i + 1] == '.') return false;
        if (c == '%' && is_encoded_dot(rest, i)) return false;
    }
    return true;
}

}  // namespace

std::optional<UrlPlace> append_simple_url(std::string_view input, std::string& out) {
    std::size_t host_begin = scheme_length(input);
    if (host_begin == 0) return std::nullopt;
    std::size_t host_end = scan_simple_host(input, host_begin);
    if (host_end == std::string_view::npos) return std::nullopt;
    bool capitals = false;
    if (!scan_rest(input.substr(host_end), capitals)) return std::nullopt;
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

std::optional<UrlPlace> append_source_url(std::string_view input, std::string& out) {
    std::size_t host_begin = scheme_length(input);
    std::size_t host_end = host_begin == 0 ? std::string_view::npos : scan_simple_host(input, host_begin);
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
