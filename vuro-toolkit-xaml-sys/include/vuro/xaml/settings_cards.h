/* The native half of the settings cards: create a card's element tree,
 * measure and position its text block, and replace its texts; and give a
 * sidebar's menu items their section symbols. Texts are NUL-terminated
 * UTF-8; a null pointer reads as the empty text. A clickable card is a
 * button whose click calls `on_click` with `context`; a plain card is a
 * panel holding its chrome, its text block and room for the row's control.
 * Measure, layout and text updates contain their own failures. */
#ifndef VURO_SETTINGS_CARDS_H
#define VURO_SETTINGS_CARDS_H

#include <stdint.h>

#include "vuro/xaml/types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*VuroSettingsClick)(uint64_t context);

VuroXamlHandle vuro_settings_xaml_card_new(const char* title, const char* subtitle, uint32_t glyph, int32_t clickable,
                                           int32_t critical, uint64_t context, VuroSettingsClick on_click);
/* Both outputs are 0 when the card cannot be measured; a negative width is unconstrained. */
void vuro_settings_xaml_card_measure(VuroXamlHandle handle, double width, double* out_width, double* out_height);
/* Positions the text block of a plain card; clickable cards are left alone. */
void vuro_settings_xaml_card_layout(VuroXamlHandle handle, double left, double top, double width, double height);
void vuro_settings_xaml_card_set_text(VuroXamlHandle handle, const char* title, const char* subtitle);

/* Symbols are separated by U+001F, one per menu item in order; an empty one gives no icon. */
void vuro_settings_xaml_sidebar_symbols(VuroXamlHandle element, const char* symbols);

#ifdef __cplusplus
}
#endif

#endif
