/* The navigation view in two forms, and the nav list.
 *
 * Pane form: a pane of menu items (with section headers) beside or above a
 * content host, an optional header and back button. Tabs form: a tab strip
 * above the content host. In both the content host is a free-layout canvas
 * whose every size change is reported. The host's handle tells the form:
 * a setter of the other form does nothing.
 *
 * Menu item columns: eight texts of values cut at every line feed, one
 * value per item: titles (their count is the item count), leading image
 * names, leading vector texts (line feeds written as U+001F), leading
 * colours (decimal packed ARGB; used only with a non-zero alpha), trailing
 * image names, trailing vector texts, trailing colours, section headers
 * (shown before the item when not empty). A missing value is empty.
 *
 * Tabs: titles and ids, each cut at U+001F; tab k is (titles[k], ids[k])
 * below the smaller count. Tab events: 0 add button (index 0, id ""),
 * 1 close requested (index 0, the tab's id; the tab stays until the next
 * vuro_xaml_nav_set_tabs), 2 dropped after a drag (new position, id).
 * In the pane form the same callback reports 3 when the user pressed the
 * pane toggle (index 0, id ""), after the view opened or closed its pane.
 *
 * Selection made by the program (items, selection and tabs setters) is
 * never reported, nor a tab strip's own selection changes during a drag.
 * The nav list reports every selection, the program's included. Texts
 * given to callbacks are valid during the call only. User-interface thread
 * only. */
#ifndef VURO_XAML_NAVIGATION_H
#define VURO_XAML_NAVIGATION_H

#include "vuro/xaml/types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*VuroNavSelectCallback)(VuroCtx ctx, int32_t index);
/* part is always 0. */
typedef void (*VuroNavSizeCallback)(VuroCtx ctx, int32_t part, int32_t width, int32_t height);
typedef void (*VuroNavTabCallback)(VuroCtx ctx, int32_t kind, int32_t index, const char* id);

/* The host's handle; a new handle of the content host goes to out_content when not null. */
VuroXamlHandle vuro_xaml_nav_new(VuroCtx ctx, VuroNavSelectCallback on_select, VuroNavSizeCallback on_size,
                                 VuroXamlCtxCallback on_back, VuroXamlHandle* out_content, int32_t minimal_pane,
                                 int32_t right_to_left, int32_t tabs, int32_t add_button, const char* add_label,
                                 VuroNavTabCallback on_tab);
void vuro_xaml_nav_set_items(VuroXamlHandle nav, const char* titles, const char* leading_images,
                             const char* leading_vectors, const char* leading_colors, const char* trailing_images,
                             const char* trailing_vectors, const char* trailing_colors, const char* headers);
/* Item index in the pane form (headers not counted), tab position in the tabs form; -1 for none. */
void vuro_xaml_nav_set_selected(VuroXamlHandle nav, int32_t index);
void vuro_xaml_nav_set_tabs(VuroXamlHandle nav, const char* titles, const char* ids);
void vuro_xaml_nav_set_header(VuroXamlHandle nav, const char* text);
void vuro_xaml_nav_set_back_enabled(VuroXamlHandle nav, int32_t enabled);
/* 1 minimal, 2 top, 3 compact, anything else left (240 wide). */
void vuro_xaml_nav_set_pane_mode(VuroXamlHandle nav, int32_t mode);
/* The element fills the pane below the menu items; the pane header goes. */
void vuro_xaml_nav_attach(VuroXamlHandle nav, VuroXamlHandle element);
/* Null removes the pane header. */
void vuro_xaml_nav_set_pane_header(VuroXamlHandle nav, VuroXamlHandle element);
/* Either form: the page becomes the one page filling the content host (null: none). */
void vuro_xaml_nav_set_page(VuroXamlHandle nav, VuroXamlHandle page);
void vuro_xaml_nav_set_tab_strip_visible(VuroXamlHandle nav, int32_t visible);

/* Switches the first live pane-form view made without a minimal pane
 * between the left and the minimal pane; 0 when there is none. */
int32_t vuro_xaml_toggle_sidebar(void);

/* A section list; right to left, its rows read from the right. */
VuroXamlHandle vuro_xaml_navlist_new(VuroCtx ctx, VuroNavSelectCallback on_select, int32_t right_to_left);
void vuro_xaml_navlist_set_items(VuroXamlHandle list, const char* titles, const char* headers);
/* Row index, headers not counted; -1 (or a row beyond the last) clears. */
void vuro_xaml_navlist_set_selected(VuroXamlHandle list, int32_t row);

#ifdef __cplusplus
}
#endif

#endif
