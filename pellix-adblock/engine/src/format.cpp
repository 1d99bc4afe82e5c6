/*
 * Turns the arrays of a built engine into one block of bytes and back. write_engine and
 * load_engine both walk the visit order of EngineArrays, so they must agree on that order and on
 * the 16-byte prefix before each array. load_engine settles the bounds of the spans first and then
 * has validate check the references held inside them. A LoadedEngine keeps the stored checksum and
 * array count, from which serialize_loaded rebuilds the header without hashing again.
 */
#include "format.hpp"

#include <bit>
#include <cstring>
#include <type_traits>

namespace pellix::adblock::detail {
namespace {

// Numbers are copied with memcpy in the machine's own byte order, both writing and reading.
static_assert(std::endian::native == std::endian::little, "the engine format is little-endian");

constexpr char kSignature[8] = {'P', 'X', 'A', 'D', 'B', 'E', 'N', 'G'};
constexpr std::size_t kHeaderSize = 32;

// Rounds up to a multiple of eight: 13 gives 16, and 16 stays 16.
std::size_t pad8(std::size_t n) { return (n + 7) & ~std::size_t{7}; }

// Four lanes each take one word of every 32-byte block and are merged at the end. The length seeds
// the fourth lane. Any change to this arithmetic changes the sums, so bytes written earlier would
// stop loading.
std::uint64_t checksum(const std::byte* p, std::size_t n) {
    constexpr std::uint64_t k1 = 0x9e3779b97f4a7c15ULL, k2 = 0xc2b2ae3d27d4eb4fULL;
    std::uint64_t h[4] = {k1, k2, k1 ^ k2, n};
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        for (int lane = 0; lane < 4; ++lane) {
            std::uint64_t w;
            std::memcpy(&w, p + i + lane * 8, 8);
            h[lane] = std::rotl(h[lane] ^ (w * k2), 31) * k1;
        }
    }
    std::uint64_t tail = 0;
    // At most 31 bytes are left here. The shift wraps after eight of them, so byte 8 is folded
    // onto byte 0.
    for (std::size_t s = 0; i < n; ++i, s += 8) tail ^= std::uint64_t(p[i]) << (s % 64);
    std::uint64_t r = h[0] ^ std::rotl(h[1], 17) ^ std::rotl(h[2], 29) ^ std::rotl(h[3], 43) ^ (tail * k2);
    r ^= r >> 33;
    r *= 0xff51afd7ed558ccdULL;
    r ^= r >> 33;
    return r;
}

template <class T>
void put(std::vector<std::uint8_t>& out, const T& v) {
    auto at = out.size();
    out.resize(at + sizeof(T));
    std::memcpy(out.data() + at, &v, sizeof(T));
}

// Needs kHeaderSize writable bytes at out. load_engine repeats these offsets, so both must change
// together.
void write_header(std::uint8_t* out, std::uint32_t count, std::uint64_t payload, std::uint64_t sum) {
    std::memcpy(out, kSignature, 8);
    std::memcpy(out + 8, &kFormatVersion, 4);
    std::memcpy(out + 12, &count, 4);
    std::memcpy(out + 16, &payload, 8);
    std::memcpy(out + 24, &sum, 8);
}

bool valid_domains(const ArrayViews& a, std::uint32_t ref) {
    if (ref == kNone) return true;
    if (ref >= a.domains.size()) return false;
    std::uint64_t counts = a.domains[ref];
    // Two 32-bit counts are added in 64 bits, so the total cannot wrap. In a pool of 10 words with
    // ref 6, at most 3 keys may follow.
    std::uint64_t total = (counts >> 32) + (counts & 0xffffffffu);
    return total <= a.domains.size() - ref - 1;
}

bool valid_list(std::uint32_t ref, View<std::uint32_t> pool, std::size_t target) {
    // kNone also has the kSingle bit set, so it must be tested first, or an empty list would be
    // taken for one huge id. A ref of 0x80000005 is the single id 5.
    if (ref == kNone) return true;
    if (ref & kSingle) return (ref & ~kSingle) < target;
    if (ref >= pool.size()) return false;
    std::uint32_t n = pool[ref];
    if (n > pool.size() - ref - 1) return false;
    for (std::uint32_t i = 1; i <= n; ++i)
        if (pool[ref + i] >= target) return false;
    return true;
}

// A set when `pool` is null, else a map whose values are lists over `target` ids.
bool valid_map(const MapArrays<View>& m, const View<std::uint32_t>* pool, std::size_t target) {
    // An empty dir wraps this to a huge number; the size test leads the next condition and rejects
    // it before anything is indexed.
    std::size_t buckets = m.dir.size() - 1;
    if (m.dir.size() < 3 || !std::has_single_bit(buckets) || buckets > (std::size_t{1} << 24)) return false;
    if (m.dir[0] != 0 || m.dir[buckets] != m.lows.size()) return false;
    // As the first offset is 0 and the last is lows.size(), offsets that never fall keep each
    // bucket's range inside lows.
    for (std::size_t b = 0; b < buckets; ++b)
        if (m.dir[b] > m.dir[b + 1]) return false;
    if (m.filter.empty() || !std::has_single_bit(m.filter.size()) || m.filter.size() > (std::size_t{1} << 26))
        return false;
    if (!pool) return m.values.empty();
    if (m.values.size() != m.lows.size()) return false;
    for (auto v : m.values)
        if (!valid_list(v, *pool, target)) return false;
    return true;
}

bool valid_index(const IndexArrays<View>& ix, const ArrayViews& a) {
    return valid_map(ix.hosts, &a.ids, a.rules.size()) && valid_map(ix.tokens, &a.ids, a.rules.size()) &&
           valid_map(ix.pairs, &a.ids, a.rules.size());
}

}  // namespace

