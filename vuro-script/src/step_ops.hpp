// The step interpreter's operations: one `op` for every kind of step, and the
// few helpers they share. They are cut by what they drive:
//   interpreter.cpp         the catalog, waits, memory and conformance runs
//   interpreter_input.cpp   pointer, gestures, keys, text, lists and trees
//   interpreter_checks.cpp  what a step reads or asserts: content, frames,
//                           pixels, pages, accessibility, recorded effects
//   interpreter_chrome.cpp  menus, the toolbar, windows, focus and dialogs
// Every kind of step has its op declared here, so the dispatch in
// interpreter.cpp stops compiling when one is missing. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/core/node_id.hpp"
#include "vuro/core/piece_event.hpp"
#include "vuro/script_protocol/step.hpp"
#include "vuro/script_protocol/step_reply.hpp"

namespace vuro::script::detail {

using Reply = StepReply;
using step::Point;

inline constexpr std::string_view kUnsettled = "ui transitions still settling";
inline constexpr std::uint8_t kPixelCapability = 33;

Reply fail(std::string message);
Reply retry(std::string message);
// The failure, or success when there is none.
Reply done(std::optional<Reply> failure);
std::string number_text(double value);
// Localisation puts isolation marks around placeables; scripts name the bare text.
std::string strip_isolation_marks(std::string_view text);
// Texts in the debug forms that replies quote: "a", Some("a") or None, ["a", "b"].
std::string debug_quoted(std::string_view text);
std::string optional_text(const std::optional<std::string>& text);
std::string list_text(const std::vector<std::string>& items);
// Drains, then asks for a retry while transitions still run.
std::optional<Reply> settled_gate();
Point centre_of(NodeId node);
void post(NodeId node, PieceEvent event);
void post_drained(NodeId node, PieceEvent event);
std::uint32_t gesture_steps(std::optional<std::uint32_t> steps);
std::uint8_t key_modifier_byte(std::span<const std::string> names);

// The modifier keys of a tap or drag, held from `hold` on while its events
// are handled (none when the step names none); the override is cleared on
// every way out of the op.
class HeldModifiers {
public:
    HeldModifiers() = default;
    ~HeldModifiers();
    HeldModifiers(const HeldModifiers&) = delete;
    HeldModifiers& operator=(const HeldModifiers&) = delete;

    void hold(std::span<const std::string> names);
};

// interpreter.cpp
Reply op(const step::IdCatalog&);
Reply op(const step::IdMounted&);
Reply op(const step::WaitFor&);
Reply op(const step::AssertVisible&);
Reply op(const step::WaitIdle&, std::uint32_t sequence);
Reply op(const step::MemoryUsage&);
Reply op(const step::MemoryWatch&);
Reply op(const step::Pause&);
Reply op(const step::ExpectExit&);
Reply op(const step::Tests&);
Reply op(const step::RunTests&);

// interpreter_input.cpp
Reply op(const step::ScrollTo&);
Reply op(const step::Tap&);
Reply op(const step::Drag&);
Reply op(const step::Hover&);
Reply op(const step::Pan&);
Reply op(const step::Pinch&);
Reply op(const step::Rotate&);
Reply op(const step::Key&);
Reply op(const step::Submit&);
Reply op(const step::Input&);
Reply op(const step::SetValue&);
Reply op(const step::Toggle&);
Reply op(const step::Activate&);
Reply op(const step::Select&);
Reply op(const step::Undo&);
Reply op(const step::Redo&);
Reply op(const step::Reorder&);
Reply op(const step::DeleteRow&);
Reply op(const step::SwipeRow&);
Reply op(const step::Expand&);
Reply op(const step::TreeMove&);

// interpreter_checks.cpp
Reply op(const step::AssertMissing&);
Reply op(const step::AssertHidden&);
Reply op(const step::AssertText&);
Reply op(const step::AssertValue&);
Reply op(const step::AssertFrame&);
Reply op(const step::AssertNative&);
Reply op(const step::SamplePixel&, std::uint32_t revision);
Reply op(const step::Screenshot&, std::uint32_t revision);
Reply op(const step::WebEval&);
Reply op(const step::A11yAudit&);
Reply op(const step::AssertOpenedUrl&);
Reply op(const step::AssertAnnounced&);
Reply op(const step::AssertNoPlaceholders&);

// interpreter_chrome.cpp
Reply op(const step::ContextMenu&);
Reply op(const step::Menu&);
Reply op(const step::Toolbar&);
Reply op(const step::CloseWindow&);
Reply op(const step::DeepLink&);
Reply op(const step::Navigate&);
Reply op(const step::OpenUrl&);
Reply op(const step::NavBack&);
Reply op(const step::AssertRoute&);
Reply op(const step::Focus&);
Reply op(const step::AssertFocused&);
Reply op(const step::SizeClass&);
Reply op(const step::Resize&);
Reply op(const step::DialogMode&);
Reply op(const step::AssertNotPresented&);
Reply op(const step::AssertPresented&);
Reply op(const step::Respond&);

}  // namespace vuro::script::detail
