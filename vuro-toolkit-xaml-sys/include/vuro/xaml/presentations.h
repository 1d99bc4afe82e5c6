/* Modal questions shown without blocking: alerts and confirmations with up
 * to three buttons, a one-line prompt, and the file and folder pickers.
 * Each answers once per request id through the present callback with
 * (request, kind, index, text):
 *   0 no answer (dismissed, cancelled, not shown, or it could not be built)
 *   1 a button: index 0, 1 or 2 in the button list
 *   2 the prompt was accepted: text is what was entered (may be empty)
 *   3 paths were picked: text holds them separated by U+001F
 * Button and filter lists are texts separated by U+001F whose empty pieces
 * are dropped. A filter is "Name|ext,ext" (extensions without the dot).
 * `window` is the main window; a dialog opens over the secondary window in
 * use when there is one. User-interface thread only. */
#ifndef VURO_XAML_PRESENTATIONS_H
#define VURO_XAML_PRESENTATIONS_H

#include "vuro/xaml/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Buttons: the first is primary, the second secondary, the third closes
 * (Escape chooses it when there are three); further ones are left out. When
 * the button whose role in the comma-separated `roles` is 1 (cancelling)
 * comes after the third, all are shown, each answering its index, and
 * Escape answers the cancelling one. */
void vuro_xaml_present_dialog(uint64_t request, const char* title, const char* message, const char* buttons,
                              const char* roles, VuroXamlWindow* window);
/* The accept label defaults to "OK", the cancel label to "Cancel". */
void vuro_xaml_present_prompt(uint64_t request, const char* title, const char* message, const char* placeholder,
                              const char* initial, const char* accept, const char* cancel, VuroXamlWindow* window);
void vuro_xaml_present_file_open(uint64_t request, const char* title, const char* filters, int32_t multiple,
                                 VuroXamlWindow* window);
void vuro_xaml_present_file_save(uint64_t request, const char* title, const char* suggested_name, const char* filters,
                                 VuroXamlWindow* window);
void vuro_xaml_present_folder_open(uint64_t request, const char* title, VuroXamlWindow* window);

#ifdef __cplusplus
}
#endif

#endif
