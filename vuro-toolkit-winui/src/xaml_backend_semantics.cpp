// The tree host's toolkit backend over the native layer, its semantics facet:
// accessibility and input for one element: semantics, gestures, focus and
// spoken announcements.

#include "vuro/toolkit/xaml_backend.hpp"

#include <cstdint>

#include "vuro/toolkit/element_operations.hpp"
#include "vuro/toolkit/native_conversions.hpp"
#include "vuro/toolkit/native_events.hpp"
#include "vuro/xaml/xaml.h"

namespace vuro {

void XamlBackend::tk_enable_gesture(VuroXamlHandle element, NodeId node, GestureKind kind) {
    vuro::tk_enable_gesture(element, node.pack(), kind);
}

void XamlBackend::tk_set_focused(VuroXamlHandle element, NodeId, bool focused) {
    vuro_xaml_set_focused(element, focused ? 1 : 0);
}

void XamlBackend::tk_set_focusable(VuroXamlHandle element, NodeId node, TabStop stop) {
    vuro_xaml_set_tab_stop(element, static_cast<int32_t>(stop), node.pack(), &tk_on_focus);
}

void XamlBackend::tk_apply_semantics(VuroXamlHandle element, const Semantics& semantics) {
    tk_set_semantics(element, semantics);
}

void XamlBackend::tk_announce(std::string_view text, std::uint8_t priority) {
    vuro_xaml_announce(tk_c_text(text).c_str(), priority);
}

}  // namespace vuro
