/* The native controls behind the framework's leaf pieces: labels with
 * styled runs, buttons, text fields and areas, pickers, the small value
 * controls, focus, keys and gestures, and the colour, search, combo, date and
 * time editors.
 *
 * Every constructor returns a new handle (released with vuro_xaml_destroy)
 * whose accessible-name flag is clear. A setter given a handle of another
 * control kind does nothing. Setters never echo a value the control already
 * shows, so a framework write does not come back through the control's
 * callback unless the entry point says otherwise. Colours are packed
 * 0xAARRGGBB. User-interface thread only; no exception crosses. */
#ifndef VURO_XAML_CONTROLS_H
#define VURO_XAML_CONTROLS_H

#include "vuro/xaml/types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*VuroXamlTextCallback)(VuroCtx ctx, const char* text);
typedef void (*VuroXamlIntCallback)(VuroCtx ctx, int32_t value);
typedef void (*VuroXamlSliderCallback)(VuroCtx ctx, double value, int32_t phase);
/* state: 1 got focus, 0 lost focus, 2 Enter pressed in a text field. */
typedef void (*VuroXamlFocusCallback)(VuroCtx ctx, int32_t state);
typedef void (*VuroXamlGestureCallback)(VuroCtx ctx, int32_t phase, double x, double y, double a, double b);
typedef void (*VuroXamlColorCallback)(VuroCtx ctx, double red, double green, double blue, double alpha);
typedef void (*VuroXamlDateCallback)(VuroCtx ctx, int32_t year, int32_t month, int32_t day);
typedef void (*VuroXamlTimeCallback)(VuroCtx ctx, int64_t seconds);

typedef struct VuroCivilDate {
    int32_t year;
    int32_t month; /* 1-12 */
    int32_t day;   /* 1-31 */
} VuroCivilDate;

/* Labels. Run flags: 1 bold, 2 italic, 4 code font, 8 strikethrough,
 * 16 colour, 32 highlight (plain runs only), 64 underline. A run size in
 * thousandths of the label's size; 1000 or below 1 keeps it. A link click
 * calls the link handler with the context of the runs_clear before it. */
VuroXamlHandle vuro_xaml_label_new(const char* text, int32_t wrap);
void vuro_xaml_label_set_text(VuroXamlHandle handle, const char* text);
/* Stores ctx as the link context even when the handle is not a label. */
void vuro_xaml_label_runs_clear(VuroXamlHandle handle, VuroCtx ctx);
void vuro_xaml_label_runs_add(VuroXamlHandle handle, const char* text, int32_t flags, uint32_t color,
                              uint32_t highlight, int32_t size, const char* link);
void vuro_xaml_label_link_handler(VuroXamlTextCallback callback);
/* 1 centre, 2 right, anything else left, on the screen as the label reads
 * now; a later change of its direction mirrors the side. */
void vuro_xaml_label_set_alignment(VuroXamlHandle handle, int32_t alignment);
/* A colour with alpha 0 clears the label's own colour. */
void vuro_xaml_label_set_color(VuroXamlHandle handle, uint32_t color);
void vuro_xaml_label_set_font(VuroXamlHandle handle, double size, int32_t weight, int32_t italic, int32_t tabular);
void vuro_xaml_label_set_font_family(VuroXamlHandle handle, const char* family);
/* The shared secondary text colour; a later set_color wins over it. */
void vuro_xaml_label_set_theme_style(VuroXamlHandle handle);
void vuro_xaml_label_set_selectable(VuroXamlHandle handle, int32_t on);
/* How a plain label orders its text: 0 as the label's layout reads, 1 left
 * to right (an address), 2 by its text's first strong letter. The side it
 * is aligned to stays the layout's. */
void vuro_xaml_label_set_text_direction(VuroXamlHandle handle, int32_t direction);
/* A wrapping plain label shows at most `lines` lines, the last ending in an
 * ellipsis when the text goes on; 0 or below shows them all. */
