#include "vuro/pieces/structure/keyed_for_each.hpp"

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

UnmatchedChildren::UnmatchedChildren(std::size_t count) : next_same_(count, kNone), taken_(count, false) {
    first_.reserve(count);
}

void UnmatchedChildren::add(std::size_t at, std::uint64_t hash) {
    auto [slot, inserted] = first_.try_emplace(hash, at);
    if (!inserted) next_same_[at] = std::exchange(slot->second, at);
}

std::optional<std::size_t> UnmatchedChildren::take(std::uint64_t hash) {
    const auto found = first_.find(hash);
    if (found == first_.end() || found->second == kNone) return std::nullopt;
    const std::size_t at = found->second;
    found->second = next_same_[at];
    taken_[at] = true;
    return at;
}

}  // namespace detail
}  // namespace vuro::pieces
