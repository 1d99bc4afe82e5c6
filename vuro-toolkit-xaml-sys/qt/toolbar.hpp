// A window's toolbar on Qt: a QToolBar on the window's root canvas with the
// content items first, the primary items at the end and an overflow button
// whose menu holds the primary items that do not fit and the secondary
// items. The toolbar and its state are children of the root, so they go
// with the window.
#pragma once

class QMenu;
class QToolBar;
struct VuroXamlWindow;

namespace vuro::xaml::qt {

// The window's toolbar (shown or not), or null.
QToolBar* toolbar_of(VuroXamlWindow* window);
// The toolbar's overflow menu.
QMenu* toolbar_overflow_menu(QToolBar* toolbar);

}  // namespace vuro::xaml::qt
