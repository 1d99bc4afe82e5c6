// Keyboard handling that the platform's message loop did before dispatch:
// the shortcuts of closed context menus and secondary menu bars around the
// focus, the accelerator table (exact key and modifier match, then the press
// is consumed) and, inside the element tree, the Escape key of covers (the
// closest cover around the focused element takes it). A focused widget that
// claims the key (a text field its editing keys, the page its edit keys) gets
// it before all of these, except Tab while a cover holds the keyboard and the
// focus was put behind it: Tab goes back into the cover. One
// application-wide event filter, installed once at bootstrap.
#pragma once

#include <cstdint>

#include "vuro/xaml/types.h"

class QKeyEvent;
class QWidget;

namespace vuro::xaml::qt {

void install_key_filter();

// Asked before the accelerator table: a focused widget for which it answers
// true takes its keys first (a canvas taking typed text).
void set_accelerator_hold(bool (*holds)(QWidget* focused));

// The platform virtual-key code of a key press (0 when it has none).
std::int32_t virtual_key_of(const QKeyEvent& event);

// The Qt key of a platform virtual-key code (0 when it has none).
int qt_key_of(std::int32_t virtual_key);

// Ctrl 1, Shift 2, Alt 4.
std::int32_t modifier_mask_of(const QKeyEvent& event);

// Escape with no modifiers within `element` calls callback(ctx); every call
// adds one more.
void add_cover_escape(QWidget* element, VuroCtx ctx, VuroXamlCtxCallback callback);

// The element holds the keyboard while it is shown: it takes the focus (its
// first text input, else its first control, else itself), Tab and Shift+Tab
// move only among the controls inside it, wrapping (covers are canvases,
// whose Tab step asks focus_next_within), and the focus goes back when it
// hides. A second call changes nothing.
void hold_cover_keyboard(QWidget* element);

// Marks a widget that takes the keyboard back as a cover hides when what
// had it before the cover is gone, if it is the one such widget shown in
// its window.
void take_keyboard_back_from_covers(QWidget* widget);

// The shown cover holding the keyboard in the widget's window when the
// widget lies behind it (neither in it nor around it); else null.
QWidget* cover_in_front_of(const QWidget* widget);

// A widget behind a cover holding the keyboard that is asked to take it
// takes it once the covers over it close, and not now; answers whether it
// lay behind one. The withdrawal of such a request cancels it.
bool focus_after_covers(QWidget* widget);
void withdraw_focus_after_covers(const QWidget* widget);

// Moves the focus to the next (or previous) control inside `scope` in the
// window's Tab order, wrapping; from outside it, to the first (or last).
// Answers whether a control took it.
bool focus_next_within(QWidget* scope, bool next);

// Tab's step in a whole window: Qt's, from the control the window gave the
// keyboard to last, over what is placed out of sight. Answers whether a
// control took the keyboard.
bool focus_next_in_window(QWidget* window, bool next);

// The control Tab reaches first in the window, or null.
QWidget* first_tab_stop(QWidget* window);

// Whether the user's last press was a key's rather than the pointer's (a
// click, a touch): what the press opened, as a button's menu, then starts
// where the keys go on from.
bool last_press_was_a_key();

// Moves the focus from the focused widget to the control before it, within
// the cover holding the keyboard when it lies in one, else its window.
bool focus_previous_control(QWidget* widget);

}  // namespace vuro::xaml::qt
