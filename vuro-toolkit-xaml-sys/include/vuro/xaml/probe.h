/* The element state probe: what a native element really shows (accessible
 * name and role, text, value, toggled, enabled, visible, its frame in its
 * window and where that frame lies on the screen, a field's selection),
 * read in one call into a record the caller owns. The probe never changes
 * the element. Every non-null text is a copy made with malloc that the
 * caller releases with free. The text of a secure field is never read.
 * User-interface thread only. */
#ifndef VURO_XAML_PROBE_H
#define VURO_XAML_PROBE_H

#include "vuro/xaml/types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VuroXamlProbe {
    int32_t has_accessibility; /* 1 once the accessibility step ran */
    int32_t role;              /* role code of the accessibility entry points */
    int32_t heading_level;     /* 0 none, 1 to 9 */
    char* name;
    char* item_status;
    char* automation_id;
    char* text;
    int32_t has_value;
    double value;
    int32_t toggled; /* 1 on, 0 off, -1 unknown */
    int32_t enabled; /* likewise */
    int32_t visible; /* 1 shown in a window, 0 hidden, -1 in no window */
    int32_t has_frame;
    double frame_x; /* in the window's content coordinates */
    double frame_y;
    double frame_width;
    double frame_height;
    int32_t has_screen; /* shown in a window, also outside the content (an overlay) */
    double screen_x;    /* the element's rectangle in the screen's pixels */
    double screen_y;
    double screen_width;
    double screen_height;
    int32_t has_selection;   /* a text field whose text may be read */
    int32_t selection_start; /* in characters, start <= end; equal for a caret */
    int32_t selection_end;
} VuroXamlProbe;

/* Resets the record to the unknown values, then fills what the element tells. A null record: nothing. */
void vuro_xaml_read_props(VuroXamlHandle handle, VuroXamlProbe* probe);

/* A mark behind all input the window system has sent the program so far:
 * its number, which `vuro_xaml_input_mark_passed` answers 1 for once that
 * input has been handled. 0 when the program has no window system to ask
 * (offscreen), where no input can be on its way. */
uint64_t vuro_xaml_input_mark(void);
int32_t vuro_xaml_input_mark_passed(uint64_t mark);

#ifdef __cplusplus
}
#endif

#endif
