// Keys of the reactive runtime: a node (signal, trigger or effect) and an
// owner (a reactive scope). Both are {version, index} over a versioned slot
// arena; a version is odd while its slot holds the entry the key was made for,
// so a key kept past its entry's removal never names a later entry.
#pragma once

#include <cstdint>
#include <functional>

#include "vuro/base/slot_map.hpp"

namespace vuro {

struct ReactiveKey {
    std::uint32_t version = 0;
    std::uint32_t index = 0;

    friend bool operator==(ReactiveKey, ReactiveKey) = default;

    // The observer-stack entry that switches dependency recording off; only
    // its version word is meaningful.
    static constexpr ReactiveKey untracked() { return {0, 0}; }
    constexpr bool is_untracked_marker() const { return version == 0; }

    constexpr SlotKey slot() const { return {version, index}; }
    static constexpr ReactiveKey from_slot(SlotKey k) { return {k.version, k.index}; }
};

struct OwnerKey {
    std::uint32_t version = 1;
    std::uint32_t index = 0xFFFFFFFFu;

    friend bool operator==(OwnerKey, OwnerKey) = default;

    // No owner: the parent of the root owner and of detached owners. Never live.
    static constexpr OwnerKey null() { return {1, 0xFFFFFFFFu}; }
    constexpr bool is_null() const { return *this == null(); }

    constexpr SlotKey slot() const { return {version, index}; }
    static constexpr OwnerKey from_slot(SlotKey k) { return {k.version, k.index}; }
};

}  // namespace vuro

template <> struct std::hash<vuro::ReactiveKey> {
    std::size_t operator()(vuro::ReactiveKey k) const noexcept { return std::hash<vuro::SlotKey>{}(k.slot()); }
};
template <> struct std::hash<vuro::OwnerKey> {
    std::size_t operator()(vuro::OwnerKey k) const noexcept { return std::hash<vuro::SlotKey>{}(k.slot()); }
};