std::vector<std::uint8_t> write_engine(BuiltArrays& arrays) {
    std::vector<std::uint8_t> out(kHeaderSize, 0);
    std::uint32_t count = 0;
    arrays.visit([&](auto& vec) {
        using T = typename std::remove_reference_t<decltype(vec)>::value_type;
        // Elements are copied as raw bytes and later read in place, and arrays start only at
        // multiples of eight.
        static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= 8);
        put(out, static_cast<std::uint32_t>(sizeof(T)));
        put(out, std::uint32_t{0});
        put(out, static_cast<std::uint64_t>(vec.size()));
        auto at = out.size();
        // The padding is zeroed and counts towards the checksum. Three CosmeticRule records take
        // 36 bytes and are padded to 40.
        out.resize(at + pad8(vec.size() * sizeof(T)), 0);
        if (!vec.empty()) std::memcpy(out.data() + at, vec.data(), vec.size() * sizeof(T));
        ++count;
    });
    std::uint64_t payload = out.size() - kHeaderSize;
    std::uint64_t sum = checksum(reinterpret_cast<const std::byte*>(out.data() + kHeaderSize), payload);
    // Written last, as the payload size and checksum are known only now.
    write_header(out.data(), count, payload, sum);
    return out;
}

std::vector<std::uint8_t> serialize_loaded(const LoadedEngine& loaded) {
    std::vector<std::uint8_t> out(kHeaderSize + loaded.size);
    write_header(out.data(), loaded.array_count, loaded.size, loaded.checksum);
    // The buffer is eight bytes longer than the payload; size leaves those out.
    std::memcpy(out.data() + kHeaderSize, loaded.buffer.get(), loaded.size);
    return out;
}

void reseal(std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < kHeaderSize) bytes.resize(kHeaderSize, 0);
    // An input of 45 bytes has a payload of 13, which grows to 16, giving 48 in all.
    bytes.resize(kHeaderSize + pad8(bytes.size() - kHeaderSize), 0);
    std::uint64_t payload = bytes.size() - kHeaderSize;
    std::uint32_t count = 0;
    ArrayViews views;
    // Empty views are visited just to count the arrays.
    views.visit([&](auto&) { ++count; });
    write_header(bytes.data(), count, payload,
                 checksum(reinterpret_cast<const std::byte*>(bytes.data() + kHeaderSize), payload));
}

