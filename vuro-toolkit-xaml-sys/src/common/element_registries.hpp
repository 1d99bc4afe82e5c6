// The per-element registries that releasing a handle empties, in their
// fixed order: transfer state first (its active flag is cleared before the
// entry goes, so a drag still in flight sees it), then pickers, canvases
// (their draw subscription is revoked before the handle is freed), corner
// clips, images, the three text-field registries and the four button
// registries. Each owner installs its eraser in its slot at start-up; an
// empty slot is skipped. User-interface thread only.
#pragma once

#include <array>
#include <cstddef>

#include "vuro/base/callables.hpp"
#include "vuro/xaml/types.h"

namespace vuro::xaml {

enum class ElementRegistry : std::size_t {
    Transfer,
    Pickers,
    Canvases,
    Corners,
    Images,
    FieldActive,
    FieldHost,
    AreaSelectable,
    ButtonsFirst,
    ButtonsSecond,
    ButtonsThird,
    ButtonsFourth,
    Count,
};

class ElementRegistries {
public:
    using Eraser = vuro::SharedFn<void(VuroXamlHandle)>;

    void install(ElementRegistry slot, Eraser eraser);
    // Visits every installed slot in order; each eraser is contained on its own.
    void erase_all(VuroXamlHandle handle) const;
    void clear();

private:
    std::array<Eraser, static_cast<std::size_t>(ElementRegistry::Count)> erasers_;
};

}  // namespace vuro::xaml
