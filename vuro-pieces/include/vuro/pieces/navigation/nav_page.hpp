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

struct NavSearchProps {
    std::string text_a;
    std::string text_b;
    std::vector<std::string> list_a;
    std::vector<std::string> list_b;
    std::uint8_t option_a = 0;
    std::uint8_t option_b = 0;
    std::uint8_t option_c = 0;
    friend bool operator==(const NavSearchProps&, const NavSearchProps&) = default;
};

struct NavNodeTexts {
    std::string first;
    std::string second;
    std::uint8_t value = 0;
    friend bool operator==(const NavNodeTexts&, const NavNodeTexts&) = default;
};

// Props of a "vuro.nav" node. A stack or a container always starts gated in
// mode 1 with nothing else set (`nav_stack_props`).
struct NavProps {
    std::optional<double> content_list_width;
    std::string title;
    // Present: the menu's item updates carry the ids column too.
    std::optional<NavNodeTexts> node_texts;
    std::optional<NavSearchProps> search;
    std::uint8_t automatic = 0;
    std::uint8_t collapsible = 0;
    std::uint8_t gated = 1;
    SidebarMode effective_mode = 1;
    friend bool operator==(const NavProps&, const NavProps&) = default;
};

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
