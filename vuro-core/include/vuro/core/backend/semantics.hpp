// The toolkit backend's accessibility and input for one element: semantics,
// gestures, focus, and spoken announcements.
#pragma once

#include <cstdint>
#include <string_view>

#include "vuro/core/native_handle.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/core/piece_event.hpp"
#include "vuro/spec/semantics.hpp"

namespace vuro {

class TkSemantics {
public:
    virtual void tk_apply_semantics(VuroXamlHandle element, const Semantics& semantics) = 0;
    virtual void tk_enable_gesture(VuroXamlHandle element, NodeId node, GestureKind kind) = 0;
    virtual void tk_set_focused(VuroXamlHandle element, NodeId node, bool focused) = 0;
    virtual void tk_set_focusable(VuroXamlHandle element, NodeId node, TabStop stop) = 0;
    virtual void tk_announce(std::string_view text, std::uint8_t priority) = 0;

protected:
    ~TkSemantics() = default;
};

}  // namespace vuro
