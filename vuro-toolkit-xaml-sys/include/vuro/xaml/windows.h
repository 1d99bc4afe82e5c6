/* Top-level windows beyond the main one, and what the framework changes on
 * any top-level window after creation: state, style flags, size and size
 * limits, title, icon, theme, menu bar, drag regions; plus the monitor list.
 *
 * A window pointer is the main window's record or a secondary window's;
 * both are accepted wherever an operation only needs the window. A null
 * pointer, or a window already destroyed, makes the operations do nothing
 * (vuro_xaml_window_set_title and vuro_xaml_window_show need a live one).
 * Window states: 0 normal, 1 minimised, 2 maximised, 3 full screen. Sizes
 * given to constructors are physical pixels; everything else is in
 * device-independent pixels. User-interface thread only. */
#ifndef VURO_XAML_WINDOWS_H
#define VURO_XAML_WINDOWS_H

#include "vuro/xaml/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A window's outer rectangle. */
typedef struct VuroXamlWindowRect {
    double x;
    double y;
    double width;
    double height;
} VuroXamlWindowRect;

/* One monitor: its rectangle and work area in device-independent pixels,
 * its scale, whether it is the primary one, and two NUL-terminated UTF-8
 * texts cut at a character boundary. */
typedef struct VuroXamlMonitor {
    double left;
    double top;
    double width;
    double height;
    double work_left;
    double work_top;
    double work_width;
    double work_height;
    double scale;
    int32_t primary;
    char device_id[160];
    char device_name[128];
} VuroXamlMonitor;

/* A secondary window identified by `ctx` in the window callbacks; `owned`
 * makes the main window its owner (an owned window is neither resizable
 * nor minimisable nor maximisable). Null when the window cannot be made. */
VuroXamlWindow* vuro_xaml_window_new2(const char* title, int32_t width, int32_t height, VuroCtx ctx, int32_t owned,
                                      const VuroXamlChrome* chrome);
/* A new handle of a secondary window's content canvas. */
VuroXamlHandle vuro_xaml_window_lookup(VuroXamlWindow* window);
/* Destroys a secondary window and frees its record. */
void vuro_xaml_window_destroy(VuroXamlWindow* window);

/* Menu bars from menu text; an empty text removes the bar. The main
 * window's bar also registers its items' keyboard accelerators. */
void vuro_xaml_set_menu_bar(VuroXamlWindow* window, const char* menu);
void vuro_xaml_window_set_menu(VuroXamlWindow* window, const char* menu);

void vuro_xaml_window_set_state(VuroXamlWindow* window, int32_t state);
/* Kinds: 0 always on top, 1 off the taskbar, 2 resizable, 3 minimise box,
 * 4 maximise box, 5 closable, 6 visible; others do nothing. */
void vuro_xaml_window_set_style(VuroXamlWindow* window, int32_t kind, int32_t flag);
/* Moves to (x, y) when `move` is set; sizes the content below the bars to
 * width by height when `size` is set. */
void vuro_xaml_window_resize(VuroXamlWindow* window, int32_t move, double x, double y, int32_t size, double width,
                             double height);
/* Content size limits; 0 or less is none. A minimum above the current size grows the window at once. */
void vuro_xaml_window_set_frame(VuroXamlWindow* window, double min_width, double min_height, double max_width,
                                double max_height);
void vuro_xaml_window_set_capture_excluded(VuroXamlWindow* window, int32_t flag);
/* Asks for the user's attention; `critical` keeps asking until the window is activated. */
void vuro_xaml_window_flash(VuroXamlWindow* window, int32_t critical);
/* Restores a minimised window and brings it to the front. */
void vuro_xaml_window_activate(VuroXamlWindow* window);
/* Posts a close request, as the title bar's close button does: later, the
 * window reports it through the close callback and hides. Only
 * vuro_xaml_window_destroy destroys it. */
void vuro_xaml_window_post_close(VuroXamlWindow* window);
/* 1 and the outer rectangle written when it can be read, else 0. */
int32_t vuro_xaml_window_frame(VuroXamlWindow* window, VuroXamlWindowRect* out);
/* 0 light, 1 dark, anything else follows the application theme. */
void vuro_xaml_window_set_theme(VuroXamlWindow* window, int32_t theme);
void vuro_xaml_window_set_title(VuroXamlWindow* window, const char* title);
void vuro_xaml_window_show(VuroXamlWindow* window);
/* The window's icon from an image file; a null or empty path does nothing. */
void vuro_xaml_set_icon(VuroXamlWindow* window, const char* path);

/* The caption buttons of every window whose content draws its title bar
 * (chrome mode 1), open or made later: a non-zero `right_to_left` puts them
 * at the left end, close first, as a right-to-left window mirrors them; the
 * texts name minimise, maximise and close for screen readers and as their
 * tooltips (null or empty: no name). */
void vuro_xaml_set_caption_buttons(int32_t right_to_left, const char* minimize, const char* maximize,
                                   const char* close);

/* Marks the element as a drag region that moves its window (flag non-zero) or unmarks it. */
void vuro_xaml_track_element(VuroXamlHandle handle, int32_t flag);

/* Fills up to `capacity` records (none for a null array) and answers the number of monitors. */
int32_t vuro_xaml_monitors(VuroXamlMonitor* monitors, int32_t capacity);
/* Whether the desktop is recent enough for window materials: never on Linux. */
int32_t vuro_xaml_os_build_is_recent(void);

#ifdef __cplusplus
}
#endif

#endif
