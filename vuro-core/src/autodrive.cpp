/*
 * Plays a script of simulated input against the element tree. app_autodrive cuts the script at
 * semicolons and runs the commands in order; each names an element and a verb, which run_command
 * turns into events posted to that node. The command "shot" saves a snapshot to a file instead. A
 * command that cannot be carried out is skipped and the script goes on.
 */
#include "vuro/core/autodrive.hpp"

#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "env.hpp"
#include "vuro/base/file.hpp"
#include "vuro/base/format.hpp"
#include "vuro/base/log.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/tree_driver.hpp"

namespace vuro {
namespace {

constexpr std::string_view kAutodriveLog = "vuro_core";

// At most three parts: the third keeps any further ":".
std::vector<std::string_view> split_command(std::string_view command) {
    std::vector<std::string_view> parts;
    // "list:drag:10:5" becomes "list", "drag" and "10:5". The rest is pushed after the loop even
    // when empty, so callers can rely on parts[0].
    for (int i = 0; i < 2; ++i) {
        const std::size_t colon = command.find(':');
        if (colon == std::string_view::npos) break;
        parts.push_back(command.substr(0, colon));
        command.remove_prefix(colon + 1);
    }
    parts.push_back(command);
    return parts;
}

void post(NodeId node, PieceEvent event) { tree_post_node_event(node.pack(), std::move(event)); }

void save_snapshot(std::string_view path) {
    auto snapshot = tree_snapshot();
    if (!snapshot) {
        log_warn(kAutodriveLog, "vuro autodrive: snapshot failed: {}", snapshot.error());
        return;
    }
    const std::string bytes(snapshot->begin(), snapshot->end());
    (void)write_file_atomic(std::string(path), bytes);  // a failed write is ignored
}

// Posts a start at the node's centre, then a move and an end at the shifted point. For a 100 by 40
// node and "10:5" that is (50, 20), then (60, 25) twice, with last fields 0, 1 and 2.
void drag(NodeId node, std::optional<std::string_view> offset) {
    const std::optional<Rect> frame = tree_node_frame(node);
    if (!frame) return;
    double dx = 0;
    double dy = 0;
    if (offset) {
        const std::size_t colon = offset->find(':');
        if (colon != std::string_view::npos) {
            const auto x = detail::parse_decimal(offset->substr(0, colon));
            const auto y = detail::parse_decimal(offset->substr(colon + 1));
            // Both numbers must parse; otherwise the drag keeps a zero offset and still posts its
            // three events.
            if (x && y) {
                dx = *x;
                dy = *y;
            }
        }
    }
    const double cx = frame->width / 2;
    const double cy = frame->height / 2;
    post(node, PieceEvent::Drag{cx, cy, 0, 0, 0});
    post(node, PieceEvent::Drag{cx + dx, cy + dy, dx, dy, 1});
    post(node, PieceEvent::Drag{cx + dx, cy + dy, dx, dy, 2});
}

void run_command(std::string_view command) {
    const std::vector<std::string_view> parts = split_command(command);
    // Tested before the element lookup, so an element whose id is "shot" cannot be driven from a
    // script.
    if (parts[0] == "shot") {
        const std::size_t colon = command.find(':');  // the path keeps any later colons
        save_snapshot(colon == std::string_view::npos ? std::string_view() : command.substr(colon + 1));
        return;
    }
    const std::optional<NodeId> node = tree_find_element(parts[0]);
    if (!node) {
        log_warn(kAutodriveLog, "vuro autodrive: id {} not found", debug_string(parts[0]));
        return;
    }
    // An id alone does nothing beyond the lookup and its warning.
    if (parts.size() < 2) return;
    const std::string_view verb = parts[1];
    const std::optional<std::string_view> argument =
        parts.size() > 2 ? std::optional<std::string_view>(parts[2]) : std::nullopt;
    if (verb == "tap") {
        // A tap needs the frame for its centre point and is dropped without one; a press carries
        // no position and needs none.
        if (const auto frame = tree_node_frame(*node))
            post(*node, PieceEvent::Tap{frame->width / 2, frame->height / 2});
    } else if (verb == "press") {
        post(*node, PieceEvent::Pressed{});
    } else if (verb == "drag") {
        drag(*node, argument);
    } else if (!argument) {
        // The verbs above work without an argument; the ones below are ignored when it is absent.
        return;
    } else if (verb == "text") {
        // The tree gets the text before the event is posted, so a handler that reads the node
        // finds the new text.
        tree_set_text(*node, *argument);
        post(*node, PieceEvent::TextChanged{std::string(*argument)});
    } else if (verb == "value") {
        // Text that is not a number counts as 0.
        post(*node, PieceEvent::SliderChanged{detail::parse_decimal(*argument).value_or(0)});
    } else if (verb == "toggle") {
        // Anything but the exact word "true" posts 0.
        post(*node, PieceEvent::ToggleChanged{static_cast<std::uint8_t>(*argument == "true" ? 1 : 0)});
    } else if (verb == "select") {
        // An index of -1 wraps to the largest 64-bit value in this cast.
        post(*node, PieceEvent::ItemSelected{static_cast<std::uint64_t>(app_autodrive_index(*argument))});
    }
}

}  // namespace

// Reads a whole decimal number with an optional sign: "+7" gives 7 and "-3" gives -3. Empty text,
// "3x" and values too large for 64 bits give -1, which a caller cannot tell from a written "-1".
std::int64_t app_autodrive_index(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return -1;
    std::int64_t value = 0;
    // std::from_chars accepts a minus sign but no plus, so the plus is stepped over. The text is
    // known not to be empty here.
    const char* first = text.data() + (text.front() == '+' ? 1 : 0);
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return -1;
    return value;
}

void app_autodrive(std::string_view script) {
    while (!script.empty()) {
        const std::size_t end = script.find(';');
        const std::string_view command = script.substr(0, end);
        // Empty commands, as in "a:tap;;b:press" or after a final semicolon, are passed over.
        if (!command.empty()) run_command(command);
        if (end == std::string_view::npos) break;
        script.remove_prefix(end + 1);
    }
}

}  // namespace vuro
