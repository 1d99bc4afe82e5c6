/* The desktop services of the shell: one running instance per application
 * id with the hand-off of a later start's arguments, the launcher's task
 * list, the taskbar badge and progress, notification-area icons with
 * their menus, and the clipboard's text. What the desktop lacks is kept
 * and answered to queries; the values are stored before they are applied,
 * so nothing here fails visibly. User-interface thread only. */
#ifndef VURO_XAML_SHELL_SERVICES_H
#define VURO_XAML_SHELL_SERVICES_H

#include "vuro/xaml/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 1: run (this is the first instance, the id is empty, or the hand-off
 * failed); 0: the running instance took this start's arguments and the
 * caller ends the process. The running instance hands them to the instance
 * callback as NUL-separated UTF-8 arguments. */
int32_t vuro_xaml_claim_instance(const char* app_id);
/* Task lines "title\turl"; an empty text removes the tasks. */
void vuro_xaml_set_jump_list(const char* app_id, const char* tasks);

/* Badge kinds: 0 none, 1 a count (0 counts as none), anything else a dot. */
void vuro_xaml_set_badge(int32_t kind, int32_t count);
/* States: 0 none, 1 indeterminate, 2 normal, 3 paused, 4 error; the value is a fraction. */
void vuro_xaml_set_taskbar_progress(int32_t state, double value);

/* Creates or updates the icon `id`. A glyph is a hexadecimal code point;
 * without one the image file is used, tinted when `template_image` is set;
 * without either, the window icon. A left click reports `activation` when
 * it is not 0, else opens the menu (menu text); the tray callback gets
 * (1, 0) for the Quit item and (0, action) for the others. */
void vuro_xaml_status_icon_set(const char* id, const char* tooltip, const char* glyph, const char* image_path,
                               int32_t template_image, uint64_t activation, const char* menu);
/* Keeps the icons whose ids are lines of the text; removes the others. */
void vuro_xaml_status_icons_retain(const char* ids);

/* Replaces the clipboard's content with the text (null is empty); 1 on success. */
int32_t vuro_xaml_clipboard_set_text(const char* text);

#ifdef __cplusplus
}
#endif

#endif
