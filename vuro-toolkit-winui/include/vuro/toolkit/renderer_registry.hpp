// Renderers: how piece kinds that live outside the toolkit (web view,
// settings cards, value controls) get their native elements. Each module
// contributes one registration function; start-up turns the list into one
// map from kind to renderer, installed for the user-interface thread and
// consulted only for kinds the element factory does not build itself.
//
// The map is built once, before the run, and never changed afterwards.
// A later registration of a kind replaces the earlier one, with a warning.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "vuro/base/callables.hpp"
#include "vuro/base/type_key.hpp"
#include "vuro/toolkit/toolkit_state.hpp"
#include "vuro/xaml/types.h"

namespace vuro {

struct RendererEntry {
    std::string_view kind;  // static text, compared byte for byte
    // The renderer checks that the props are its own type and stops otherwise.
    SharedFn<VuroXamlHandle(const AnyBox& props, PackedNode node)> create;
    // Ignores updates of any type but its own.
    SharedFn<void(VuroXamlHandle element, const AnyBox& update)> update;
    SharedFn<std::pair<double, double>(VuroXamlHandle element, std::optional<double> proposed_width)> measure;
    SharedFn<void(VuroXamlHandle element)> destroy;  // optional
};

using RendererRegistration = void (*)(RendererEntry&);
using RendererMap = std::unordered_map<std::string_view, RendererEntry>;

// Fills one entry per registration, in order; a duplicate kind keeps the later entry.
RendererMap tk_renderers_build(std::span<const RendererRegistration> registrations);

// The thread's map, replaced whole.
void tk_renderers_install(RendererMap map);
std::optional<RendererEntry> tk_renderer_find(std::string_view kind);

// The stop a renderer's create raises for props of another type.
[[noreturn]] void tk_renderer_wrong_props(std::string_view props_type);

}  // namespace vuro
