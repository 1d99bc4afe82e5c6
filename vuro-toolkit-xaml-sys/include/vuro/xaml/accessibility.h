/* Accessibility: the name, help text, value, role and heading level that
 * screen readers see on an element, spoken announcements, and whether the
 * desktop asks for reduced motion.
 *
 * Roles: 0 none, 1 button, 2 toggle, 3 slider, 4 text input, 5 heading
 * (level 1 to 9), 6 image, 7 meter, 8 group, 9 tree, 10 tree item, 11 tab,
 * 12 tab list, 13 radio button, 14 list, 15 list item; any other code
 * writes nothing. Names and help texts reach screen readers without the
 * isolation marks U+2066 to U+2069. Empty texts never clear what
 * an earlier call set. User-interface thread only. */
#ifndef VURO_XAML_ACCESSIBILITY_H
#define VURO_XAML_ACCESSIBILITY_H

#include "vuro/xaml/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Also records in the handle whether the element now has a non-empty name. */
void vuro_xaml_set_accessibility(VuroXamlHandle handle, const char* name, const char* help, const char* status,
                                 int32_t role, int32_t heading_level, int32_t hidden);
/* The element's on/off state: selected for a tab, list item or tree item,
 * checked for a radio button or toggle; 0 off, 1 on, any other value
 * leaves it unset. */
void vuro_xaml_set_accessible_state(VuroXamlHandle handle, int32_t on);
/* Speaks the text through the main window; `important` interrupts what is being said. */
void vuro_xaml_announce(const char* text, int32_t important);
/* 1 when the desktop asks for reduced animation, else 0. */
int32_t vuro_xaml_reduce_motion(void);

#ifdef __cplusplus
}
#endif

#endif
