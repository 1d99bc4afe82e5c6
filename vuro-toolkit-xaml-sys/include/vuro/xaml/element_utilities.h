/* Operations that apply to any element whatever its kind: sizing and
 * measuring, enabling, the pointer cursor, the automation id, the page
 * background of a container, scroll viewers, and handing a link to the
 * desktop. A handle of the wrong kind is not a failure: each operation says
 * what it does with it. User-interface thread only; sizes are
 * device-independent pixels. */
#ifndef VURO_XAML_ELEMENT_UTILITIES_H
#define VURO_XAML_ELEMENT_UTILITIES_H

#include "vuro/xaml/types.h"

#ifdef __cplusplus
extern "C" {
#endif

void vuro_xaml_set_size(VuroXamlHandle handle, int32_t width, int32_t height);
/* The element's current size; both 0 when it has none. Both pointers must be valid. */
void vuro_xaml_element_size(VuroXamlHandle handle, double* width, double* height);
/* The size the element wants within the available size (negative: unlimited),
 * ignoring its own explicit size and never below its minimum. */
void vuro_xaml_measure(VuroXamlHandle handle, double available_width, double available_height, double* width,
                       double* height);
/* 1 when the element is a progress ring, else 0. */
int32_t vuro_xaml_probe_interface(VuroXamlHandle handle);

/* A scroll viewer over a new canvas (written to `content` when not null),
 * scrolling vertically, or horizontally when `horizontal` is set. */
VuroXamlHandle vuro_xaml_scroll_new(VuroXamlHandle* content, int32_t horizontal);
/* Scrolls vertically as little as makes the span from `top` visible. */
void vuro_xaml_scroll_to(VuroXamlHandle scroll, int32_t top, int32_t height, int32_t animated);
/* The same along the width, for a viewer that scrolls horizontally; a
 * vertical viewer is left alone. */
void vuro_xaml_scroll_to_horizontal(VuroXamlHandle scroll, int32_t left, int32_t width, int32_t animated);

/* Controls only; other elements are left alone. */
void vuro_xaml_set_enabled(VuroXamlHandle handle, int32_t enabled);
/* Kinds: 0 inherited, 1 arrow, 2 text beam, 3 wait, 4 cross, 5 up arrow,
 * 6-9 diagonal, diagonal, horizontal and vertical sizing, 10 move, 11 not
 * allowed, 12 hand, 13 busy, 14 help, 15 pin, 16 person, 17 hidden; any
 * other kind (and a pointer the desktop lacks) is the arrow. */
void vuro_xaml_set_cursor(VuroXamlHandle handle, int32_t kind);
void vuro_xaml_set_automation_id(VuroXamlHandle handle, const char* id);
/* Fills a container's background with the page colour of the theme. */
void vuro_xaml_set_page_background(VuroXamlHandle container);

/* Hands an http, https or mailto link to the desktop's default handler;
 * anything else, and an empty text, is refused. */
void vuro_xaml_open_url(const char* url);

#ifdef __cplusplus
}
#endif

#endif
