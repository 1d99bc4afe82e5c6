// The op names and variant names of the 62 operations, in declared order.
#pragma once

#include <array>
#include <string_view>

#include "vuro/script_protocol/step.hpp"

namespace vuro::step_names {

// The position is the operation's number: read_op returns it, kReaders and step.index() use it. A
// new operation needs the same place here, in kVariants and among the Step alternatives. Too many
// entries fail to compile, but too few do not: the array is then filled up with empty names.
inline constexpr std::array<std::string_view, kStepOperationCount> kOps{
    "id_catalog", "id_mounted", "wait_for", "wait_idle", "memory_usage", "memory_watch", "scroll_to", "tap", "key",
    "drag", "hover", "pan", "pinch", "rotate", "submit", "input", "set_value", "toggle", "activate", "select",
    "reorder", "undo", "redo", "expand", "tree_move", "delete_row", "swipe_row", "web_eval", "context_menu", "menu",
    "toolbar", "assert_visible", "assert_missing", "assert_hidden", "assert_text", "assert_value", "assert_frame",
    "sample_pixel", "assert_opened_url", "assert_announced", "assert_native", "assert_no_placeholders",
    "close_window", "screenshot", "pause", "deep_link", "open_url", "navigate", "nav_back", "assert_route",
    "dialog_mode", "assert_not_presented", "assert_presented", "respond", "a11y_audit", "tests", "run_tests", "focus",
    "assert_focused", "expect_exit", "size_class", "resize"};

// Used for descriptions in error texts, not as the op on the wire. "Drag" is entry 9 as "drag" is
// in kOps; nothing compares the two lists, so a swapped pair would make errors name another
// operation.
inline constexpr std::array<std::string_view, kStepOperationCount> kVariants{
    "IdCatalog", "IdMounted", "WaitFor", "WaitIdle", "MemoryUsage", "MemoryWatch", "ScrollTo", "Tap", "Key", "Drag",
    "Hover", "Pan", "Pinch", "Rotate", "Submit", "Input", "SetValue", "Toggle", "Activate", "Select", "Reorder",
    "Undo", "Redo", "Expand", "TreeMove", "DeleteRow", "SwipeRow", "WebEval", "ContextMenu", "Menu", "Toolbar",
    "AssertVisible", "AssertMissing", "AssertHidden", "AssertText", "AssertValue", "AssertFrame", "SamplePixel",
    "AssertOpenedUrl", "AssertAnnounced", "AssertNative", "AssertNoPlaceholders", "CloseWindow", "Screenshot",
    "Pause", "DeepLink", "OpenUrl", "Navigate", "NavBack", "AssertRoute", "DialogMode", "AssertNotPresented",
    "AssertPresented", "Respond", "A11yAudit", "Tests", "RunTests", "Focus", "AssertFocused", "ExpectExit",
    "SizeClass", "Resize"};

// Indexed by the enum's numeric value when writing and cast back to it when reading.
inline constexpr std::array<std::string_view, 2> kModalModes{"native", "scripted"};
// The same holds here: "on-failure" is 1 in both directions, so reordering needs the matching
// change in ShotPolicy.
inline constexpr std::array<std::string_view, 3> kShotPolicies{"never", "on-failure", "always"};

}  // namespace vuro::step_names
