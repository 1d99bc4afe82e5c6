/* A window's toolbar, kept in step with the toolkit's toolbar description
 * by changes: items are removed by id and inserted from an item text at an
 * index, a batch ends with a finish call, and single properties change by
 * id. Item text: one line of 15 tab-separated fields (kind B button, T
 * toggle, M menu button, F search box, G segmented group, L label, -
 * separator; id; token; enabled; value; glyph; image; title; tooltip;
 * search text; placeholder; suggestions split by U+001F; vector text;
 * placement automatic, content, primary or secondary; display icon, title
 * or empty). An M item is followed by its menu text, a G item by segment
 * lines ("g", glyph, image, title), both closed by a line "X".
 *
 * Clicks of buttons report the token through the command callback; the
 * other events go to the toolbar event callback: 0 toggled (value 1 or 0),
 * 1 search text typed (text), 2 segment selected (index), 3 search
 * submitted (text). Setters never raise events. Unknown windows or ids do
 * nothing. User-interface thread only. */
#ifndef VURO_XAML_TOOLBAR_H
#define VURO_XAML_TOOLBAR_H

#include "vuro/xaml/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Inserts the item at the index (negative counts as 0, beyond the end appends). */
void vuro_xaml_toolbar_insert(VuroXamlWindow* window, int32_t secondary, int32_t index, const char* item);
void vuro_xaml_toolbar_remove(VuroXamlWindow* window, const char* id);
/* Ends a batch: shows the toolbar while an item has a control, else hides
 * it (and forgets it once it has no items); lays the window out again. */
void vuro_xaml_toolbar_finish(VuroXamlWindow* window, int32_t secondary);
void vuro_xaml_toolbar_focus_item(VuroXamlWindow* window, const char* id);
void vuro_xaml_toolbar_set_enabled(VuroXamlWindow* window, const char* id, int32_t enabled);
void vuro_xaml_toolbar_set_checked(VuroXamlWindow* window, const char* id, int32_t checked);
/* A segmented group's selection; an index out of range changes nothing. */
void vuro_xaml_toolbar_set_selected(VuroXamlWindow* window, const char* id, int32_t index);
void vuro_xaml_toolbar_set_text(VuroXamlWindow* window, const char* id, const char* text);
void vuro_xaml_toolbar_set_suggestions(VuroXamlWindow* window, const char* id, const char* suggestions);

#ifdef __cplusplus
}
#endif

#endif
