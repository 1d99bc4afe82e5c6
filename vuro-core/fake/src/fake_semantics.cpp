/*
 * Logs semantics, gesture, focus and announcement calls as text and keeps no state of its own.
 * Focus calls therefore have no effect on each other: focusing a second element records no loss of
 * focus for the first.
 */
#include "vuro/core_fake/fake_semantics.hpp"

#include <algorithm>
#include <utility>

#include "fake_format.hpp"

namespace vuro {

using detail::flag;
using detail::node_name;

namespace {

std::string_view tab_stop_name(TabStop stop) {
    switch (stop) {
        case TabStop::None: return "none";
        case TabStop::Own: return "own";
        case TabStop::RowTab: return "row tab";
    }
    // Reached only by a value outside the listed enumerators. Without a default case, compilers
    // that warn about switches can point out an enumerator added later.
    return "?";
}

}  // namespace

void FakeSemantics::tk_apply_semantics(VuroXamlHandle element, const Semantics& semantics) {
    // Only the identifier and label are printed; a change in other semantics leaves the line the
    // same.
    record(fmt::format("tk_apply_semantics({}, {}, {})", handle_name(element), debug_option(semantics.identifier),
                       debug_option(semantics.label)));
}

void FakeSemantics::tk_enable_gesture(VuroXamlHandle element, NodeId node, GestureKind kind) {
    record(
        fmt::format("tk_enable_gesture({}, {}, {})", handle_name(element), node_name(node), gesture_kind_name(kind)));
}

void FakeSemantics::tk_set_focused(VuroXamlHandle element, NodeId node, bool focused) {
    record(fmt::format("tk_set_focused({}, {}, {})", handle_name(element), node_name(node), flag(focused)));
}

void FakeSemantics::tk_set_focusable(VuroXamlHandle element, NodeId node, TabStop stop) {
    record(fmt::format("tk_set_focusable({}, {}, {})", handle_name(element), node_name(node), tab_stop_name(stop)));
}

void FakeSemantics::tk_announce(std::string_view text, std::uint8_t priority) {
    // The text is not quoted, so a comma in it looks like an argument separator.
    record(fmt::format("tk_announce({}, {})", text, priority));
}

}  // namespace vuro
