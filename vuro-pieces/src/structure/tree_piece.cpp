/*
 * Supplies the tree list with its node, its disclosure marks and the hashes of its texts.
 */
#include "vuro/pieces/structure/tree_piece.hpp"

#include "vuro/core/tree_access.hpp"

namespace vuro::pieces {

std::string tree_disclosure_text(bool has_children, bool expanded) {
    // A row without children gets no mark, even if it counts as expanded. Otherwise the triangle
    // points down when open and right when closed.
    if (!has_children) return {};
    return expanded ? "\u25BC" : "\u25B6";
}

}  // namespace vuro::pieces

namespace vuro::pieces::detail {

NodeId mount_tree_node(NodeId parent, TreeProps props) {
    return app_mount_leaf_node(parent, "vuro.tree", AnyBox(std::move(props)), {}, 0);
}

// The hash at index i belongs to the text at index i, and equal texts give equal hashes.
std::vector<std::uint64_t> hash_texts(const std::vector<std::string>& texts) {
    std::vector<std::uint64_t> hashes;
    hashes.reserve(texts.size());
    for (const std::string& text : texts) hashes.push_back(key_hash(std::string_view(text)));
    return hashes;
}

}  // namespace vuro::pieces::detail
