/*
 * Connects node events to actions for buttons, links and size changes, and decides where a link
 * leads. Each installer adds a handler that ignores every event but its own kind. Label links and
 * link taps both end in route_link, which keeps "#" targets inside the application and hands
 * accepted addresses to the system.
 */
#include "vuro/pieces/basic/node_handlers.hpp"

#include <optional>
#include <string>

#include "vuro/base/log.hpp"
#include "vuro/core/link_open.hpp"
#include "vuro/url/launchable.hpp"

namespace vuro::pieces {

namespace {

constexpr std::string_view kLinkTarget = "vuro_pieces::links";

}  // namespace

void route_link(std::string_view target) {
    // The "#" is cut off before navigating, so "#settings" opens the path "settings".
    if (target.starts_with('#')) {
        app_nav_open_path(target.substr(1));
        return;
    }
    // Links come from text the application may not control: only web and
    // mail addresses leave the program.
    const std::optional<std::string> address = url::launchable_url(target);
    if (!address) {
        // The message leaves out the target itself.
        log_debug(kLinkTarget, "link target with no web or mail scheme not opened");
        return;
    }
    tree_open_url_external(*address);
}

void install_button_press(NodeId node, SharedFn<void()> action, PieceFlag enabled) {
    struct_handler_install(node, [action = std::move(action), enabled = std::move(enabled)](const PieceEvent& event) {
        if (!event.is<PieceEvent::Pressed>()) return;
        // Read at the press, tracked like any handler read.
        const bool on = std::holds_alternative<bool>(enabled) ? std::get<bool>(enabled) : std::get<FlagFn>(enabled)();
        if (on) action();
    });
}

void install_label_link(NodeId node, std::optional<SharedFn<void(std::string_view)>> on_link) {
    struct_handler_install(node, [on_link = std::move(on_link)](const PieceEvent& event) {
        const auto* link = event.get<PieceEvent::LinkActivated>();
        if (link == nullptr) return;
        // A callback replaces the default routing entirely: it gets the raw link, and route_link
        // with its address check is not run.
        if (on_link) {
            (*on_link)(link->link);
            return;
        }
        route_link(link->link);
    });
}

void install_link_tap(NodeId node, std::string target) {
    struct_handler_install(node, [target = std::move(target)](const PieceEvent& event) {
        if (event.is<PieceEvent::Tap>()) route_link(target);
    });
}

// Passes on the size carried by the event, so the callback need not read the node's frame.
void install_size_handler(NodeId node, SharedFn<void(double, double)> on_size) {
    struct_handler_install(node, [on_size = std::move(on_size)](const PieceEvent& event) {
        if (const auto* size = event.get<PieceEvent::Resized>()) on_size(size->width, size->height);
    });
}

}  // namespace vuro::pieces
