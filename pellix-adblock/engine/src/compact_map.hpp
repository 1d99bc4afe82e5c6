// Compact maps from 64-bit keys to id lists, and the id lists themselves.
//
// A map is sorted by key and cut into 2^bits buckets by the keys' top bits;
// an entry keeps only the low 32 bits of its key, so it costs 8 bytes (4 in
// a set) and a key is still told apart by bits + 32 of its bits.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "layout.hpp"

namespace pellix::adblock::detail {

// Appends an id list to `pool` and returns its reference.
inline std::uint32_t put_id_list(std::vector<std::uint32_t>& pool, std::span<const std::uint32_t> ids) {
    if (ids.empty()) return kNone;
    if (ids.size() == 1) return kSingle | ids[0];
    auto off = static_cast<std::uint32_t>(pool.size());
    pool.push_back(static_cast<std::uint32_t>(ids.size()));
    pool.insert(pool.end(), ids.begin(), ids.end());
    return off;
}

// Calls fn(id) for each id of a list until it returns true; returns whether it did.
template <class Fn>
inline bool any_id(std::uint32_t ref, const std::uint32_t* pool, Fn&& fn) {
    if (ref == kNone) return false;
    if (ref & kSingle) return fn(ref & ~kSingle);
    const std::uint32_t* p = pool + ref;
    for (std::uint32_t i = 1, n = p[0]; i <= n; ++i)
        if (fn(p[i])) return true;
    return false;
}

// A key's place in a map's filter: two bits of one word, so that a key
// that is not there passes about one time in fifty for one read.
inline std::size_t filter_word(std::uint64_t key, std::size_t words) { return (key >> 32) & (words - 1); }
// Rotating 1 gives the same bit as shifting it, in fewer steps on common
// processors when the count is not known in advance.
inline std::uint64_t filter_bits(std::uint64_t key) {
    return std::rotl(std::uint64_t{1}, static_cast<int>(key & 63)) |
           std::rotl(std::uint64_t{1}, static_cast<int>((key >> 6) & 63));
}

// Both of the key's filter bits set in `words` (a power of two of them).
// Shifting the word by each bit's place takes fewer steps than building the
// pair of bits and comparing.
inline bool filter_has(const std::uint64_t* words, std::size_t count, std::uint64_t key) {
    const std::uint64_t word = words[filter_word(key, count)];
    return ((word >> (key & 63)) & (word >> ((key >> 6) & 63)) & 1) != 0;
}

// A filter of keys kept beside the stored maps.
class KeyFilter {
public:
    static constexpr std::size_t kBatch = 32;

    // The words of a stored filter repeated to a size that holds `more`
    // keys too: a key's word is the low bits of its word number, so the
    // stored keys stay in place.
    void start_from(std::span<const std::uint64_t> stored, std::size_t more) {
        std::size_t count = std::max<std::size_t>(stored.size(), 1);
        while (count * 64 < more * 16) count *= 2;
        words_.assign(count, 0);
        for (std::size_t w = 0; !stored.empty() && w < count; ++w) words_[w] = stored[w & (stored.size() - 1)];
    }
    void add(std::uint64_t key) { words_[filter_word(key, words_.size())] |= filter_bits(key); }
    bool may_contain(std::uint64_t key) const { return filter_has(words_.data(), words_.size(), key); }
    std::size_t bytes() const { return words_.size() * sizeof(std::uint64_t); }

