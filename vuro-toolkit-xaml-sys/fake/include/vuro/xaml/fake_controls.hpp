// The recording layer's controls: what the control entry points wrote,
// kept per element as named texts, and the user's side of each control
// (clicks, typing, choices, focus, gestures) raised through the callbacks
// the constructors were given. A raise on an element without that callback
// does nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vuro/xaml/controls.h"

namespace vuro::xaml::fake {

// A property the control entry points wrote ("text", "placeholder",
// "secure", "kind", "value", "selected", "options", ...); "" when never written.
std::string control_prop(VuroXamlHandle handle, std::string_view key);

void user_click(VuroXamlHandle handle);
// Types into a field, area, search field or combo box: stores the text and reports it.
void user_text(VuroXamlHandle handle, const char* text);
// Picks an option, flips a toggle (0 or 1).
void user_index(VuroXamlHandle handle, std::int32_t value);
void user_slide(VuroXamlHandle handle, double value, std::int32_t phase);
void user_color(VuroXamlHandle handle, double red, double green, double blue, double alpha);
void user_date(VuroXamlHandle handle, VuroCivilDate date);
void user_time(VuroXamlHandle handle, std::int64_t seconds);
// Clicks the link of the label's run at `index` (counting all runs since the last clear).
void user_link(VuroXamlHandle handle, std::size_t index);
// Every focus registration of the element that is still active.
void raise_focus(VuroXamlHandle handle, std::int32_t state);
// Every gesture registration of the element for that kind.
void raise_gesture(VuroXamlHandle handle, std::int32_t kind, std::int32_t phase, double x, double y, double a,
                   double b);

// The menus opened by vuro_xaml_show_context_menu, oldest first: the
// element's id and the menu text. The attached one is control_prop "context_menu".
const std::vector<std::pair<int, std::string>>& shown_context_menus();

// A key press on a canvas: reported when its key filter answers non-zero;
// answers whether it was.
bool press_canvas(VuroXamlHandle handle, const char* key, const char* text, std::int32_t value);

// The fixed text model of vuro_xaml_measure_text here: every character is
// half the size wide, a line is 1.25 sizes high with its baseline at one size.
inline constexpr double fake_char_width = 0.5;

// Trees: the node ids of the shown rows, in order (empty for an unknown
// tree); the user expands or collapses a node, or selects a set of nodes
// (reported at once, by the same rules as the Qt layer: refused when a
// node is unselectable, unreported when unchanged).
std::vector<std::uint64_t> tree_rows(VuroXamlHandle tree);
void user_expand_tree_node(VuroXamlHandle tree, std::uint64_t id, bool expanded);
void user_select_tree_nodes(VuroXamlHandle tree, std::vector<std::uint64_t> ids);

// Navigation views and nav lists. The menu as shown: "item A", "header
// Tools", ...; the tab strip as (id, title) pairs; a nav list's entries as
// "A", "[Tools]", ... Properties (control_prop): "header", "back_enabled",
// "pane_mode" (0 left, 1 minimal, 2 top, 3 compact), "selected",
// "strip_visible", "attached", "pane_header" and "page" (element ids).
std::vector<std::string> nav_menu(VuroXamlHandle nav);
// Each item's symbols: "image|vector|colour image|vector|colour" for the
// leading and the trailing one, colours in hexadecimal.
std::vector<std::string> nav_menu_symbols(VuroXamlHandle nav);
std::vector<std::pair<std::string, std::string>> nav_tabs(VuroXamlHandle nav);
std::vector<std::string> navlist_entries(VuroXamlHandle list);
// The user selects an item (item index), a tab (position) or a nav list
// entry (position): reported as the control would.
void user_select_nav(VuroXamlHandle nav, std::int32_t index);
void user_nav_back(VuroXamlHandle nav);
// The pane toggle of a pane-form view.
void user_toggle_pane(VuroXamlHandle nav);
// Tab events: the add button, a close request by id, a drag of the tab at
// `from` dropped at `to`.
void user_add_tab(VuroXamlHandle nav);
void user_close_tab(VuroXamlHandle nav, const std::string& id);
void user_drag_tab(VuroXamlHandle nav, std::int32_t from, std::int32_t to);
// The content host got this size.
void raise_nav_content_size(VuroXamlHandle nav, std::int32_t width, std::int32_t height);

}  // namespace vuro::xaml::fake
