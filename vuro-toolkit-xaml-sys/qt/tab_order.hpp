// The window's Tab order follows the element tree. Qt puts a widget that
// joins a window at the end of the window's focus chain, whatever its place
// among its siblings; a child element that joins a panel has its Tab stops
// moved after the last Tab stop before it, depth first along the children.
// A Tab stop keeps what is inside it (a composite control's parts, a card
// button's children) where Qt put them, except a panel made a Tab stop,
// which comes before the Tab stops inside it.
#pragma once

class QWidget;

namespace vuro::xaml::qt {

// Set on a panel made a Tab stop (a card that the keyboard picks).
inline constexpr const char* tab_stop_panel_property = "vuro_tab_stop_panel";

// Chains the Tab stops within the element, in tree order, after the last
// one before it in its window; with none before it, after the window's last
// one, so that Tab wraps into it. An element inside a Tab stop is left alone.
void follow_tree_in_tab_order(QWidget* element);

}  // namespace vuro::xaml::qt
