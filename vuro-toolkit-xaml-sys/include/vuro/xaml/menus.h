/* Context menus of elements, built from a menu text (lines of tab-separated
 * fields: kind, action id, role, key, modifiers, enabled, label, glyph,
 * check state). A chosen action item reports its id through the command
 * callback. Shortcuts of context menus are only shown, never registered.
 * User-interface thread only. */
#ifndef VURO_XAML_MENUS_H
#define VURO_XAML_MENUS_H

#include "vuro/xaml/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Attaches a menu that opens on a right-click or the menu key, replacing any
 * earlier one; a null or empty text removes it. */
void vuro_xaml_set_context_menu(VuroXamlHandle handle, const char* menu);
/* Opens a menu at once below the element; an empty text opens nothing. */
void vuro_xaml_show_context_menu(VuroXamlHandle handle, const char* menu);
/* On a right-click or the menu key over the element, asks the callback for
 * the menu text at that moment and opens it at the pointer; a null or empty
 * text opens nothing and leaves the request to the element's ancestors.
 * Enabling again replaces the callback. */
typedef const char* (*VuroXamlMenuTextCallback)(VuroCtx ctx);
void vuro_xaml_enable_context_request(VuroXamlHandle handle, VuroCtx ctx, VuroXamlMenuTextCallback callback);

/* The standard edit commands, numbered as their menu roles (0 cut, 1 copy,
 * 2 paste, 3 select all, 4 undo, 5 redo), on what has the keyboard focus (a
 * text field, the page), or had it before a menu took it; nothing happens
 * where the command cannot act now. Menu items of these roles are enabled
 * only while their command can act, checked each time their menu opens. */
void vuro_xaml_edit_command(int32_t command);

#ifdef __cplusplus
}
#endif

#endif