void vuro_xaml_label_set_max_lines(VuroXamlHandle handle, int32_t lines);

/* Buttons. Kinds: 0 and 1 plain, 2 accent, 3 custom colours, 4 borderless;
 * others plain. The highlight is kept across kind changes. */
VuroXamlHandle vuro_xaml_button_new(const char* label, VuroCtx ctx, VuroXamlCtxCallback click);
void vuro_xaml_button_set_label(VuroXamlHandle handle, const char* label);
/* The icon comes from the glyph text, vector text or image name (in that order of preference). */
void vuro_xaml_button_set_content(VuroXamlHandle handle, const char* label, const char* glyph, const char* image_name,
                                  const char* vector_text, int32_t icon_only);
void vuro_xaml_button_set_kind(VuroXamlHandle handle, int32_t kind, uint32_t background, uint32_t foreground);
/* Records the flag even for a handle that is not a button. */
void vuro_xaml_button_set_highlight(VuroXamlHandle handle, int32_t on);

/* Text fields. A secure field never shows its characters. Selection
 * positions count characters (Unicode scalar values). */
VuroXamlHandle vuro_xaml_text_field_new(const char* text, const char* placeholder, VuroCtx ctx,
                                        VuroXamlTextCallback callback);
void vuro_xaml_text_field_set_text(VuroXamlHandle handle, const char* text);
void vuro_xaml_text_field_set_placeholder(VuroXamlHandle handle, const char* placeholder);
void vuro_xaml_text_field_select(VuroXamlHandle handle, int32_t start, int32_t end);
int32_t vuro_xaml_field_is_secure(VuroXamlHandle handle);
/* Switches the field to the other variant and answers the handle that now
 * stands for it (the old handle goes quiet and is the caller's to release),
 * or null when nothing changed. */
VuroXamlHandle vuro_xaml_field_set_secure(VuroXamlHandle handle, int32_t secure, VuroCtx ctx,
                                          VuroXamlTextCallback callback, VuroXamlFocusCallback focus);
/* Kinds: 1 name, 2 e-mail, 3 URL, 4 telephone, 5 number; others default. */
void vuro_xaml_field_set_input_kind(VuroXamlHandle handle, int32_t read_only, int32_t kind, int32_t no_autocorrect);

/* Text areas: the callback receives line feeds only. */
VuroXamlHandle vuro_textarea_xaml_new(const char* placeholder, const char* text, VuroCtx ctx,
                                      VuroXamlTextCallback callback);
void vuro_textarea_xaml_set_editable(VuroXamlHandle handle, int32_t editable);
void vuro_textarea_xaml_set_selectable(VuroXamlHandle handle, int32_t selectable);
void vuro_textarea_xaml_set_spellcheck(VuroXamlHandle handle, int32_t on);
void vuro_textarea_xaml_set_text(VuroXamlHandle handle, const char* text);

/* Pickers. Styles: 0 drop-down menu, 1 segmented row, others a radio
 * column. Options are separated by line feeds; empty ones are dropped. */
VuroXamlHandle vuro_picker_xaml_new(int32_t style, const char* options, int32_t selected, VuroCtx ctx,
                                    VuroXamlIntCallback callback);
void vuro_picker_xaml_set_options(VuroXamlHandle handle, const char* options);
/* Reports the new index through the callback, as a user's choice would (menus: only when it changes). */
void vuro_picker_xaml_set_selected(VuroXamlHandle handle, int32_t index);
void vuro_picker_xaml_set_enabled(VuroXamlHandle handle, int32_t enabled);

/* Value controls. Slider phases: 0 while the value changes, 1 when the
 * user finishes a drag or releases a key. Progress in thousandths. */
VuroXamlHandle vuro_xaml_toggle_new(int32_t on, VuroCtx ctx, VuroXamlIntCallback callback);
void vuro_xaml_toggle_set_on(VuroXamlHandle handle, int32_t on);
VuroXamlHandle vuro_xaml_slider_new(double value, double minimum, double maximum, double step, VuroCtx ctx,
                                    VuroXamlSliderCallback callback);
