/* Drag and drop. Whatever is dragged or dropped travels as one transfer:
 * the bytes of "application/vnd.vuro.transfer", a set of typed items
 * ("text/plain", "text/uri-list", "image/png" or the framework's own
 * types). A drag source produces the transfer when a drag starts; the layer
 * also offers its items in the desktop's standard forms. A drop target is
 * asked whether it takes the offered formats (one per line, each ended by a
 * line feed) and then receives one transfer, built from the desktop's forms
 * when the data came from another program; a transfer from another program
 * that is not well formed is refused. `same_session` is 1 when the drag
 * started in this process. Positions are relative to the element.
 * User-interface thread only. */
#ifndef VURO_XAML_TRANSFER_H
#define VURO_XAML_TRANSFER_H

#include "vuro/xaml/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The transfer bytes for a drag starting at (x, y), their count in `length`; null drags nothing. */
typedef const uint8_t* (*VuroXamlDragProduce)(VuroXamlHandle handle, double x, double y, uint64_t* length);
/* Takes back what the producer returned, once the layer has copied it. */
typedef void (*VuroXamlDragRelease)(const uint8_t* bytes, uint64_t length);
/* Whether the element would take the offered formats here. */
typedef int32_t (*VuroXamlDragOver)(VuroXamlHandle handle, double x, double y, const char* formats,
                                    int32_t same_session);
/* Whether the element took the dropped transfer; the bytes are the layer's and valid during the call. */
typedef int32_t (*VuroXamlDrop)(VuroXamlHandle handle, double x, double y, const uint8_t* bytes, uint64_t length,
                                int32_t same_session);

/* Makes the element a drag source; a later call replaces the callbacks. */
void vuro_xaml_drag_source(VuroXamlHandle handle, VuroXamlDragProduce produce, VuroXamlDragRelease release);
/* Makes the element a drop target; a later call replaces the callbacks. */
void vuro_xaml_drop_target(VuroXamlHandle handle, VuroXamlDragOver drag_over, VuroXamlDrop drop);

#ifdef __cplusplus
}
#endif

#endif
