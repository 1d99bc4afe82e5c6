// Identity of a node of the thread's tree: {generation, slot index} over the
// tree host's versioned node table. A generation is odd while the node lives;
// a removed node's id never names a later node of the same slot. Generation 0
// stands for "no node" where an optional node is stored in place, and the
// null id (generation 1, every index bit set) is the "no parent" link.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "vuro/base/slot_map.hpp"

namespace vuro {

struct NodeId {
    std::uint32_t generation = 0;
    std::uint32_t index = 0;

    friend bool operator==(NodeId, NodeId) = default;
    friend auto operator<=>(NodeId, NodeId) = default;

    static constexpr NodeId null() { return {1, 0xFFFFFFFFu}; }
    constexpr bool is_null() const { return *this == null(); }
    // Generation 0: the in-place encoding of an absent node.
    constexpr bool is_none() const { return generation == 0; }

    constexpr SlotKey slot() const { return {generation, index}; }
    static constexpr NodeId from_slot(SlotKey key) { return {key.version, key.index}; }

    // The slot key's packed form: generation high, index low; all ones for no
    // node. Unpacking sets bit 0 of the generation.
    constexpr std::uint64_t pack() const { return slot().pack(); }
    static constexpr NodeId unpack(std::uint64_t packed) { return from_slot(SlotKey::unpack(packed)); }
};

inline constexpr std::uint64_t kNoNodePacked = ~std::uint64_t{0};

// The message form: "NodeId(" + generation * 2^32 + index + ")".
std::string node_id_text(NodeId id);

}  // namespace vuro

template <>
struct std::hash<vuro::NodeId> {
    std::size_t operator()(vuro::NodeId id) const noexcept { return std::hash<vuro::SlotKey>{}(id.slot()); }
};
