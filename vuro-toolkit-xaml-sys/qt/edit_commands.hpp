// The standard edit commands (cut, copy, paste, select all, undo, redo) on
// what has the keyboard focus: a text field of the layer's (line, text and
// plain-text edits, the editor of a combo box or spin box), or a widget
// whose host answers the commands for it or an ancestor (the web page).
// A menu or the menu bar holding the focus for a moment is never the
// target: the commands act on the widget that had it before.
#pragma once

#include <cstdint>

class QAction;
class QMenu;
class QWidget;

namespace vuro::xaml::qt {

// Numbered as the menu roles that stand for them: 0 cut to 5 redo.
inline constexpr std::int32_t edit_command_count = 6;

// Follows the focus from now on; once, at bootstrap.
void install_edit_focus_tracking();

// Whether the command can act on the focused target now; false for a
// number outside 0 to 5 and when nothing focused takes edit commands.
bool edit_command_allowed(std::int32_t command);
// Nothing happens where the target cannot do it.
void run_edit_command(std::int32_t command);

// Marks a menu item as the edit command; each time its menu opens the item
// is enabled exactly while its description enables it and the command can act.
void bind_edit_item(QMenu* menu, QAction* item, std::int32_t command, bool described_enabled);
// Asks the focused target for the menu's edit items, as its opening does.
void refresh_edit_items(QMenu* menu);

}  // namespace vuro::xaml::qt
