/* The native shell's flat entry points: the process-wide registry of
 * window-level callbacks, the main window, the message loop, posting work to
 * the user-interface thread, delayed posts and frame callbacks.
 *
 * Threading: every entry point runs on the user-interface thread (the one
 * that created the main window), except vuro_xaml_post and
 * vuro_xaml_post_delayed, which any thread may call at any time. Callbacks
 * run on the user-interface thread, never under a lock; their results are
 * ignored unless a shape says otherwise. A failure inside an entry point is
 * contained there and answers the zero value. */
#ifndef VURO_XAML_SHELL_H
#define VURO_XAML_SHELL_H

#include "vuro/xaml/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Sets what the platform layer reads from the environment as it starts. A
 * process calls it before it starts its first thread: adding to the
 * environment while another thread reads it lets that thread read freed
 * memory. The layer's start calls it too, for a process that did not. Any
 * thread; safe to call twice. */
void vuro_xaml_prepare_environment(void);

/* Window-level callback registry: each setter stores one process-wide
 * pointer, a later call replaces it, null switches the event off. Events
 * raised while no callback is set are dropped. */
void vuro_xaml_set_close_callback(VuroXamlVoidCallback callback);
void vuro_xaml_set_activate_callback(VuroXamlStateCallback callback);
void vuro_xaml_set_theme_changed_callback(VuroXamlVoidCallback callback);
void vuro_xaml_set_inset_callback(VuroXamlInsetCallback callback);
void vuro_xaml_set_window_state_callback(VuroXamlWindowStateCallback callback);
void vuro_xaml_set_window_callbacks(VuroXamlWindowSizeCallback size, VuroXamlWindowCloseCallback close,
                                    VuroXamlWindowActivateCallback activate);
void vuro_xaml_watch_reduce_motion(VuroXamlVoidCallback callback);
void vuro_xaml_set_instance_callback(VuroXamlInstanceCallback callback);
void vuro_xaml_set_tray_callback(VuroXamlTrayCallback callback);
void vuro_xaml_set_present_callback(VuroXamlPresentCallback callback);
void vuro_xaml_set_command_callback(VuroXamlCommandCallback callback);
void vuro_xaml_set_toolbar_search_callback(VuroXamlToolbarSearchCallback callback);
void vuro_xaml_set_key_callback(VuroXamlKeyCallback callback);

/* Main window. Sizes are physical pixels; a minimum of 0 or less is none.
 * Null when the window cannot be made. Creating it publishes it: calls
 * posted before run now, in posting order, ahead of later posts. */
VuroXamlWindow* vuro_xaml_window_new(const char* title, int32_t width, int32_t height, int32_t min_width,
                                     int32_t min_height, const VuroXamlChrome* chrome);
/* A new handle of the content canvas, where the framework mounts its tree. */
VuroXamlHandle vuro_xaml_window_root(VuroXamlWindow* window);
/* A new handle of the root canvas, the overlay layer that hosts covers; null for a null window. */
VuroXamlHandle vuro_xaml_window_layer(VuroXamlWindow* window);
/* The root canvas's size in DIPs; null means the main window; 0 without one. */
void vuro_xaml_window_metrics(VuroXamlWindow* window, double* width, double* height);
/* Stores the main-size callback and reports the size at once when the main window exists. */
void vuro_xaml_window_set_main(VuroXamlWindow* window, VuroXamlMainSizeCallback callback);
/* Destroys the main window; the record, its canvases and the loop remain. */
void vuro_xaml_destroy_window(void);
/* The main window's native window, null before it exists and after vuro_xaml_destroy_window. */
void* vuro_xaml_host_hwnd(void);
/* 1 when either pointer is null; else writes the record's data view and answers 0. */
int32_t vuro_xaml_bytes_view(const VuroXamlWindow* window, VuroXamlBytes* out);

/* Theme: the requested app theme (1 light, 2 dark, anything else 0 = follow the system). */
void vuro_xaml_set_theme(int32_t theme);
/* Whether the effective app theme is dark. */
int32_t vuro_xaml_is_dark(void);

/* Layout direction of the application (non-zero: right to left): every
 * element that does not fix its own follows it, in windows open or made
 * later, and draws its parts in that order. */
void vuro_xaml_set_layout_direction(int32_t right_to_left);

/* Language of the platform's own texts (its controls' and the web engine's
 * menus), by locale code ("de", "pt-BR"): the toolkit's translations for it
 * when it has them, else their source English. Null or empty means English. */
void vuro_xaml_set_language(const char* code);

/* Message loop: runs until vuro_xaml_quit; answers 0. The argument is not used. */
int32_t vuro_xaml_run(VuroXamlWindow* window);
void vuro_xaml_quit(void);
/* Runs function(data) later on the user-interface thread, in posting order.
 * Calls posted before the main window exists wait for it and run first;
 * calls posted after it was destroyed still run. Never inside the call. */
void vuro_xaml_post(VuroXamlPostedFn function, void* data);
/* The same, no earlier than `delay_ms` milliseconds from now. */
void vuro_xaml_post_delayed(uint32_t delay_ms, VuroXamlPostedFn function, void* data);
/* One callback(ctx, seconds) at the next frame tick; a pending request for ctx stands. */
void vuro_xaml_request_frame(VuroCtx ctx, VuroXamlFrameCallback callback);
/* Forgets the pending frame request made under ctx. */
void vuro_xaml_cancel_frame(VuroCtx ctx);
/* With a non-zero flag makes sure the hidden shell window exists. */
void vuro_xaml_ensure_shell_window(int32_t create);
/* Hides a pending dialog or cancels a pending picker; the presentation answers by its own rule. */
void vuro_xaml_dismiss(uint64_t request);

#ifdef __cplusplus
}
#endif

#endif
