// Versioned slot arena behind reactive keys, owners and tree nodes.
// Invariants: slot 0 is a sentinel (version 0, never handed out), so no live
// key has index 0; a slot's version is odd while occupied and even while
// free, and rises by one on every insert and remove, so a stale key never
// matches a later entry of its slot; the most recently freed slot is reused
// first; the array never shrinks.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
#include <optional>
#include <source_location>
#include <utility>
#include <vector>

#include "vuro/base/panic.hpp"
#include "vuro/base/tagged_key.hpp"

namespace vuro {

// The arena's own key; users tag theirs (`TaggedKey<NodeTag>`) and convert
// with `slot` and `from_slot`.
using SlotKey = TaggedKey<SlotKeyTag>;

// Versions are kept apart from the entries, in a dense array, so that the
// liveness test of a key touches little memory; entries are built and
// destroyed in their slots and keep the alignment of T.
template <class T>
class SlotMap {
public:
    static constexpr std::uint32_t kMaxSlots = 0xFFFFFFFFu;

    SlotMap() : versions_{0}, slot_count_(1) {
        reserve_entries(4);
        entries_[0].next_free = kNoFree;
    }
    SlotMap(const SlotMap& other)
        : versions_(other.versions_), slot_count_(other.slot_count_), free_head_(other.free_head_), len_(other.len_) {
        reserve_entries(other.versions_.size());
        std::size_t built = 0;
        try {
            for (; built < versions_.size(); ++built) {
                if (occupied(built)) {
                    ::new (&entries_[built].value) T(other.entries_[built].value);
                } else {
                    entries_[built].next_free = other.entries_[built].next_free;
                }
            }
        } catch (...) {
            destroy_entries(built);
            release_entries();
            throw;
        }
    }
    // The moved-from map is empty; it gets its sentinel back on its next insertion.
    SlotMap(SlotMap&& other) noexcept
        : versions_(std::exchange(other.versions_, {})),
          slot_count_(std::exchange(other.slot_count_, 0)),
          entries_(std::exchange(other.entries_, nullptr)),
          entries_cap_(std::exchange(other.entries_cap_, 0)),
          free_head_(std::exchange(other.free_head_, kNoFree)),
          len_(std::exchange(other.len_, 0)) {}
    SlotMap& operator=(SlotMap other) noexcept {
        swap(other);
        return *this;
    }
    ~SlotMap() {
        destroy_entries(versions_.size());
        release_entries();
    }

    SlotKey insert(T value, std::source_location loc = std::source_location::current()) {
        return emplace_at(loc, std::move(value));
    }

    // Builds the entry in its slot from `args`, so it is never moved in.
    template <class... A>
    SlotKey emplace(A&&... args) {
        return emplace_at(std::source_location::current(), std::forward<A>(args)...);
    }

    // Destroys a live entry in its slot; a stale key answers false. The slot
    // is free (its version even) before the entry's destructor runs, which
    // must not insert into this map.
    bool erase(SlotKey key) {
        if (!contains(key)) return false;
        erase_live(key.index);
        return true;
    }

    // erase for a slot the caller knows to be occupied (it has just tested
    // the key, or the entries' own links name it); no check is made.
    void erase_live(std::uint32_t index) {
        free_slot(index);
        entries_[index].value.~T();
        entries_[index].next_free = std::exchange(free_head_, index);
    }

    // Removes a live entry and hands it back; a stale key answers nothing.
    std::optional<T> remove(SlotKey key) {
        if (!contains(key)) return std::nullopt;
        std::optional<T> out(std::move(entries_[key.index].value));
        entries_[key.index].value.~T();
        free_slot(key.index);
        entries_[key.index].next_free = std::exchange(free_head_, key.index);
        return out;
    }

    bool contains(SlotKey key) const {
        return key.index < slot_count_ && versions_[key.index] == key.version && (key.version & 1u);
    }
    T* get(SlotKey key) { return contains(key) ? &entries_[key.index].value : nullptr; }
    const T* get(SlotKey key) const { return contains(key) ? &entries_[key.index].value : nullptr; }
    // The entry at a slot the caller knows to be occupied (links that the
    // entries keep among themselves); no check is made.
    T& get_unchecked(std::uint32_t index) { return entries_[index].value; }

    std::size_t size() const { return len_; }
    bool empty() const { return len_ == 0; }
    // Number of slots, the sentinel included.
    std::size_t capacity_slots() const { return versions_.size(); }
    // Version currently held by a slot (for tests and for walks by index).
    std::uint32_t slot_version(std::uint32_t index) const { return index < slot_count_ ? versions_[index] : 0; }
    // The same for an index the caller knows to be below capacity_slots().
    std::uint32_t slot_version_unchecked(std::uint32_t index) const { return versions_[index]; }

