#include "vuro/pieces/structure/keyed_for_each.hpp"

#include <cstring>
#include <string>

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

void set_children_and_settle(NodeId node, std::vector<NodeId> children) {
    tree_set_children(node, std::move(children));
    tree_settle();
}

}  // namespace detail
}  // namespace vuro::pieces
