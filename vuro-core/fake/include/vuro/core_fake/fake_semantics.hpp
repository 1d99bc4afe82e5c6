// The recording backend's semantics, gestures, focus and announcements.
#pragma once

#include "vuro/core/backend/semantics.hpp"
#include "vuro/core_fake/recorder.hpp"

namespace vuro {

// None of these calls returns an answer, so there are no fields to set here: a test learns what
// happened from the recorded lines alone, kept in the recorder that FakeBackend's facets share.
class FakeSemantics : public virtual TkSemantics, public virtual FakeRecorder {
public:
    void tk_apply_semantics(VuroXamlHandle element, const Semantics& semantics) override;
    void tk_enable_gesture(VuroXamlHandle element, NodeId node, GestureKind kind) override;
    void tk_set_focused(VuroXamlHandle element, NodeId node, bool focused) override;
    void tk_set_focusable(VuroXamlHandle element, NodeId node, TabStop stop) override;
    void tk_announce(std::string_view text, std::uint8_t priority) override;
};

}  // namespace vuro