    // Notes in `places` where among `keys` those that pass lie, in order,
    // a batch of keys at a time (read before any is noted, so that the
    // reads overlap), until `most` are noted; `places` has room for kBatch
    // more. Returns how many keys were read; `count` is how many passed.
    std::size_t places_of(std::span<const std::uint64_t> keys, std::uint32_t* places, std::size_t most,
                          std::size_t& count) const {
        count = 0;
        std::size_t at = 0;
        for (; at < keys.size() && count < most; at += kBatch) {
            const std::size_t end = std::min(keys.size(), at + kBatch);
            for (std::size_t i = at; i < end; ++i) {
                places[count] = static_cast<std::uint32_t>(i);
                count += may_contain(keys[i]);
            }
        }
        return std::min(at, keys.size());
    }

private:
    std::vector<std::uint64_t> words_;
};

// Builds a map (with id lists in `pool`) or a set (`pool` null) from
// (key, id) pairs; equal keys share one list, in ascending id order.
inline void build_map(std::vector<std::pair<std::uint64_t, std::uint32_t>> entries, MapArrays<Vec>& out,
                      std::vector<std::uint32_t>* pool) {
    std::sort(entries.begin(), entries.end());
    std::size_t distinct = 0;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (i == 0 || entries[i].first != entries[i - 1].first) ++distinct;
    unsigned bits = 1;
    while (bits < 24 && (std::size_t{1} << bits) * 4 < distinct) ++bits;
    out.dir.assign((std::size_t{1} << bits) + 1, 0);
    out.lows.clear();
    out.values.clear();
    std::vector<std::uint32_t> ids;
    for (std::size_t i = 0; i < entries.size();) {
        std::size_t j = i;
        ids.clear();
        while (j < entries.size() && entries[j].first == entries[i].first) {
            if (ids.empty() || ids.back() != entries[j].second) ids.push_back(entries[j].second);
            ++j;
        }
        std::uint64_t key = entries[i].first;
        ++out.dir[(key >> (64 - bits)) + 1];
        out.lows.push_back(static_cast<std::uint32_t>(key));
        if (pool) out.values.push_back(put_id_list(*pool, ids));
        i = j;
    }
    for (std::size_t b = 1; b < out.dir.size(); ++b) out.dir[b] += out.dir[b - 1];
    std::size_t words = 1;
    while (words * 64 < distinct * 16) words *= 2;
    out.filter.assign(words, 0);
    for (const auto& e : entries) out.filter[filter_word(e.first, words)] |= filter_bits(e.first);
}

// A map as queries read it.
struct Map {
    const std::uint32_t* dir = nullptr;
    const std::uint32_t* lows = nullptr;
    const std::uint32_t* values = nullptr;
    const std::uint64_t* filter = nullptr;
    std::size_t filter_words = 1;
    unsigned shift = 63;

    static Map from(const MapArrays<View>& a) {
        Map m;
        m.dir = a.dir.data();
        m.lows = a.lows.data();
        m.values = a.values.data();
        m.filter = a.filter.data();
        m.filter_words = a.filter.size();
        m.shift = 64 - static_cast<unsigned>(std::countr_zero(a.dir.size() - 1));
        return m;
    }
    bool empty() const { return dir[(std::uint64_t{1} << (64 - shift))] == 0; }

    bool may_contain(std::uint64_t key) const { return filter_has(filter, filter_words, key); }

    bool contains(std::uint64_t key) const {
        if (!may_contain(key)) return false;
        std::uint64_t b = key >> shift;
        auto low = static_cast<std::uint32_t>(key);
        for (std::uint32_t i = dir[b], e = dir[b + 1]; i < e; ++i)
            if (lows[i] == low) return true;
        return false;
    }

    // Calls fn(list reference) for each entry of `key` until it returns true.
    template <class Fn>
    bool any_value(std::uint64_t key, Fn&& fn) const {
        if (!may_contain(key)) return false;
        return any_listed_value(key, fn);
    }

    // any_value for many keys, in order. The filter is read for a batch of
    // keys before any bucket, so that those reads overlap and the few keys
    // that pass are not each a mispredicted branch between them. Keys may
    // repeat: one that passed before is not looked up again, among the
    // first kTried that passed.
    template <class Fn>
    bool any_value_of(std::span<const std::uint64_t> keys, Fn&& fn) const {
        constexpr std::size_t kBatch = 32, kTried = 64;
        std::uint64_t passed[kBatch], tried[kTried];
        std::size_t tried_count = 0;
        for (std::size_t at = 0; at < keys.size(); at += kBatch) {
            const std::size_t end = std::min(keys.size(), at + kBatch);
            std::size_t count = 0;
            for (std::size_t i = at; i < end; ++i) {
                passed[count] = keys[i];
                count += may_contain(keys[i]);
            }
            // The buckets of the keys that passed are asked for together.
            for (std::size_t i = 0; i < count; ++i) __builtin_prefetch(dir + (passed[i] >> shift));
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint64_t key = passed[i];
                if (std::find(tried, tried + tried_count, key) != tried + tried_count) continue;
                if (tried_count < kTried) tried[tried_count++] = key;
                if (any_listed_value(key, fn)) return true;
            }
        }
        return false;
    }

private:
    template <class Fn>
    bool any_listed_value(std::uint64_t key, Fn&& fn) const {
        std::uint64_t b = key >> shift;
        auto low = static_cast<std::uint32_t>(key);
        for (std::uint32_t i = dir[b], e = dir[b + 1]; i < e; ++i)
            if (lows[i] == low && fn(values[i])) return true;
        return false;
    }
};

}  // namespace pellix::adblock::detail
