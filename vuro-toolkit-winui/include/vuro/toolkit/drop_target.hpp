// Drops onto native elements. The bytes of a drop come from other programs:
// they are decoded with bounds checks, and a failure anywhere in handling a
// drop (damaged bytes, a failing handler) refuses the drop and is logged;
// it never ends the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "vuro/core/context_menu.hpp"
#include "vuro/xaml/types.h"

namespace vuro {

// The element's drop target; a later call replaces it.
void tk_drop_target_set(VuroXamlHandle element, DropTargetSpec spec);
void tk_drop_target_remove(VuroXamlHandle element);
// The context the native drop-target registration carries for the element.
VuroCtx tk_drop_target_context(VuroXamlHandle element);

// The native drop entry: 1 when the element's target took the dropped
// transfer bytes, 0 when the drop was refused. The flag is passed through
// by the native layer and not read here.
std::int32_t tk_drop_target_callback(VuroCtx context, double x, double y, const std::uint8_t* data,
                                     std::size_t length, std::int32_t flag) noexcept;

}  // namespace vuro
