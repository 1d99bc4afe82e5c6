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

#ifdef __cplusplus
}
#endif

#endif
