/*
 * Keeps one eraser per slot and runs them in the numeric order of ElementRegistry, so reordering
 * that enum changes the release order; installing into a filled slot replaces its eraser.
 */
#include "common/element_registries.hpp"

#include <utility>

#include "common/contain.hpp"

namespace vuro::xaml {

void ElementRegistries::install(ElementRegistry slot, Eraser eraser) {
    erasers_.at(static_cast<std::size_t>(slot)) = std::move(eraser);
}

void ElementRegistries::erase_all(VuroXamlHandle handle) const {
    for (const auto& eraser : erasers_) {
        if (!eraser) continue;
        run_callback("element registry eraser", [&] { eraser(handle); });
    }
}

void ElementRegistries::clear() { erasers_ = {}; }

}  // namespace vuro::xaml
