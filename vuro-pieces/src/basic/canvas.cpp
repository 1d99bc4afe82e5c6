/*
 * Mounts a canvas leaf and keeps its drawing current as a list of commands. One effect runs the
 * draw callback over the node's own frame, moved to the origin, and sends the list to the tree
 * only when it differs from the last one sent. A Resized event fires the trigger that makes the
 * effect run again.
 */
#include "vuro/pieces/basic/canvas.hpp"

#include <optional>

#include "vuro/base/ref_cell.hpp"
#include "vuro/core/node_accessors.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/pieces/basic/canvas_handlers.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/trigger.hpp"

namespace vuro::pieces {

bool canvas_commands_equal(const std::vector<CanvasCommand>& a, const std::vector<CanvasCommand>& b) { return a == b; }

void canvas_stroke_shape(std::vector<CanvasCommand>& commands, CanvasShape shape, Color color, double width) {
    StrokeStyle style;
    style.width = width;
    commands.push_back(
        CanvasCommand{CanvasCommand::StrokeShape{std::move(shape), style, CanvasPaint{CanvasPaint::Solid{color}}}});
}

NodeId canvas_mount(NodeId parent, CanvasDraw draw, LayoutParams params) {
    const NodeId node = app_mount_leaf_node(parent, "vuro.canvas", AnyBox(std::vector<CanvasCommand>{}), params, 0);
    const Trigger redraw = reactive_trigger_new();
    install_canvas_resize(node, redraw);
    auto last = std::make_shared<RefCell<std::optional<std::vector<CanvasCommand>>>>();
    reactive_effect_new(
        [redraw, node, draw = std::move(draw), last] {
            // Ties the effect to the resize handler, so the frame below is read again after each
            // Resized event.
            reactive_track(redraw.key);
            const std::optional<Rect> frame = tree_node_frame(node);
            const Rect rect{0, 0, frame ? frame->width : 0, frame ? frame->height : 0};
            std::vector<CanvasCommand> commands;
            draw(commands, rect);
            {
                // Nothing is stored before the first run, so even an empty drawing is sent once.
                // The block ends this borrow before the cell is borrowed for writing.
                const auto sent = last->borrow();
                if (*sent && canvas_commands_equal(**sent, commands)) return;
            }
            *last->borrow_mut() = commands;
            tree_set_canvas_commands(node, std::move(commands));
        },
        0);
    return node;
}

}  // namespace vuro::pieces
