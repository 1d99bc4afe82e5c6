/*
 * Keeps, for each thread, a map from piece kind to the entry that renders it. A caller builds the
 * map from registration functions and installs it, and lookups then return a copy of the matching
 * entry. Before an install on the calling thread, lookups see an empty map.
 */
#include "vuro/toolkit/renderer_registry.hpp"

#include <memory>

#include "vuro/base/log.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/base/thread_local.hpp"

namespace vuro {
namespace {

struct RenderersTag {};
using Renderers = ThreadLocal<std::unique_ptr<RefCell<RendererMap>>, RenderersTag>;

RefCell<RendererMap>& renderers() {
    auto& slot = Renderers::get();
    if (!slot) slot = std::make_unique<RefCell<RendererMap>>();
    return *slot;
}

}  // namespace

RendererMap tk_renderers_build(std::span<const RendererRegistration> registrations) {
    RendererMap map;
    for (RendererRegistration registration : registrations) {
        RendererEntry entry;
        registration(entry);
        const std::string_view kind = entry.kind;
        // The second result is false when the kind was already a key, so the earlier entry has
        // just been overwritten.
        const bool replaced = !map.insert_or_assign(kind, std::move(entry)).second;
        if (replaced) {
            log_warn("vuro_spec", "duplicate renderer for piece kind {} \u2014 later registration wins", kind);
        }
    }
    return map;
}

// Replaces the calling thread's whole map rather than merging into it.
void tk_renderers_install(RendererMap map) { *renderers().borrow_mut() = std::move(map); }

std::optional<RendererEntry> tk_renderer_find(std::string_view kind) {
    auto map = renderers().borrow();
    auto it = map->find(kind);
    if (it == map->end()) return std::nullopt;
    return it->second;
}

void tk_renderer_wrong_props(std::string_view props_type) {
    panic("vuro renderer: props are not " + std::string(props_type));
}

}  // namespace vuro
