// A {version, index} key over a versioned slot arena, tagged by what it names
// so that keys of different arenas never mix. A version is odd while the slot
// holds the entry the key was made for; version 0 never names a live entry.
// The null key (version 1, every index bit set) is never live either.
// Layout: `version` then `index`, so on the little-endian targets built for
// the key is one 64-bit word with the version in its low half; users that
// bit-cast keys rely on that order.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace vuro {

// The tag of the arena's own key, `SlotKey` (see slot_map.hpp).
struct SlotKeyTag;

// A key made with no arguments is version 0, which names no entry. A tag whose
// users take a default key to mean "none" specialises this to true, before the
// key's first use, to make the default the null key instead.
template <class Tag>
inline constexpr bool kTaggedKeyDefaultsToNull = false;

template <class Tag>
struct TaggedKey {
    std::uint32_t version = kTaggedKeyDefaultsToNull<Tag> ? 1u : 0u;
    std::uint32_t index = kTaggedKeyDefaultsToNull<Tag> ? 0xFFFFFFFFu : 0u;

    friend bool operator==(TaggedKey, TaggedKey) = default;
    friend auto operator<=>(TaggedKey, TaggedKey) = default;

    static constexpr TaggedKey null() { return {1, 0xFFFFFFFFu}; }
    constexpr bool is_null() const { return *this == null(); }

    // Packed form: version in the high 32 bits, index in the low 32 bits; all
    // bits set for no key. Unpacking sets bit 0 of the version, so a packed
    // live key always comes back as itself.
    constexpr std::uint64_t pack() const { return (std::uint64_t{version} << 32) | index; }
    static constexpr TaggedKey unpack(std::uint64_t packed) {
        return {static_cast<std::uint32_t>(packed >> 32) | 1u, static_cast<std::uint32_t>(packed)};
    }
    // The decimal form used in messages: version * 2^32 + index.
    constexpr std::uint64_t as_u64() const { return pack(); }

    // The same slot under another tag, for keys handed between arenas' users.
    template <class Other>
    constexpr TaggedKey<Other> as() const {
        return {version, index};
    }
    template <class Other>
    static constexpr TaggedKey from(TaggedKey<Other> key) {
        return {key.version, key.index};
    }
    // The same slot as the arena's own key, and back.
    constexpr TaggedKey<SlotKeyTag> slot() const { return {version, index}; }
    static constexpr TaggedKey from_slot(TaggedKey<SlotKeyTag> key) { return {key.version, key.index}; }
};

}  // namespace vuro

template <class Tag>
struct std::hash<vuro::TaggedKey<Tag>> {
    std::size_t operator()(vuro::TaggedKey<Tag> k) const noexcept {
        std::uint64_t x = k.pack() * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(x ^ (x >> 32));
    }
};
