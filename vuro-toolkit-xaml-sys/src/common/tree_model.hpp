// The structure of a native tree: nodes in batch order, the rows it shows
// (every node whose ancestors are all expanded, depth first) and the
// selection rules, shared by the Qt layer and the recording layer.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vuro::xaml {

class TreeModel {
public:
    struct Node {
        std::uint64_t id = 0;
        std::int32_t parent = -1;  // index, -1 for a root
        std::vector<std::int32_t> children;
        bool expanded = false;
        bool unrealized_children = false;
        std::string title;
    };

    // Empties the structure; the selection stays.
    void begin();
    void add(std::uint64_t id, std::uint64_t parent, bool has_parent, std::string title, bool unrealized_children,
             bool unselectable, bool expanded);
    bool contains(std::uint64_t id) const { return index_.count(id) != 0; }
    // False for an unknown id.
    bool set_expanded(std::uint64_t id, bool expanded);
    const Node* node(std::uint64_t id) const;

    // Node indexes of the shown rows, in order.
    std::vector<std::int32_t> rows() const;
    const Node& at(std::int32_t index) const { return nodes_[static_cast<std::size_t>(index)]; }
    // 1 + the number of ancestors, when every ancestor is expanded.
    std::optional<std::int32_t> shown_depth(std::uint64_t id) const;
    // The width left for a row's content at that depth, never below 1.
    static double content_width(double tree_width, std::int32_t depth);

    bool selectable(std::uint64_t id) const { return contains(id) && unselectable_.count(id) == 0; }
    // Whether a user selection is taken: not when it holds a known node that
    // may not be selected (the old selection stays), nor when it is the current one.
    bool takes_selection(const std::vector<std::uint64_t>& ids, const std::vector<std::uint64_t>& current) const;
    // The ids of a program selection that are known and selectable, in order.
    std::vector<std::uint64_t> filter_selection(const std::uint64_t* ids, std::int32_t count) const;

private:
    std::vector<Node> nodes_;
    std::vector<std::int32_t> roots_;
    std::map<std::uint64_t, std::int32_t> index_;
    std::set<std::uint64_t> unselectable_;
};

}  // namespace vuro::xaml
