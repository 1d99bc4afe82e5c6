/*
 * Keeps a tree as one flat vector of nodes that refer to each other by index, with a map from id
 * to index, and works out the shown rows, their depth and which selections are acceptable. A batch
 * is begin() and then add() for each node, parents before children, because a node is linked only
 * to a parent that is already there. The selection itself is not stored; callers pass it in.
 */
#include "common/tree_model.hpp"

#include <algorithm>

namespace vuro::xaml {

void TreeModel::begin() {
    nodes_.clear();
    roots_.clear();
    index_.clear();
    unselectable_.clear();
}

void TreeModel::add(std::uint64_t id, std::uint64_t parent, bool has_parent, std::string title,
                    bool unrealized_children, bool unselectable, bool expanded) {
    const auto self = static_cast<std::int32_t>(nodes_.size());
    Node node;
    node.id = id;
    node.expanded = expanded;
    node.unrealized_children = unrealized_children;
    node.title = std::move(title);
    const auto found = has_parent ? index_.find(parent) : index_.end();
    // A parent that is not known yet makes the node a root, and adding the parent later does not
    // move it.
    if (found != index_.end()) {
        node.parent = found->second;
        // This reference must not be used after the push_back below, which may reallocate
        // `nodes_`.
        Node& owner = nodes_[static_cast<std::size_t>(found->second)];
        owner.children.push_back(self);
        // A real child has arrived, so the owner's children no longer count as unrealized.
        owner.unrealized_children = false;
    } else {
        roots_.push_back(self);
    }
    nodes_.push_back(std::move(node));
    index_.emplace(id, self);  // an id added twice keeps its first node
    if (unselectable) unselectable_.insert(id);
}

const TreeModel::Node* TreeModel::node(std::uint64_t id) const {
    const auto found = index_.find(id);
    return found == index_.end() ? nullptr : &nodes_[static_cast<std::size_t>(found->second)];
}

bool TreeModel::set_expanded(std::uint64_t id, bool expanded) {
    const auto found = index_.find(id);
    if (found == index_.end()) return false;
    nodes_[static_cast<std::size_t>(found->second)].expanded = expanded;
    return true;
}

std::vector<std::int32_t> TreeModel::rows() const {
    std::vector<std::int32_t> shown;
    // Pushed in reverse so that the first root is on top. With roots A and D, and A expanded over
    // B and C, the stack gives A, B, C, D.
    std::vector<std::int32_t> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        const std::int32_t index = stack.back();
        stack.pop_back();
        shown.push_back(index);
        const Node& node = nodes_[static_cast<std::size_t>(index)];
        if (node.expanded) stack.insert(stack.end(), node.children.rbegin(), node.children.rend());
    }
    return shown;
}

std::optional<std::int32_t> TreeModel::shown_depth(std::uint64_t id) const {
    const auto found = index_.find(id);
    if (found == index_.end()) return std::nullopt;
    std::int32_t depth = 1;
    // Only the ancestors' flags matter; the node's own does not affect whether it is shown.
    for (std::int32_t at = nodes_[static_cast<std::size_t>(found->second)].parent; at >= 0;
         at = nodes_[static_cast<std::size_t>(at)].parent) {
        if (!nodes_[static_cast<std::size_t>(at)].expanded) return std::nullopt;
        ++depth;
    }
    return depth;
}

double TreeModel::content_width(double tree_width, std::int32_t depth) {
    // A tree 300 wide leaves 300 - 48 - 16 = 236 at depth 2.
    return std::max(tree_width - 24.0 * depth - 16.0, 1.0);
}

bool TreeModel::takes_selection(const std::vector<std::uint64_t>& ids,
                                const std::vector<std::uint64_t>& current) const {
    // Unknown ids do not cause a refusal; a single known, unselectable one refuses the whole
    // selection.
    const bool refused =
        std::any_of(ids.begin(), ids.end(), [&](std::uint64_t id) { return contains(id) && !selectable(id); });
    return !refused && ids != current;
}

std::vector<std::uint64_t> TreeModel::filter_selection(const std::uint64_t* ids, std::int32_t count) const {
    std::vector<std::uint64_t> kept;
    for (std::int32_t i = 0; ids != nullptr && i < count; ++i) {
        if (selectable(ids[i])) kept.push_back(ids[i]);
    }
    return kept;
}

}  // namespace vuro::xaml
