/*
 * Turns list keys into 64-bit hashes and matches such hashes to child positions, beside a few thin
 * calls into the node tree. UnmatchedChildren is filled by reset with one hash per child; each
 * take then hands out a position not handed out before, or nothing.
 */
#include "vuro/pieces/structure/keyed_for_each.hpp"

#include <bit>
#include <cstring>
#include <string>
#include <utility>

#include "vuro/base/hash.hpp"
#include "vuro/core/layout.hpp"
#include "vuro/core/node_accessors.hpp"
#include "vuro/core/tree_access.hpp"

namespace vuro::pieces {

namespace {
// Low byte first whatever the machine's byte order: 0x0102 gives 02, 01 and six zero bytes.
void append_number(std::string& bytes, std::uint64_t number) {
    for (int shift = 0; shift < 64; shift += 8) bytes.push_back(static_cast<char>((number >> shift) & 0xFF));
}
}  // namespace

std::uint64_t key_hash(std::string_view text) {
    std::string bytes(text);
    bytes.push_back(static_cast<char>(0xFF));
    return siphash13(bytes);
}

std::uint64_t key_hash(std::uint64_t number) {
    std::string bytes;
    append_number(bytes, number);
    return siphash13(bytes);
}

std::uint64_t key_hash(const NumberTextKey& key) {
    std::string bytes;
    append_number(bytes, key.first);
    bytes += key.second;
    bytes.push_back(static_cast<char>(0xFF));
    return siphash13(bytes);
}

namespace detail {

NodeId mount_passthrough_container(NodeId parent) {
    LayoutParams params;
    params.transparent = 1;
    return app_mount_layout_node(parent, std::make_shared<PassThroughLayout>(), params, 0);
}

bool container_alive(NodeId node) { return tree_contains_node(node); }

void dispose_child(OwnerKey owner, NodeId node) {
    // The owner goes first, so that its cleanups still find the node in the tree.
    reactive_owner_dispose(owner);
    tree_remove_node(node);
}

void set_children(NodeId node, std::vector<NodeId> children) { tree_set_children(node, std::move(children)); }

void settle() { tree_settle(); }

void UnmatchedChildren::reset(std::vector<std::uint64_t>& hashes) {
    hashes_.swap(hashes);
    const std::size_t count = hashes_.size();
    // A power of two, for the mask, with over half the slots empty so that a probe ends: 3 hashes
    // give 8 slots, none gives 1.
    slots_.assign(std::bit_ceil(2 * count + 1), Slot{});
    next_same_.assign(count, kNone);
    taken_.assign(count, false);
    unique_ = true;
    after_last_ = 0;
    // The slots are scattered over a table that may outgrow the nearer
    // caches, so each is asked for a few children before it is filled.
    constexpr std::size_t kAhead = 16;
    const std::size_t mask = slots_.size() - 1;
    // Filled from the back so that equal hashes chain in ascending order: for A, B, A the slot of
    // A ends with first 0, linked to 2.
    for (std::size_t at = count; at-- > 0;) {
        if (at >= kAhead) __builtin_prefetch(&slots_[static_cast<std::size_t>(hashes_[at - kAhead]) & mask], 1);
        Slot& slot = slot_of(hashes_[at]);
        if (slot.head != kNone) {
            next_same_[at] = slot.first;
            unique_ = false;
        }
        slot.head = slot.first = static_cast<std::uint32_t>(at);
    }
}

// Compares through head, which stays set after its child is taken; clearing it would break the
// probe chains that run past the slot.
UnmatchedChildren::Slot& UnmatchedChildren::slot_of(std::uint64_t hash) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = static_cast<std::size_t>(hash) & mask;
    while (slots_[at].head != kNone && hashes_[slots_[at].head] != hash) at = (at + 1) & mask;
    return slots_[at];
}

std::optional<std::size_t> UnmatchedChildren::take(std::uint64_t hash) {
    const std::size_t in_order = after_last_;
    // A list in unchanged order is matched here without the table. Shared hashes must skip this,
    // since it does not advance slot.first.
    if (unique_ && in_order < hashes_.size() && !taken_[in_order] && hashes_[in_order] == hash) {
        taken_[in_order] = true;
        after_last_ = in_order + 1;
        return in_order;
    }
    Slot& slot = slot_of(hash);
    // Without shared hashes a slot's one child may be taken already, in order.
    if (slot.head == kNone || slot.first == kNone || taken_[slot.first]) return std::nullopt;
    const std::size_t at = slot.first;
    slot.first = next_same_[at];
    taken_[at] = true;
    after_last_ = at + 1;
    return at;
}

}  // namespace detail
}  // namespace vuro::pieces
