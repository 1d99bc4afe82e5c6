// For native hosts that live beside the Qt layer (the web view host): wrap a
// widget they built as an element handle, and find the widget behind one.
// Handles made here follow the layer's usual rules: owned by the caller,
// released with vuro_xaml_destroy, and the widget lives while any handle or
// parent panel holds it.
#pragma once

#include "vuro/xaml/types.h"

class QWidget;

// A new handle for the widget, never null.
VuroXamlHandle vuro_xaml_wrap_widget(QWidget* widget);
// The widget behind a handle; null for a null handle or a widget that is gone.
QWidget* vuro_xaml_handle_widget(VuroXamlHandle handle);
// Lets a wrapped widget hold child elements, which the framework places in
// it as in any panel (a settings card holds its row's control).
void vuro_xaml_host_children(QWidget* widget);

// Marks a widget whose accessible content has the keyboard while the widget,
// or the one it hands the keyboard on to, has it (a web view and its page):
// a screen reader is told that the content's focused node took the keyboard,
// not the nameless widget that holds it.
void vuro_xaml_focus_in_accessible_content(QWidget* widget);

// The accessible content of a widget so marked is to be replaced, or is no
// longer (a page whose site asked to sign in, until its load ends): a
// screen reader is told of the new content taking the keyboard, not of
// the content that goes, when the keyboard comes back to the widget meanwhile.
void vuro_xaml_await_content_replacement(QWidget* widget, bool awaiting);

// Marks a widget that takes the keyboard back as a cover over its window
// closes, when what had it before the cover went meanwhile, if it is the one
// such widget shown (a web view: the page shown after the tab that had the
// keyboard was closed under the cover).
void vuro_xaml_take_keyboard_back_from_covers(QWidget* widget);

// Lets a host answer the edit commands (vuro_xaml_edit_command's numbers)
// while the keyboard focus is in the widget or under it: `allowed` says
// whether a command can act now, `run` performs it. A later call replaces
// the pair; the widget keeps it until it is destroyed.
using VuroXamlEditAllowed = bool (*)(QWidget* widget, int command);
using VuroXamlEditRun = void (*)(QWidget* widget, int command);
void vuro_xaml_set_edit_handler(QWidget* widget, VuroXamlEditAllowed allowed, VuroXamlEditRun run);

// The language of the platform's own texts, as last set with
// vuro_xaml_set_language ("" for English).
const char* vuro_xaml_language();

class QColor;
class QMenu;
class QPoint;
class QString;

// Shows a menu the host built at the point on the screen as the layer shows
// its own: opened by a key, it starts on its first line.
void vuro_xaml_popup_menu(QMenu* menu, const QPoint& at);

// The layer's theme resource, light or dark; false for a name it lacks.
bool vuro_xaml_theme_resource(const char* name, bool dark, QColor* color);
// The icon font's family and the text of the glyph a platform code point
// maps to; false when the code point is unmapped.
bool vuro_xaml_icon_glyph(unsigned code_point, QString* family, QString* text);
