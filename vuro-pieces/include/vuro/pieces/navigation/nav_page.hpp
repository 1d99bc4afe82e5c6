// The page nodes of a navigation node, the messages a navigation node takes,
// and the pending count that tells it whether any of its stacks holds pages
// behind a back interceptor.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "vuro/core/nav_records.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/pieces/navigation/nav_context.hpp"
#include "vuro/pieces/navigation/navigation_handlers.hpp"
#include "vuro/reactive/keys.hpp"

namespace vuro::pieces {

// Arrangement of a nav node: 0 split, 1 stack, 2 tabs, 3 adaptive tabs.
using SidebarMode = std::uint8_t;

// The nav node's creation record is the core's, so the toolkit can read it.
using NavSearchProps = vuro::NavSearchProps;
using NavNodeTexts = vuro::NavNodeTexts;
using NavProps = vuro::NavNodeProps;

inline NavProps nav_stack_props(std::string title) {
    NavProps props;
    props.title = std::move(title);
    return props;
}

struct NavPageProps {
    std::string title;
    std::uint8_t style = 2;  // 2 for stacks, menus and route switching; a sidebar passes 0 or 1
    friend bool operator==(const NavPageProps&, const NavPageProps&) = default;
};

// One live page of a navigation: its route, the owner its content was built
// under, and its page node.
struct NavPageEntry {
    std::string route;
    OwnerKey owner;
    NodeId page;
};

// Sends the update to the nav node, then settles the tree.
void nav_node_send(NodeId nav_node, NavNodeUpdate update);

// A "vuro.nav_page" node appended under the nav node, under the current
// owner, whose size reports land in `sizes`.
NodeId nav_page_node_create(NodeId nav_node, NavPageProps props, PageSizes sizes);

// Raises or lowers (not below 0) the context's pending count; the nav node
// hears only when the count crosses zero.
void nav_pending_count_adjust(const NavContext& context, bool raise);

}  // namespace vuro::pieces
