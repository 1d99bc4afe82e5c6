/* The native virtualised list: only the rows in view (and about one
 * viewport around them) exist as cells; a cell that leaves the view is
 * recycled for another row. The list owns no row content: each realised
 * cell has an empty host panel into which the binding mounts the row, and
 * the binding tells the list the size to give it. A cell's token changes on
 * every bind and recycle, so a stale cell is told apart from a reused one.
 * The list's own handle is the first argument of every callback. User-
 * interface thread only. */
#ifndef VURO_XAML_LIST_H
#define VURO_XAML_LIST_H

#include "vuro/xaml/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Row event flags: 0-3 select (bit 0 Ctrl, bit 1 Shift), 4 activate,
 * 16 select all, 32 / 64 the row's mark became selected / unselected. */
typedef void (*VuroListSyncCallback)(VuroXamlHandle list);
typedef void (*VuroListRowEventCallback)(VuroXamlHandle list, int32_t row, int32_t flags);
typedef void (*VuroListRowActionsCallback)(VuroXamlHandle list, VuroXamlHandle cell, int32_t row);
typedef void (*VuroListRowActionCallback)(VuroXamlHandle list, int32_t row, uint64_t key, int32_t side, int32_t index);
/* Negative refuses the drop. */
typedef int32_t (*VuroListDropIndexCallback)(VuroXamlHandle list, int32_t from_row, int32_t to_row);
typedef void (*VuroListMoveRowCallback)(VuroXamlHandle list, int32_t from_row, int32_t to_row);

typedef struct VuroListCellInfo {
    VuroXamlHandle cell; /* the cell's host panel */
    int32_t row;
    uint64_t token;
    double width;
    uint8_t visible; /* 1 when the cell overlaps the viewport */
} VuroListCellInfo;

VuroXamlHandle vuro_winui_list_new(double row_height, int32_t selectable, int32_t activatable, int32_t reorderable,
                                   VuroListSyncCallback on_sync_needed, VuroListRowEventCallback on_row_event,
                                   VuroListRowActionsCallback on_row_actions_needed,
                                   VuroListRowActionCallback on_row_action, VuroListDropIndexCallback on_drop_index,
                                   VuroListMoveRowCallback on_move_row);
void vuro_winui_list_reload(VuroXamlHandle list, int32_t row_count);
void vuro_winui_list_frame(VuroXamlHandle list, double width, double height);
/* Lays the cells out again, then retries a pending reveal. */
void vuro_winui_list_layout(VuroXamlHandle list);
/* -1 reveals the last row at the bottom; a row beyond the end reveals the last row at the top. */
void vuro_winui_list_reveal(VuroXamlHandle list, int32_t row);
/* The number of realised cells; fills at most `capacity` records (null and 0 to count). */
int32_t vuro_winui_list_cells(VuroXamlHandle list, VuroListCellInfo* out, int32_t capacity);
/* Ignored unless the cell still has the token. */
void vuro_winui_list_bind_cell(VuroXamlHandle list, VuroXamlHandle cell, uint64_t token, double width, double height);
/* The height of all rows, section headers included: each row at the height
 * it was last bound at, rows never bound at the estimate (0 for an unknown
 * list). */
double vuro_winui_list_content_height(VuroXamlHandle list);
/* Marks the rows as selected without reporting them. */
void vuro_winui_list_select(VuroXamlHandle list, const int32_t* rows, int32_t count);
/* Section headers: the rows given are headers. While a header has scrolled
 * above the top, an overlay pinned to the top shows a copy of it (the
 * binding mounts that copy into the overlay's host), pushed up by the next
 * header as it arrives. */
void vuro_winui_list_headers(VuroXamlHandle list, const int32_t* rows, int32_t count);
/* The header row the overlay should show (-1 for none, or without headers),
 * with the overlay's host and the width available to it. */
int32_t vuro_winui_list_pinned_header(VuroXamlHandle list, VuroXamlHandle* host, double* width);
/* The binding placed the content of `row` into the overlay's host at this size. */
void vuro_winui_list_place_pinned_header(VuroXamlHandle list, int32_t row, double width, double height);
/* Row actions of one realised row cell, described whole: begin clears
 * them, each add puts one action on a swipe side (0, or 1 for any other
 * value; the sides swap in a right-to-left list) and in the row's context
 * menu, end installs them. `glyph` is a hexadecimal icon code point, `color`
 * four fractions (red, green, blue, alpha) or null; a non-zero style
 * without a colour is the destructive red. An invocation reports (row,
 * key, side, index) unless the cell has moved on since. Unknown lists and
 * cells, and header cells, are ignored. */
void vuro_winui_list_actions_begin(VuroXamlHandle list, VuroXamlHandle cell);
void vuro_winui_list_action_add(VuroXamlHandle list, VuroXamlHandle cell, uint64_t key, int32_t side, int32_t index,
                                const char* title, const char* glyph, int32_t style, const double* color);
void vuro_winui_list_actions_end(VuroXamlHandle list, VuroXamlHandle cell);
/* No callback after this; the handle itself is released with vuro_xaml_destroy. */
void vuro_winui_list_destroy(VuroXamlHandle list);

#ifdef __cplusplus
}
#endif

#endif
