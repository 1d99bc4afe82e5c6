/* Image elements, the image cache, packaged single-colour pictures, vector
 * icons and vector images.
 *
 * Fit modes: 0 fit (whole picture, aspect kept, centred), 1 fill (box
 * covered, aspect kept, overflow clipped), 2 stretch; others fit. Paint
 * modes: 0 own colours, 1 tinted, 2 themed, 3 themed and tinted (as tinted).
 *
 * Pictures from bytes, files, the image cache and remote addresses are
 * decoded off the user-interface thread; the element measures at the size
 * the picture's header declares while it decodes.
 *
 * Image and icon names are confined to the program's images folder:
 * absolute names, ".." components, backslashes and encoded separators find
 * nothing. A picture from an http or https address is never fetched here:
 * the layer asks the image fetcher the toolkit installed (so the framework's
 * HTTP client with its blocking and private mode does the fetching) and
 * decodes the answer off the user-interface thread with the size caps of the
 * canvas header. User-interface thread only, except the fetch answer. */
#ifndef VURO_XAML_IMAGES_H
#define VURO_XAML_IMAGES_H

#include "vuro/xaml/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Asked to fetch an http or https address; the answer goes to vuro_xaml_image_fetch_done with the same request. */
typedef void (*VuroXamlImageFetcher)(uint64_t request, const char* url);

VuroXamlHandle vuro_xaml_image_new_from_bytes(const void* data, int32_t length, int32_t fit);
VuroXamlHandle vuro_xaml_image_new_from_uri(const char* text, int32_t fit);
VuroXamlHandle vuro_xaml_image_new_from_data(uint64_t image_id, int32_t fit);
/* 1 stored (replacing any earlier entry), 0 refused (null or empty). */
int32_t vuro_xaml_image_cache_put(uint64_t image_id, const void* data, int32_t length);
void vuro_xaml_image_cache_drop(uint64_t image_id);
/* A picture that does not load keeps the old one. */
void vuro_xaml_image_set_bytes(VuroXamlHandle handle, const void* data, int32_t length);
void vuro_xaml_image_set_uri(VuroXamlHandle handle, const char* text);
void vuro_xaml_image_set_data(VuroXamlHandle handle, uint64_t image_id);
/* Null for an empty name or paint mode 0. */
VuroXamlHandle vuro_xaml_icon_new(const char* image_name, int32_t fit, uint32_t tint, int32_t paint_mode);
void vuro_xaml_image_set_tint(VuroXamlHandle handle, uint32_t tint, int32_t has_tint);

/* A platform icon glyph (hexadecimal code point) drawn in the icon font,
 * coloured by the paint mode as a single-colour icon is (no tint: the
 * theme's text colour). Null when the text names no code point. */
VuroXamlHandle vuro_xaml_glyph_image_new(const char* glyph, int32_t fit, uint32_t tint, int32_t paint_mode);
void vuro_xaml_image_set_glyph(VuroXamlHandle handle, const char* glyph);

/* Null when the text gives no drawable path. */
VuroXamlHandle vuro_xaml_vector_icon_new(const char* vector_text, int32_t fit, uint32_t tint, int32_t paint_mode);
void vuro_xaml_image_set_vector(VuroXamlHandle handle, const char* vector_text);
/* A single-colour icon, its longer side `size` units; in no registry. */
VuroXamlHandle vuro_xaml_vector_icon_element(const char* vector_text, uint32_t color, int32_t has_color, double size);

/* Remote pictures: null switches fetching off (addresses then load nothing). */
void vuro_xaml_set_image_fetcher(VuroXamlImageFetcher fetcher);
/* The fetched body, or null / a negative length for a failed fetch. Any thread. */
void vuro_xaml_image_fetch_done(uint64_t request, const void* data, int64_t length);

#ifdef __cplusplus
}
#endif

#endif
