/* The canvas element, its drawing scripts, text measurement, the font list
 * and offscreen canvas bitmaps.
 *
 * A drawing script is a flat array of doubles in records of nine (the
 * operation code, then eight arguments) plus one text of strings separated
 * by the byte 0x1F, taken in order by the operations that need one. The
 * canvas keeps its script and redraws it whenever it is painted.
 *
 * Images are decoded with caps: at most 16384 pixels a side and 64,000,000
 * pixels in all; anything larger is refused. User-interface thread only. */
#ifndef VURO_XAML_CANVAS_H
#define VURO_XAML_CANVAS_H

#include "vuro/xaml/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Non-zero: the canvas wants key presses / is in text-input mode. */
typedef int32_t (*VuroXamlCanvasFilter)(VuroCtx ctx);
/* A named key (text null, value the modifier bits: 1 Shift, 2 Ctrl, 4 Alt,
 * 8 command in text mode) or a typed character (key and text the same,
 * value 1 with Shift). */
typedef void (*VuroXamlCanvasEvent)(VuroCtx ctx, const char* key, const char* text, int32_t value);

typedef struct VuroXamlTextMetrics {
    double width;
    double height;
    double baseline; /* of the first line; 0 without lines */
    double cap_height;
    double ink_left;
    double ink_top;
    double ink_width;
    double ink_height;
} VuroXamlTextMetrics;

VuroXamlHandle vuro_xaml_canvas_new(VuroCtx ctx, VuroXamlCanvasFilter key_filter, VuroXamlCanvasFilter text_filter,
                                    VuroXamlCanvasEvent event);
/* Replaces the script and redraws; a handle that is not a canvas is ignored. */
void vuro_xaml_canvas_set_script(VuroXamlHandle handle, const double* values, int32_t count, const char* strings);

/* 0 measured, 1 not (a size that is not a positive finite number, or a failure). */
int32_t vuro_xaml_measure_text(const char* text, double size, int32_t weight, int32_t italic, const char* family,
                               VuroXamlTextMetrics* out);
/* Families separated by 0x1E; each is its name, then per face 0x1F name
 * 0x1F weight 0x1F "1" italic or "0". Freed by the caller with free. */
char* vuro_xaml_font_families(void);
/* Makes the families of the font file known to labels and text measurement
 * for the rest of the run (the application's own fonts, used where they lie);
 * 1 when the file gave at least one family. */
int32_t vuro_xaml_font_file_add(const char* path);

/* Renders the script offscreen into a PNG kept in the image cache under the
 * id: 0 rendered, 1 failed, 2 size mismatch. */
int32_t vuro_xaml_canvas_render_bitmap(uint64_t image_id, const double* values, int32_t count, const char* strings,
                                       int32_t width, int32_t height, double scale);
/* PNG bytes of a cached image, scaled down to fit both maxima when both are
 * above 0; null (and a length of 0) without one or when it cannot be
 * decoded. Freed by the caller with free. */
uint8_t* vuro_xaml_export_bitmap(uint64_t image_id, int32_t max_width, int32_t max_height, int32_t* out_length);

#ifdef __cplusplus
}
#endif

#endif