    // Visits live entries from index 1 upward.
    template <class F>
    void for_each(F&& f) {
        for (std::uint32_t i = 1; i < versions_.size(); ++i)
            if (occupied(i)) f(SlotKey{versions_[i], i}, entries_[i].value);
    }
    template <class F>
    void for_each(F&& f) const {
        for (std::uint32_t i = 1; i < versions_.size(); ++i)
            if (occupied(i)) f(SlotKey{versions_[i], i}, std::as_const(entries_[i].value));
    }

private:
    static constexpr std::uint32_t kNoFree = 0xFFFFFFFFu;
    // A slot's storage: the entry while the slot's version is odd, else the
    // index of the next free slot.
    union Entry {
        Entry() : next_free(kNoFree) {}
        ~Entry() {}
        std::uint32_t next_free;
        T value;
    };

    bool occupied(std::size_t index) const { return (versions_[index] & 1u) != 0; }

    void free_slot(std::uint32_t index) {
        versions_[index] += 1;
        --len_;
    }

    template <class... A>
    SlotKey emplace_at(const std::source_location& loc, A&&... args) {
        if (free_head_ != kNoFree) {
            const std::uint32_t index = free_head_;
            const std::uint32_t next = entries_[index].next_free;
            try {
                ::new (&entries_[index].value) T(std::forward<A>(args)...);
            } catch (...) {
                entries_[index].next_free = next;
                throw;
            }
            free_head_ = next;
            versions_[index] += 1;
            ++len_;
            return {versions_[index], index};
        }
        return emplace_new_slot(loc, std::forward<A>(args)...);
    }

    // Out of line, so that the reuse of a freed slot stays small where it inlines.
    template <class... A>
    [[gnu::noinline]] SlotKey emplace_new_slot(const std::source_location& loc, A&&... args) {
        if (versions_.empty()) {  // after a move away
            reserve_entries(4);
            versions_.push_back(0);
            slot_count_ = 1;
            entries_[0].next_free = kNoFree;
        }
        if (versions_.size() >= kMaxSlots) panic("slot arena is full", loc);
        const std::size_t index = versions_.size();
        if (index >= entries_cap_) reserve_entries(std::max<std::size_t>(4, entries_cap_ * 2));
        ::new (&entries_[index].value) T(std::forward<A>(args)...);
        try {
            versions_.push_back(1);
        } catch (...) {
            entries_[index].value.~T();
            throw;
        }
        slot_count_ = static_cast<std::uint32_t>(versions_.size());
        ++len_;
        return {1, static_cast<std::uint32_t>(index)};
    }

    // Grows the entry storage to `cap` slots, moving the live entries over.
    void reserve_entries(std::size_t cap) {
        if (cap <= entries_cap_) return;
        Entry* fresh = static_cast<Entry*>(::operator new (cap * sizeof(Entry), std::align_val_t{alignof(Entry)}));
        const std::size_t count = entries_ == nullptr ? 0 : versions_.size();
        std::size_t moved = 0;
        try {
            for (; moved < count; ++moved) {
                if (occupied(moved)) {
                    ::new (&fresh[moved].value) T(std::move_if_noexcept(entries_[moved].value));
                } else {
                    fresh[moved].next_free = entries_[moved].next_free;
                }
            }
        } catch (...) {
            for (std::size_t i = 0; i < moved; ++i)
                if (occupied(i)) fresh[i].value.~T();
            ::operator delete (fresh, std::align_val_t{alignof(Entry)});
            throw;
        }
        destroy_entries(count);
        release_entries();
        entries_ = fresh;
        entries_cap_ = cap;
    }

    void destroy_entries(std::size_t count) {
        if (entries_ == nullptr) return;
        for (std::size_t i = 0; i < count; ++i)
            if (occupied(i)) entries_[i].value.~T();
    }
    void release_entries() {
        if (entries_ != nullptr) ::operator delete (entries_, std::align_val_t{alignof(Entry)});
        entries_ = nullptr;
        entries_cap_ = 0;
    }
    void swap(SlotMap& other) noexcept {
        std::swap(versions_, other.versions_);
        std::swap(slot_count_, other.slot_count_);
        std::swap(entries_, other.entries_);
        std::swap(entries_cap_, other.entries_cap_);
        std::swap(free_head_, other.free_head_);
        std::swap(len_, other.len_);
    }

    std::vector<std::uint32_t> versions_;  // slot 0 is the sentinel, version 0
    std::uint32_t slot_count_ = 1;         // versions_.size(), kept for the liveness test
    Entry* entries_ = nullptr;
    std::size_t entries_cap_ = 0;
    std::uint32_t free_head_ = kNoFree;
    std::size_t len_ = 0;
};

}  // namespace vuro
