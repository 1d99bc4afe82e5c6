/* The native element layer's flat entry points: handle release, placement
 * in parent panels, visibility, opacity and transform animations, the text
 * baseline, and the container panels with their background, card look,
 * rounded corners and the Escape key of covers.
 *
 * Containers are plain panels without a layout of their own: the
 * framework places every child with vuro_xaml_set_frame. A container's
 * background is drawn by one child named "vuro_bg" kept at index 0, made on
 * the first background, card or corner call.
 *
 * All entry points run on the user-interface thread. Doubles are
 * device-independent pixels; booleans are 32-bit integers; easing kinds are
 * 0 linear, 1 quadratic in, 2 quadratic out, 3 quadratic in-out, 4 back out
 * (amplitude 0.35), any other value linear. */
#ifndef VURO_XAML_ELEMENTS_H
#define VURO_XAML_ELEMENTS_H

#include "vuro/xaml/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Empties the per-element registries for the handle in their fixed order,
 * then releases the element and frees the record. */
void vuro_xaml_destroy(VuroXamlHandle handle);

/* callback(ctx) each time a control element is loaded; other elements and a null handle get nothing. */
void vuro_xaml_on_control_loaded(VuroXamlHandle handle, VuroCtx ctx, VuroXamlCtxCallback callback);
/* Any non-zero value shows the element. */
void vuro_xaml_set_visible(VuroXamlHandle handle, int32_t visible);
/* Animates the opacity; a duration of 0 or less sets it at once. */
void vuro_xaml_animate_opacity(VuroXamlHandle handle, double opacity, int32_t duration_ms, int32_t easing);
/* Animates translation, scale and rotation (degrees) about the element's centre. */
void vuro_xaml_animate_transform(VuroXamlHandle handle, double translate_x, double translate_y, double scale_x,
                                 double scale_y, double rotation, int32_t duration_ms, int32_t easing);
/* Distance from the element's top to its first text baseline, or -1. */
double vuro_xaml_baseline(VuroXamlHandle handle, double available_height);

/* Places the element on its parent panel at (x, y) and sizes it. */
void vuro_xaml_set_frame(VuroXamlHandle handle, int32_t x, int32_t y, int32_t width, int32_t height);
/* Appends the child to the panel's children; a parent that is not a panel changes nothing. */
void vuro_xaml_add_child(VuroXamlHandle parent, VuroXamlHandle child);
/* Puts the child before the panel's child element at `index`, counting the
 * panel's other child elements but not its own background; an index at or
 * past their count appends. A child already on the panel moves. A parent
 * that is not a panel changes nothing. With either entry, the order
 * assistive technology reads and the drawing order are the children's, and
 * the child's Tab stops come after the last one before it in the window,
 * depth first along the children. */
void vuro_xaml_insert_child(VuroXamlHandle parent, VuroXamlHandle child, int32_t index);
/* Removes the child from the panel; a child that is not there changes nothing. */
void vuro_xaml_remove_child(VuroXamlHandle parent, VuroXamlHandle child);
/* Moves the child from its current panel to the end of the new parent's children. */
void vuro_xaml_reparent(VuroXamlHandle child, VuroXamlHandle new_parent);

/* Containers and covers. Colours are packed 0xAARRGGBB. The setters do
 * nothing when the element is not a container. */
VuroXamlHandle vuro_xaml_container_new(void);
void vuro_xaml_container_set_background(VuroXamlHandle handle, uint32_t argb);
void vuro_xaml_container_animate_background(VuroXamlHandle handle, uint32_t argb, int32_t duration_ms, int32_t easing);
void vuro_xaml_container_set_card(VuroXamlHandle handle, double corner_radius);
/* Rounds the background and clips the content to the rounded rectangle. */
void vuro_xaml_container_set_corner(VuroXamlHandle handle, double corner_radius);
/* Escape pressed within the element calls callback(ctx) and goes no further. */
void vuro_xaml_cover_escape(VuroXamlHandle handle, VuroCtx ctx, VuroXamlCtxCallback callback);
/* While shown, the element holds the keyboard: it takes the focus (its first
 * text input, else its first control), Tab and Shift+Tab move only among the
 * controls inside it, wrapping, and the focus goes back where it was when it
 * hides. For covers that stand in front of the whole window. */
void vuro_xaml_cover_hold_keyboard(VuroXamlHandle handle);
/* The element reads to a screen reader as a dialog, named by the name it was
 * given, else by the text of its first heading, else of its first label, as
 * they are when asked. For sheets, which carry no title of their own. */
void vuro_xaml_cover_read_as_dialog(VuroXamlHandle handle);

#ifdef __cplusplus
}
#endif

#endif
