// Per-thread registry of nodes that want Escape, ArrowUp and ArrowDown
// delivered to the program instead of the native text field acting on them
// (fields with suggestion lists), Tab and Shift+Tab too while such a field's
// condition holds (its suggestions show), and that tells a canvas whether it accepts
// keys. Node keys are packed `NodeId`s (first word high, second word low),
// the same value the toolkit uses as the native element's context. Each
// thread sees only its own registrations.
#pragma once

#include <cstdint>
#include <string_view>

#include "vuro/base/callables.hpp"

namespace vuro {

inline constexpr std::uint8_t kModifierShift = 1u << 0;
inline constexpr std::uint8_t kModifierControl = 1u << 1;
inline constexpr std::uint8_t kModifierAlt = 1u << 2;

void spec_key_capture_register(std::uint64_t node_key);
// A registered node also wants Tab, alone or with Shift, while `keeps`
// answers true; asked on the node's thread at each press.
void spec_key_capture_keep_tab(std::uint64_t node_key, SharedFn<bool()> keeps);
bool spec_key_capture_contains(std::uint64_t node_key);
// Whether the node wants typed text: only when it is in both the key-capture
// and the text-capture set. Nothing adds to the text-capture set.
bool spec_text_capture_contains(std::uint64_t node_key);
// Forgets the node in both sets; called when the node is dropped.
void spec_key_capture_forget(std::uint64_t node_key);
// True for "Escape", "ArrowUp" or "ArrowDown" without any modifier bit on a
// registered node, and for "Tab" with none or Shift while the node keeps Tab.
bool spec_key_capture_wants_key(std::uint64_t node_key, std::string_view key, std::uint8_t modifiers);

}  // namespace vuro