std::optional<LoadedEngine> load_engine(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kSignature, 8) != 0) return std::nullopt;
    std::uint32_t version, count;
    std::uint64_t payload, sum;
    std::memcpy(&version, bytes.data() + 8, 4);
    std::memcpy(&count, bytes.data() + 12, 4);
    std::memcpy(&payload, bytes.data() + 16, 8);
    std::memcpy(&sum, bytes.data() + 24, 8);
    // A payload that is a multiple of eight lets the padded steps below end at most at its end, so
    // payload - at never wraps.
    if (version != kFormatVersion || payload != bytes.size() - kHeaderSize || payload % 8 != 0) return std::nullopt;

    LoadedEngine e;
    e.size = payload;
    e.checksum = sum;
    e.array_count = count;
    e.buffer = std::make_unique_for_overwrite<std::byte[]>(payload + 8);
    std::memcpy(e.buffer.get(), bytes.data() + kHeaderSize, payload);
    if (checksum(e.buffer.get(), payload) != sum) return std::nullopt;

    const std::byte* base = e.buffer.get();
    std::size_t at = 0;
    std::uint32_t seen = 0;
    bool ok = true;
    e.views.visit([&](auto& view) {
        using T = std::remove_const_t<typename std::remove_reference_t<decltype(view)>::element_type>;
        ++seen;
        // A visit cannot be stopped early, so after a failure the remaining arrays are only
        // counted.
        if (!ok || payload - at < 16) {
            ok = false;
            return;
        }
        std::uint32_t size;
        std::uint64_t n;
        std::memcpy(&size, base + at, 4);
        std::memcpy(&n, base + at + 8, 8);
        at += 16;
        // Dividing the space left, rather than multiplying n, keeps a huge count from overflowing.
        if (size != sizeof(T) || n > (payload - at) / sizeof(T)) {
            ok = false;
            return;
        }
        view = View<T>(reinterpret_cast<const T*>(base + at), static_cast<std::size_t>(n));
        at += pad8(static_cast<std::size_t>(n) * sizeof(T));
    });
    if (!ok || seen != count || at != payload || !validate(e.views)) return std::nullopt;
    // The views point into the heap block, which stays in place when its unique_ptr is moved.
    return e;
}

bool validate(const ArrayViews& a) {
    // The size is tested before meta is read. The limit on the count keeps real slots below
    // kNoRegex.
    if (a.meta.size() != kMetaCount || a.meta[kMetaRegexCount] > kNoRegex) return false;
    std::uint32_t regexes = a.meta[kMetaRegexCount];
    for (const auto& r : a.rules) {
        if ((r.mask & ~bits::kKnown) != 0) return false;
        // The offset is tested first, so the subtraction cannot wrap.
        if (r.pattern_off > a.strings.size() || r.pattern_len > a.strings.size() - r.pattern_off) return false;
        bool regex = (r.mask & bits::kRegex) != 0;
        if (regex ? r.regex_slot >= regexes : r.regex_slot != kNoRegex) return false;
        if (!valid_domains(a, r.domains)) return false;
    }
    for (const auto& c : a.cosmetic) {
        if (c.selector_off > a.strings.size() || c.selector_len > a.strings.size() - c.selector_off) return false;
        if (!valid_domains(a, c.excluded)) return false;
    }
    for (auto m : {kMetaImportantFallback, kMetaBlockFallback, kMetaExceptionFallback, kMetaPageFallback,
                   kMetaCosmeticExceptionFallback})
        if (!valid_list(a.meta[m], a.ids, a.rules.size())) return false;
    // This list holds cosmetic ids, unlike the fallback lists above, which hold network rule ids.
    if (!valid_list(a.meta[kMetaGenericUnkeyed], a.cosmetic_ids, a.cosmetic.size())) return false;
    for (const auto* ix : {&a.important, &a.block, &a.exception, &a.page_exception, &a.cosmetic_exception})
        if (!valid_index(*ix, a)) return false;
    if (!valid_map(a.plain_hosts, nullptr, 0) || !valid_map(a.simple_classes, nullptr, 0) ||
        !valid_map(a.simple_ids, nullptr, 0))
        return false;
    for (const auto* m : {&a.keyed_classes, &a.keyed_ids, &a.specific_hide, &a.specific_exception,
                          &a.specific_procedural, &a.specific_procedural_exception})
        if (!valid_map(*m, &a.cosmetic_ids, a.cosmetic.size())) return false;
    return true;
}

}  // namespace pellix::adblock::detail