void vuro_xaml_slider_set_value(VuroXamlHandle handle, double value);
/* determinate 0 gives an active ring, not a bar. */
VuroXamlHandle vuro_xaml_progress_new(int32_t determinate, int32_t value);
void vuro_xaml_progress_set_value(VuroXamlHandle handle, int32_t value);
VuroXamlHandle vuro_xaml_progress_ring_new(int32_t large, int32_t active);
void vuro_xaml_progress_ring_set_active(VuroXamlHandle handle, int32_t active);
VuroXamlHandle vuro_xaml_divider_new(int32_t vertical);

/* Focus, keys and gestures. Enabling twice reports twice. Gesture kinds:
 * 1 press and hold, 2 pan, 3 hover, 4 pinch (also Ctrl+wheel), 5 wheel,
 * 6 horizontal wheel, 7 rotation, others tap. */
/* An element behind a shown cover that holds the keyboard takes the focus
 * asked for once the covers over it hide, unless it is asked to give it up
 * first. */
void vuro_xaml_set_focused(VuroXamlHandle handle, int32_t focused);
void vuro_xaml_enable_focus(VuroXamlHandle handle, VuroCtx ctx, VuroXamlFocusCallback callback);
void vuro_xaml_enable_gesture(VuroXamlHandle handle, VuroCtx ctx, int32_t kind, VuroXamlGestureCallback callback);
/* Makes an element that is no control of its own (a panel) a Tab stop (1),
 * one tab of a row (2), or neither (0). While the keyboard is on it, a ring
 * shows over its content, and when it answers a tap, Enter and Space tap it
 * at its centre. Of a row's tabs (those within the nearest panel around one
 * that holds others) Tab reaches the one whose accessible state reads as
 * selected, and Left and Right move the keyboard to the tab beside it on the
 * screen and tap that one, as on the desktop's tab views. From the first
 * time it is made one, it reports its focus as with vuro_xaml_enable_focus. */
void vuro_xaml_set_tab_stop(VuroXamlHandle handle, int32_t tab_stop, VuroCtx ctx, VuroXamlFocusCallback callback);

/* Colour, search, combo, date and time editors. */
VuroXamlHandle vuro_colorpicker_xaml_new(double red, double green, double blue, double alpha, int32_t alpha_enabled,
                                         const char* title, VuroCtx ctx, VuroXamlColorCallback callback);
/* Never calls back. */
void vuro_colorpicker_xaml_set_color(VuroXamlHandle handle, double red, double green, double blue, double alpha);
VuroXamlHandle vuro_search_xaml_new(const char* placeholder, const char* text, VuroCtx ctx,
                                    VuroXamlTextCallback callback);
void vuro_search_xaml_set_text(VuroXamlHandle handle, const char* text);
VuroXamlHandle vuro_combo_xaml_new(const char* items, const char* text, const char* placeholder, VuroCtx ctx,
                                   VuroXamlTextCallback callback);
/* Keeps the current text shown. */
void vuro_combo_xaml_set_items(VuroXamlHandle handle, const char* items);
void vuro_combo_xaml_set_text(VuroXamlHandle handle, const char* text);
VuroXamlHandle vuro_datetime_xaml_date_new(int32_t inline_calendar, VuroCivilDate value, int32_t has_minimum,
                                           VuroCivilDate minimum, int32_t has_maximum, VuroCivilDate maximum,
                                           VuroCtx ctx, VuroXamlDateCallback callback);
void vuro_datetime_xaml_date_set(VuroXamlHandle handle, VuroCivilDate date);
VuroXamlHandle vuro_datetime_xaml_time_new(int64_t seconds, VuroCtx ctx, VuroXamlTimeCallback callback);
/* Applied only when the minute differs. */
void vuro_datetime_xaml_time_set(VuroXamlHandle handle, int64_t seconds);

#ifdef __cplusplus
}
#endif

#endif
