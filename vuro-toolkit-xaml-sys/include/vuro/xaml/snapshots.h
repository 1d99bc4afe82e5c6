/* Window snapshots for automation: a PNG of a window's content area. With a
 * path the PNG is written there (whole or not at all); with a null or empty
 * path it stays in memory in the window record, where vuro_xaml_bytes_view
 * reads it until the next snapshot of that window. Nothing ever goes
 * through a temporary file. Status codes: 0 done, 1 no window or no
 * content, 2 an empty image, 4 not encoded or not written, 9 a failure
 * inside the layer. User-interface thread only; it waits for fresh frames. */
#ifndef VURO_XAML_SNAPSHOTS_H
#define VURO_XAML_SNAPSHOTS_H

#include "vuro/xaml/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The main window; its capture offset is set to 0. */
int32_t vuro_xaml_snapshot_window(VuroXamlWindow* window, const char* path);
/* A secondary window. */
int32_t vuro_xaml_snapshot_window2(VuroXamlWindow* window, const char* path);

/* Render checkpoints: how many times the window's captured area has been
 * drawn since the first call for it (which starts the count at 0). With
 * `request` non-zero the whole area is drawn again soon, so a caller can
 * wait for a drawing that follows its own changes. -1 without a live
 * window. */
int64_t vuro_xaml_window_drawn_frames(VuroXamlWindow* window, int32_t request);
/* Where the content canvas starts inside the captured area (the menu bar
 * and the toolbar above it), in points. 0 done, 1 no live window. */
int32_t vuro_xaml_window_content_offset(VuroXamlWindow* window, double* x, double* y);

#ifdef __cplusplus
}
#endif

#endif
