// Property updates of live native elements: one small typed update record
// becomes one or a few native setter calls. Each kind accepts its own update
// type and ignores any other without a message; kinds built by a renderer
// get their updates through it.
#pragma once

#include <optional>
#include <string_view>

#include "vuro/base/type_key.hpp"
#include "vuro/core/animation.hpp"
#include "vuro/xaml/types.h"

namespace vuro {

void tk_update_props(VuroXamlHandle element, std::string_view kind, const AnyBox& update,
                     const std::optional<AnimationSpec>& animation);

// Shows a cover in the main window's overlay layer (a sheet in its lower
// half) and reports the size it took to the cover's node.
void tk_cover_show(VuroXamlHandle cover);
// Hides it and tells its node that it closed.
void tk_cover_hide(VuroXamlHandle cover);

}  // namespace vuro
