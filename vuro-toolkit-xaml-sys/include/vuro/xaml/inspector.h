/* The inspector: a main area with a side pane of a fixed width beside it
 * (not over it), open or closed, on the leading or trailing side. Both
 * areas are free-layout canvases; every size change of either is reported
 * with the caller's context and the area (0 main, 1 pane), in whole
 * device-independent pixels truncated toward zero. */
#ifndef VURO_XAML_INSPECTOR_H
#define VURO_XAML_INSPECTOR_H

#include "vuro/xaml/types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*VuroXamlInspectorSizeCallback)(VuroCtx ctx, int32_t area, int32_t width, int32_t height);

/* The split view's handle; the two area handles go to `content` and `pane` when not null. */
VuroXamlHandle vuro_xaml_inspector_new(VuroCtx ctx, double width, int32_t open, int32_t leading,
                                       VuroXamlInspectorSizeCallback size, VuroXamlHandle* content,
                                       VuroXamlHandle* pane);
/* Opens (non-zero) or closes the pane. */
void vuro_xaml_inspector_set_visible(VuroXamlHandle inspector, int32_t visible);

#ifdef __cplusplus
}
#endif

#endif
