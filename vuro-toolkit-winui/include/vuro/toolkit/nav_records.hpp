// The toolkit's per-thread records of navigation views: one record per view
// with its page stack, the node its selection events go to (the nav menu
// attached to it; none until one attaches, and selection is dropped
// meanwhile), and the small tables that route nav menus, lists and trees to
// the view created just before them. Same rules as the rest of the
// toolkit's state: user-interface thread only, each operation borrows only
// for its own duration and calls no program or native code meanwhile.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vuro/toolkit/toolkit_state.hpp"
#include "vuro/xaml/types.h"

namespace vuro {

struct NavPage {
    VuroXamlHandle handle = nullptr;
    std::optional<PackedNode> node;
    std::string title;
};

struct NavRecord {
    PackedNode node = 0;
    VuroXamlHandle content_token = nullptr;
    bool stacked = false;  // pages stack up, the last one shown
    bool paged = false;    // the page at the selected index shown
    std::vector<NavPage> pages;
    std::optional<std::pair<VuroXamlHandle, std::optional<PackedNode>>> current_page;
    std::optional<PackedNode> selection_target;
    std::int64_t selected = -1;
    VuroXamlHandle content_host = nullptr;
};

void tk_nav_insert(VuroXamlHandle nav, NavRecord record);
// Forgets the node's way to its view on destroy.
void tk_nav_forget(PackedNode node);
// Drops every navigation entry of a released element (view, page, menu, list,
// managed); answers a view's content host, whose handle the caller destroys.
std::optional<VuroXamlHandle> tk_nav_element_forget(VuroXamlHandle element);
std::optional<VuroXamlHandle> tk_nav_of_node(PackedNode node);
std::optional<PackedNode> tk_nav_target(VuroXamlHandle nav);
void tk_nav_attach_menu(VuroXamlHandle nav, PackedNode menu, std::int64_t selected);
void tk_nav_set_selected(VuroXamlHandle nav, std::int64_t index);
// The new pages are the old ones at the indices, in that order; the rest go.
void tk_nav_reorder_pages(VuroXamlHandle nav, const std::vector<std::size_t>& indices);
// Every page, shown only at the selected index clamped to the last page.
std::vector<std::pair<VuroXamlHandle, bool>> tk_nav_page_visibility(VuroXamlHandle nav);
// Scope 1: the current page's node when there is one; else every page's node in order.
std::vector<PackedNode> tk_nav_page_nodes(VuroXamlHandle nav, std::int32_t scope);
// Stores the title on the top page; answers the view, none for an unknown nav.
std::optional<VuroXamlHandle> tk_nav_set_title(VuroXamlHandle nav, std::string title);
std::optional<VuroXamlHandle> tk_nav_content_token(VuroXamlHandle nav);
std::optional<VuroXamlHandle> tk_nav_content_host_for(VuroXamlHandle nav, VuroXamlHandle token, PackedNode page);

// What adding or removing a child of a navigation view did.
struct NavPageOutcome {
    enum class Kind : std::uint8_t { NotNav, Appended, Content, Removed };
    Kind kind = Kind::NotNav;
    bool stacked = false;
    bool paged = false;
    VuroXamlHandle content_host = nullptr;
};
// A stacked view, or any position but 0, appends a page to the content host;
// else the child becomes the view's one page and is nav-managed from then on.
NavPageOutcome tk_nav_push_page(VuroXamlHandle nav, VuroXamlHandle child, std::size_t position);
NavPageOutcome tk_nav_remove_page(VuroXamlHandle nav, VuroXamlHandle child);
// Shows only the last page, back enabled from two pages, the top's title as header.
void tk_nav_show_top(VuroXamlHandle nav);
// Shows the page at the selected index and hides the others.
void tk_nav_apply_page_visibility(VuroXamlHandle nav);
// Records the selection and shows that page; a stack keeps showing its top.
void tk_nav_show_page(VuroXamlHandle nav, std::int64_t index);

// Nav pages (page handle -> node), nav lists, nav-menu placeholders, nav-managed elements.
void tk_nav_page_insert(VuroXamlHandle page, PackedNode node);
std::optional<PackedNode> tk_nav_page_node(VuroXamlHandle page);
void tk_navlist_insert(VuroXamlHandle list, std::size_t items, std::size_t headers);
std::pair<std::size_t, std::size_t> tk_navlist_get(VuroXamlHandle list);
void tk_navmenu_host_insert(VuroXamlHandle placeholder, VuroXamlHandle nav);
std::optional<VuroXamlHandle> tk_navmenu_host(VuroXamlHandle placeholder);
void tk_nav_managed_insert(VuroXamlHandle element);
bool tk_nav_managed(VuroXamlHandle element);

// The view created last in a style other than 1, until a menu, list or tree takes it.
void tk_pending_host_nav_set(VuroXamlHandle nav);
std::optional<VuroXamlHandle> tk_pending_host_nav_take();

// Native callbacks of a navigation view; the context is the view's packed node.
void tk_on_nav_selection(VuroCtx nav_node, std::int32_t index) noexcept;
void tk_on_nav_content_size(VuroCtx nav_node, std::int32_t scope, std::int32_t width, std::int32_t height) noexcept;
void tk_on_nav_back(VuroCtx node) noexcept;
// Action 0 "vuro:tab-new", 1 "vuro:tab-close", 3 the pane toggle (a request
// of the attached menu), anything else "vuro:tab-move".
void tk_on_nav_item(VuroCtx node, std::int32_t action, std::int32_t value, const char* item_id) noexcept;

}  // namespace vuro
