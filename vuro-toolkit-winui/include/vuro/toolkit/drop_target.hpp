// Drags from and drops onto native elements. The bytes of a drop come from
// other programs: they are decoded with bounds checks, and a failure anywhere
// in handling a drop (damaged bytes, a failing handler) refuses the drop and
// is logged; it never ends the program. A drag source hands the native layer
// a buffer of its own, which the layer gives back once it has copied it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "vuro/core/context_menu.hpp"
#include "vuro/xaml/types.h"

namespace vuro {

// The element's drop target, registered with the native layer; a later call
// replaces it. After a removal the element refuses every drop.
void tk_drop_target_set(VuroXamlHandle element, DropTargetSpec spec);
void tk_drop_target_remove(VuroXamlHandle element);

// The element's drag source, registered with the native layer; a later call
// replaces it. After a removal the element drags nothing.
void tk_drag_source_set(VuroXamlHandle element, DragDataProvider provider);
void tk_drag_source_remove(VuroXamlHandle element);
// Moves the drag source and drop target of an element to the element that
// replaces it, arming the new one only for what the old one had.
void tk_move_transfer_handlers(VuroXamlHandle from, VuroXamlHandle to);

// The native drag-source entry: the encoded transfer of a drag starting at
// (x, y), or null (drags nothing) without a source, without a payload, or
// when the payload cannot be encoded. Give the bytes back with
// tk_drag_source_release.
const std::uint8_t* tk_drag_source_callback(VuroCtx context, double x, double y, std::uint64_t* length) noexcept;
void tk_drag_source_release(const std::uint8_t* bytes, std::uint64_t length) noexcept;
// The context the native drop-target registration carries for the element.
VuroCtx tk_drop_target_context(VuroXamlHandle element);

// The native drop entry: 1 when the element's target took the dropped
// transfer bytes, 0 when the drop was refused. `same_session` is 1 when the
// drag started in this program; the target's drag-over handler sees it.
std::int32_t tk_drop_target_callback(VuroCtx context, double x, double y, const std::uint8_t* data, std::size_t length,
                                     std::int32_t same_session) noexcept;

// Whether the element's target would take a drop of the offered formats (one
// per line): its drag-over handler decides (with copy as the permitted
// operation, and whether the drag started in this program); a target without
// one takes any. The types a target accepts are judged at the drop, once the
// transfer is read.
std::int32_t tk_drag_over_callback(VuroCtx context, double x, double y, const char* formats,
                                   std::int32_t same_session) noexcept;

}  // namespace vuro
