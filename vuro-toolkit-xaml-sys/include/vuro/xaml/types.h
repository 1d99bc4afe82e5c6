/* The shared types of the native layer's flat C boundary: element handles,
 * the caller's context token, window records, the window-chrome record and
 * the callback shapes. Everything crossing the boundary is a number, a
 * NUL-terminated UTF-8 string, an opaque pointer or a plain function
 * pointer; no exception ever crosses it.
 *
 * Handles: every element-creating entry point returns a new handle record
 * owned by the caller and released only by vuro_xaml_destroy. Several
 * handles may refer to one element (the window entry points hand out a new
 * record per call); an element lives while a handle or a parent panel holds
 * it. */
#ifndef VURO_XAML_TYPES_H
#define VURO_XAML_TYPES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque handle record of one native element. */
typedef struct VuroXamlHandleRecord* VuroXamlHandle;

/* Opaque window record: the main window (vuro_xaml_window_new) or a
 * secondary window; both begin with the native window, so operations that
 * only need the window accept either kind. */
typedef struct VuroXamlWindow VuroXamlWindow;

/* Caller-chosen token handed back unchanged as the first callback argument.
 * The main window uses all bits set in the window role. */
typedef uint64_t VuroCtx;

#define VURO_XAML_MAIN_WINDOW_CTX ((VuroCtx)-1)

/* Window chrome, passed by pointer to the window constructors; null stands
 * for mode 0, no material, keep_frame 1, resizable 1, position 0. */
typedef struct VuroXamlChrome {
    int32_t mode;             /* 0 standard frame, 1 content-drawn title bar, 2 frameless; others count as 0 */
    int32_t backdrop_enabled; /* 2 applies `backdrop`; any other value: no explicit material */
    int32_t backdrop;         /* 1 tabbed, 2 transient, anything else the main-window material */
    int32_t keep_frame;       /* mode 2: non-zero keeps the shadow */
    int32_t resizable;        /* 0: fixed frame */
    int32_t position;         /* 0 system default, 1 centred on a work area, 2 at (x, y) */
    double x;                 /* device-independent pixels, used when position is 2 */
    double y;
} VuroXamlChrome;

/* A data pointer and its length, written by vuro_xaml_bytes_view. */
typedef struct VuroXamlBytes {
    const void* data;
    size_t length;
} VuroXamlBytes;

/* Callback shapes. */
typedef void (*VuroXamlPostedFn)(void* data);
typedef void (*VuroXamlCtxCallback)(VuroCtx ctx);
typedef void (*VuroXamlFrameCallback)(VuroCtx ctx, double seconds);
typedef void (*VuroXamlVoidCallback)(void);
typedef void (*VuroXamlStateCallback)(int32_t state);
typedef void (*VuroXamlInsetCallback)(VuroCtx window, double inset);
typedef void (*VuroXamlWindowStateCallback)(VuroCtx window, int32_t state);
typedef void (*VuroXamlMainSizeCallback)(int32_t width, int32_t height);
typedef void (*VuroXamlWindowSizeCallback)(VuroCtx window, int32_t width, int32_t height);
typedef void (*VuroXamlWindowCloseCallback)(VuroCtx window);
typedef void (*VuroXamlWindowActivateCallback)(VuroCtx window, int32_t active);
typedef void (*VuroXamlInstanceCallback)(const uint8_t* text, uint32_t length);
typedef void (*VuroXamlTrayCallback)(int32_t kind, uint64_t action);
typedef void (*VuroXamlPresentCallback)(uint64_t request, int32_t kind, int32_t index, const char* text);
typedef void (*VuroXamlCommandCallback)(uint64_t command);
typedef void (*VuroXamlToolbarSearchCallback)(VuroCtx ctx, int32_t kind, int32_t value, const char* text);
/* Answers non-zero when the key was handled; the raiser then stops it. */
typedef int32_t (*VuroXamlKeyCallback)(VuroCtx ctx, const char* key, int32_t modifiers);

#ifdef __cplusplus
}
#endif

#endif
