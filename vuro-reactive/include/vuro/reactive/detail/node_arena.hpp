// The runtime's node storage: versioned slots handed to owners in spans, so
// that an owner's nodes need no list of keys and its disposal walks its spans
// and gives them back whole, without a free-list link per node.
//
// Invariants: slot 0 is never handed out, so no live key has index 0; a
// slot's version is odd while it holds a node and even while free, and rises
// by one on every occupation and release, so a stale key never names a later
// node of its slot. Every slot of a span is free while the span is free; a
// span is held by one owner's `OwnedSlots` (or the runtime's unowned ones),
// whose slots before `next` hold its nodes in creation order.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "vuro/base/slot_map.hpp"
#include "vuro/reactive/detail/node.hpp"

namespace vuro::detail {

struct NodeSpan {
    std::uint32_t begin;
    std::uint32_t end;
};

// The spans one holder took, in order; the last has slots [next, limit) free.
struct OwnedSlots {
    std::vector<NodeSpan> spans;
    std::uint32_t next = 0;
    std::uint32_t limit = 0;

    bool full() const { return next == limit; }
};

class NodeArena {
public:
    NodeArena();
    NodeArena(const NodeArena&) = delete;
    NodeArena& operator=(const NodeArena&) = delete;
    ~NodeArena();

    // The version a slot holds: 0 for an index past the slots handed out.
    std::uint32_t slot_version(std::uint32_t index) const { return index < slot_count_ ? versions_[index] : 0; }
    // The same for an index known to be below the slots handed out.
    std::uint32_t slot_version_unchecked(std::uint32_t index) const { return versions_[index]; }
    // The node of an occupied slot (links that nodes keep among themselves).
    Node& get_unchecked(std::uint32_t index) { return entries_[index]; }
    bool contains(SlotKey key) const {
        return key.index < slot_count_ && versions_[key.index] == key.version && (key.version & 1u) != 0;
    }
    Node* get(SlotKey key) { return contains(key) ? &entries_[key.index] : nullptr; }
    // Starts bringing a slot's node into the cache ahead of a write to it.
    void prefetch(std::uint32_t index) const {
        if (index < slot_count_) __builtin_prefetch(&entries_[index], 1);
    }
    // Live nodes.
    std::size_t size() const { return live_; }

    // Builds a node in the next slot of `owned`, which is not full, and
    // answers its key.
    template <class... A>
    ReactiveKey emplace_in(OwnedSlots& owned, A&&... args) {
        const std::uint32_t index = owned.next;
        const std::uint32_t version = versions_[index] + 1;
        ::new (&entries_[index]) Node(std::forward<A>(args)...);
        owned.next = index + 1;
        versions_[index] = version;
        ++live_;
        return key_of(version, index);
    }
    // Gives `owned` a fresh span; nodes move when the storage grows.
    void extend(OwnedSlots& owned);

    // Removes every node of `owned` in creation order: calls `before(node)`,
    // frees the slot, destroys the node. Then gives the spans back and leaves
    // `owned` empty. Neither `before` nor a destructor may build a node.
    template <class Before>
    void release(OwnedSlots& owned, Before&& before) {
        Node* const entries = entries_;
        std::uint32_t* const versions = versions_.data();
        const std::size_t count = owned.spans.size();
        for (std::size_t s = 0; s < count; ++s) {
            const NodeSpan span = owned.spans[s];
            const std::uint32_t end = s + 1 == count ? owned.next : span.end;
            std::uint32_t* version = versions + span.begin;
            for (Node *node = entries + span.begin, *stop = entries + end; node != stop; ++node, ++version) {
                before(*node);
                *version += 1;
                node->~Node();
            }
            live_ -= end - span.begin;
            give_back(span);
        }
        owned.spans.clear();
        owned.next = 0;
        owned.limit = 0;
    }

    // Visits live nodes from index 1 upward.
    template <class F>
    void for_each(F&& f) {
        for (std::uint32_t i = 1; i < slot_count_; ++i)
            if ((versions_[i] & 1u) != 0) f(SlotKey{versions_[i], i}, entries_[i]);
    }

private:
    // Spans come in sizes of 4 << class, up to 1,024 slots; an owner's next
    // span doubles its last.
    static constexpr std::uint32_t kFirstSpan = 4;
    static constexpr std::size_t kClasses = 9;
    static std::size_t class_of(std::uint32_t size) {
        return static_cast<std::size_t>(std::countr_zero(size / kFirstSpan));
    }

    // Room to give every span of its class back was kept when it was carved.
    void give_back(NodeSpan span) { free_spans_[class_of(span.end - span.begin)].push_back(span.begin); }
    void grow_entries(std::size_t slots);

    std::vector<std::uint32_t> versions_;  // slot 0 never handed out
    std::uint32_t slot_count_ = 1;         // versions_.size(), kept for the bounds test
    Node* entries_ = nullptr;
    std::size_t entries_cap_ = 0;
    std::size_t live_ = 0;
    // The free spans' first slots, by class.
    std::array<std::vector<std::uint32_t>, kClasses> free_spans_;
    std::array<std::size_t, kClasses> carved_{};
};

}  // namespace vuro::detail
