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
    reactive_owner_dispose(owner);
    tree_remove_node(node);
}

void set_children(NodeId node, std::vector<NodeId> children) { tree_set_children(node, std::move(children)); }

void settle() { tree_settle(); }

UnmatchedChildren::UnmatchedChildren(std::size_t count)
    : slots_(std::bit_ceil(2 * count + 1)), next_same_(count, kNone), taken_(count, false) {}

UnmatchedChildren::Slot& UnmatchedChildren::slot_of(std::uint64_t hash) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = static_cast<std::size_t>(hash) & mask;
    while (slots_[at].used && slots_[at].hash != hash) at = (at + 1) & mask;
    return slots_[at];
}

void UnmatchedChildren::add(std::size_t at, std::uint64_t hash) {
    Slot& slot = slot_of(hash);
    if (slot.used) next_same_[at] = slot.first;
    slot = {hash, at, true};
}

std::optional<std::size_t> UnmatchedChildren::take(std::uint64_t hash) {
    Slot& slot = slot_of(hash);
    if (!slot.used || slot.first == kNone) return std::nullopt;
    const std::size_t at = slot.first;
    slot.first = next_same_[at];
    taken_[at] = true;
    return at;
}

}  // namespace detail
}  // namespace vuro::pieces
