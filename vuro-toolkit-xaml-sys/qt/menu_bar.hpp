// Native menus from menu text (see common/menu_text.hpp): the items of one
// menu and the menu bar of a window's root canvas.
#pragma once

#include <cstdint>
#include <string_view>

#include <QChar>
#include <QString>

class QMenu;
class QMenuBar;
class QObject;
class QPoint;
class QWidget;

namespace vuro::xaml::qt {

// Separators, nested submenus, action items that report their id through
// the command callback, role items, checks and disabled items; with
// `register_accelerators` each action's key goes into the accelerator table.
void build_menu_items(QMenu* menu, std::string_view text, bool register_accelerators);

// Shows the menu at the point on the screen, growing from it the way its
// lines read: rightward, or leftward in a right-to-left menu, as from the
// pointer, while it fits on the screen so. Opened by a key, it starts on
// its first line, as a menu opened by a key does on the desktop the layer
// stands for: a reader hears where the arrow keys go on from, where it heard
// nothing until the first arrow key; opened by the pointer, on none.
void popup_menu(QMenu* menu, const QPoint& at, bool by_key);

// Shows the menu under the element, aligned with its leading edge: its
// right one in a right-to-left menu, while the menu fits on the screen so,
// else its left one. It starts as `popup_menu` says.
void popup_menu_under(QMenu* menu, QWidget* element, bool by_key);

// Makes the menu's first usable line the chosen one, as a menu opened by a
// key starts (see popup_menu).
void start_on_first_line(QMenu* menu);

// The first letter of the title, upper-cased, not yet in `used_keys` (which
// it joins); null when there is none.
QChar menu_access_key(const QString& title, QString& used_keys);

// Replaces the root's menu bar ("vuro_menubar"); an empty text leaves none.
// A text of the bar's shape (the same menus and items, in other states)
// describes the bar's items anew instead, so an open menu stays open.
QMenuBar* build_menu_bar(QWidget* root, std::string_view text, bool register_accelerators);

// A menu Qt makes itself (a text field's) writes each shortcut into its
// item's label after a tab, which a reader reads as part of the item's
// name; as it shows, each such label keeps its title and the shortcut
// becomes the item's own, read as its accelerator and drawn as before.
void take_shortcuts_out_of_labels(QMenu* menu);

// Makes the application's style hand out the menu bar's overflow icon
// unloaded: every bar builds an overflow button whose icon images cost far
// more than the rest of the bar, and a bar that fits never shows it. The
// images load when the icon is first measured or drawn, so what a bar shows
// is unchanged. Behind it, text fields keep their panels (see
// controls/field_panel_style.hpp). Run once, before the first widget is made.
void install_menu_bar_style();

// A key pressed in `focused` (platform key code, modifier mask) runs the
// enabled menu item whose shortcut it is exactly, from the context menus of
// the elements around the widget (innermost first), then from the menu bar
// of its window when that is a secondary window; answers whether one ran.
bool dispatch_menu_shortcut(QWidget* focused, std::int32_t key, std::int32_t modifiers);

// Opens the first usable menu of the menu bar of `focused`'s window, as F10
// does on the desktops the layer stands for; answers whether one opened.
// A bar behind a cover that holds the keyboard stays shut.
bool open_menu_bar(QWidget* focused);

// Whether the menu bar of the widget's window lies behind a cover that holds
// the keyboard, where no key may open it.
bool menu_bar_covered(const QWidget* widget);

// Whether one of the bar's titles is marked with this access key (a letter,
// in any case).
bool bar_has_access_key(const QMenuBar* bar, QChar key);

// The menu bar that `object` is or opens a menu of by an access key; null
// when it is none of the windows' bars.
QMenuBar* menu_bar_of(QObject* object);

}  // namespace vuro::xaml::qt
