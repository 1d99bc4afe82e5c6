#include "vuro/core/piece_event.hpp"

#include <array>

namespace vuro {

std::string_view gesture_kind_name(GestureKind kind) {
    static constexpr std::array<std::string_view, 7> kNames = {"Tap",   "LongPress", "Drag", "Hover",
                                                               "Pinch", "Rotate",    "Pan"};
    const auto index = static_cast<std::size_t>(kind);
    return index < kNames.size() ? kNames[index] : std::string_view{};
}

PieceEvent tree_event_clone(const PieceEvent& event) {
    // Every payload is a value type: copying gives texts, byte strings, lists
    // and the present optional parts storage of their own.
    return event;
}

PieceEvent::Key tree_event_text_payload_clone(const PieceEvent::Key& key) { return key; }

std::optional<GestureKind> gesture_of_event(const PieceEvent& event) {
    switch (event.tag()) {
        case 12: return GestureKind::Tap;
        case 14: return GestureKind::LongPress;
        case 16: return GestureKind::Drag;
        case 17: return GestureKind::Pinch;
        case 18: return GestureKind::Rotate;
        case 19: return GestureKind::Pan;
        case 20: return GestureKind::Hover;
        default: return std::nullopt;
    }
}

}  // namespace vuro
