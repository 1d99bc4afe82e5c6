// Versioned slot arena behind reactive keys, owners and tree nodes.
// Invariants: slot 0 is a sentinel (version 0, never handed out), so no live
// key has index 0; a slot's version is odd while occupied and even while
// free, and rises by one on every insert and remove, so a stale key never
// matches a later entry of its slot; the most recently freed slot is reused
// first; the array never shrinks.
#pragma once

#include <cstdint>
#include <optional>
#include <source_location>
#include <utility>
#include <vector>

#include "vuro/base/panic.hpp"

namespace vuro {

struct SlotKey {
    std::uint32_t version = 0;
    std::uint32_t index = 0;

    friend bool operator==(SlotKey, SlotKey) = default;
    friend auto operator<=>(SlotKey, SlotKey) = default;

    // The key that names nothing: version 1, every index bit set.
    static constexpr SlotKey null() { return {1, 0xFFFFFFFFu}; }
    constexpr bool is_null() const { return *this == null(); }

    // Packed form: version in the high 32 bits, index in the low 32 bits;
    // all bits set for no key. Unpacking sets bit 0 of the version, so a
    // packed live key always comes back as itself.
    constexpr std::uint64_t pack() const { return (std::uint64_t{version} << 32) | index; }
    static constexpr SlotKey unpack(std::uint64_t packed) {
        return {static_cast<std::uint32_t>(packed >> 32) | 1u, static_cast<std::uint32_t>(packed)};
    }
    // The decimal form used in messages: version * 2^32 + index.
    constexpr std::uint64_t as_u64() const { return pack(); }
};

template <class T>
class SlotMap {
public:
    static constexpr std::uint32_t kMaxSlots = 0xFFFFFFFFu;

    SlotMap() { slots_.push_back(Slot{0, std::nullopt, kNoFree}); }

    SlotKey insert(T value, std::source_location loc = std::source_location::current()) {
        if (free_head_ != kNoFree) {
            std::uint32_t index = free_head_;
            Slot& slot = slots_[index];
            free_head_ = slot.next_free;
            slot.version += 1;
            slot.value.emplace(std::move(value));
            ++len_;
            return {slot.version, index};
        }
        if (slots_.size() >= kMaxSlots) panic("slot arena is full", loc);
        slots_.push_back(Slot{1, std::move(value), kNoFree});
        ++len_;
        return {1, static_cast<std::uint32_t>(slots_.size() - 1)};
    }

    // Removes a live entry and hands it back; a stale key answers nothing.
    std::optional<T> remove(SlotKey key) {
        if (!contains(key)) return std::nullopt;
        Slot& slot = slots_[key.index];
        std::optional<T> out = std::move(slot.value);
        slot.value.reset();
        slot.version += 1;
        slot.next_free = free_head_;
        free_head_ = key.index;
        --len_;
        return out;
    }

    bool contains(SlotKey key) const {
        return key.index < slots_.size() && slots_[key.index].version == key.version && (key.version & 1u);
    }
    T* get(SlotKey key) { return contains(key) ? &*slots_[key.index].value : nullptr; }
    const T* get(SlotKey key) const { return contains(key) ? &*slots_[key.index].value : nullptr; }

    std::size_t size() const { return len_; }
    bool empty() const { return len_ == 0; }
    // Number of slots, the sentinel included.
    std::size_t capacity_slots() const { return slots_.size(); }
    // Version currently held by a slot (for tests and for walks by index).
    std::uint32_t slot_version(std::uint32_t index) const {
        return index < slots_.size() ? slots_[index].version : 0;
    }

    // Visits live entries from index 1 upward.
    template <class F>
    void for_each(F&& f) {
        for (std::uint32_t i = 1; i < slots_.size(); ++i)
            if (slots_[i].value) f(SlotKey{slots_[i].version, i}, *slots_[i].value);
    }
    template <class F>
    void for_each(F&& f) const {
        for (std::uint32_t i = 1; i < slots_.size(); ++i)
            if (slots_[i].value) f(SlotKey{slots_[i].version, i}, *slots_[i].value);
    }

private:
    static constexpr std::uint32_t kNoFree = 0xFFFFFFFFu;
    struct Slot {
        std::uint32_t version;
        std::optional<T> value;
        std::uint32_t next_free;
    };
    std::vector<Slot> slots_;
    std::uint32_t free_head_ = kNoFree;
    std::size_t len_ = 0;
};

}  // namespace vuro

template <> struct std::hash<vuro::SlotKey> {
    std::size_t operator()(vuro::SlotKey k) const noexcept {
        std::uint64_t x = k.pack() * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(x ^ (x >> 32));
    }
};
