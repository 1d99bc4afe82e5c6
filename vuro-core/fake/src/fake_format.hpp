// How the recording backend prints the arguments of a recorded call.
#pragma once

#include <optional>
#include <string>

#include <fmt/format.h>

#include "vuro/base/format.hpp"
#include "vuro/core/animation.hpp"
#include "vuro/core/geometry.hpp"
#include "vuro/core/node_id.hpp"

namespace vuro::detail {

// Generation 1 is left out to keep common names short: index 5 prints as n5 in generation 1 and as
// n5g3 in generation 3.
inline std::string node_name(NodeId id) {
    if (id.generation == 1) return fmt::format("n{}", id.index);
    return fmt::format("n{}g{}", id.index, id.generation);
}

inline std::string number(double value) { return format_f64(value); }

inline std::string rect_text(const Rect& rect) {
    // Doubled braces print as single ones, so the four numbers come out inside one pair of braces.
    return fmt::format("{{{}, {}, {}, {}}}", number(rect.x), number(rect.y), number(rect.width), number(rect.height));
}

// No animation prints as none, which keeps the argument's place in the recorded line.
inline std::string animation_text(const std::optional<AnimationSpec>& animation) {
    if (!animation) return "none";
    return fmt::format("anim({}, {}ms)", animation->kind, animation->duration_ms);
}

inline const char* flag(bool on) { return on ? "true" : "false"; }

}  // namespace vuro::detail
