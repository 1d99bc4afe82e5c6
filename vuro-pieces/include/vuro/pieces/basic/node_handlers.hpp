// The event handlers pieces attach to their nodes. Every one is installed
// under the reactive owner current at installation: it runs on a copy of the
// event with that owner current, and does nothing once the owner is gone,
// though it stays attached until its node goes. Each body looks only at the
// event kinds it was written for.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "vuro/base/callables.hpp"
#include "vuro/core/node_event_handler.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/core/piece_event.hpp"
#include "vuro/pieces/basic/piece_text.hpp"

namespace vuro::pieces {

// Attaches `body(const PieceEvent&)` to the node under the current owner.
template <class Body>
void struct_handler_install(NodeId node, Body body) {
    tree_attach_event_handler(node, std::move(body));
}

// Follows a link target: "#path" opens "path" inside the application; an
// http, https or mailto address goes to the system's handler; anything else,
// the empty target included, opens nothing.
void route_link(std::string_view target);

// Press: runs `action` when `enabled` reads true at the press.
void install_button_press(NodeId node, SharedFn<void()> action, PieceFlag enabled);
// Link run clicked in a label: `on_link` takes the URL when given, else the
// URL is followed.
void install_label_link(NodeId node, std::optional<SharedFn<void(std::string_view)>> on_link);
// Tap on a link node: follows the captured target.
void install_link_tap(NodeId node, std::string target);
// Resized: hands the node's new size on.
void install_size_handler(NodeId node, SharedFn<void(double, double)> on_size);

// Tap: calls `on_tap()`, or `on_tap(x, y)` when it takes the point.
template <class F>
void install_tap(NodeId node, F on_tap) {
    struct_handler_install(node, [on_tap = std::move(on_tap)](const PieceEvent& event) mutable {
        const auto* tap = event.get<PieceEvent::Tap>();
        if (tap == nullptr) return;
        if constexpr (std::is_invocable_v<F&, double, double>)
            on_tap(tap->x, tap->y);
        else
            on_tap();
    });
}

}  // namespace vuro::pieces
