// Semantics, gestures, focus, menus, toolbars, scrolling, canvas, animation,
// native rebuilds and the application-wide theme questions.
#include <algorithm>
#include <array>
#include <utility>

#include "native_tree_host_internal.hpp"
#include "vuro/base/format.hpp"
#include "vuro/base/log.hpp"
#include "vuro/core/appearance.hpp"
#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/element_id.hpp"
#include "vuro/core/native_tree_host.hpp"

namespace vuro {

using tree_host_detail::Overloaded;
using tree_host_detail::kChainLimit;
using tree_host_detail::kTreeTarget;

namespace {

// Both values are packed as 0xRRGGBB, the layout color_of takes apart.
struct ColorPair {
    std::uint32_t light;
    std::uint32_t dark;
};
// Indexed by the role given to system_color. Entry 0 also answers for roles past the end, so the
// order matters.
constexpr std::array<ColorPair, 5> kSystemColors = {{
    {0x0A66FF, 0x3F83FF},
    {0x1D1D1F, 0xF5F5F7},
    {0x6E6E73, 0x98989D},
    {0xFFFFFF, 0x1E1E20},
    {0xF3F2F7, 0x2C2C2E},
}};

// Scales each 8-bit channel to the range 0 to 1 and makes the colour opaque. For example 0x0A66FF
// becomes 10/255, 102/255 = 0.4 and 1.0.
Color color_of(std::uint32_t rgb) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, 1.0};
}

// The single-child chain below a node, at most 16 nodes: the first native
// node, or why there is none (a stale id met on the chain is told apart).
struct ChainSearch {
    std::optional<NodeId> target;
    // Lets callers warn only when live nodes lead to no native view, and stay silent when a node
    // has died.
    bool met_stale = false;
};

}  // namespace

std::optional<bool> NativeTreeHost::system_dark_mode() { return backend_->tk_is_dark(); }

Color NativeTreeHost::system_color(std::uint8_t role) {
    // With five entries, role 4 is the last one with its own colour; role 5 and above read entry
    // 0.
    const ColorPair& pair = kSystemColors[role < kSystemColors.size() ? role : 0];
    // When the backend cannot tell whether dark mode is on, the light colour is used.
    return color_of(system_dark_mode().value_or(false) ? pair.dark : pair.light);
}

bool NativeTreeHost::reduce_motion() { return backend_->tk_reduce_motion(); }

void NativeTreeHost::set_theme(ThemeChoice theme) {
    switch (theme) {
    case ThemeChoice::Light: backend_->tk_set_theme(1); break;
    case ThemeChoice::System: backend_->tk_set_theme(0); break;
    // Any choice other than Light or System is sent as 2.
    default: backend_->tk_set_theme(2); break;
    }
}

// A text badge makes no backend call, so the badge set before it stays.
void NativeTreeHost::set_badge(AppBadge badge) {
    std::visit(Overloaded{[&](const AppBadge::None&) { backend_->tk_set_badge(0, 0); },
                          [&](const AppBadge::Count& b) { backend_->tk_set_badge(1, b.count); },
                          [&](const AppBadge::Text&) {},  // no text badges on this platform
                          [&](const AppBadge::Dot&) { backend_->tk_set_badge(2, 0); }},
               badge.value);
}

void NativeTreeHost::announce(std::string text, std::uint8_t priority) { backend_->tk_announce(text, priority); }

void NativeTreeHost::set_app_menu(std::vector<MenuItem> items) {
    // The ids are recorded first because the next step moves the items away.
    record_menu_ids(items);
    backend_->tk_set_menu_bar(std::move(items));
}

namespace {

// Starts at the node itself and steps down through only children. If A has the single child B, and
// B the single child C, which is native, the result is C; if B had two children, or none, there
// would be no target.
template <class Live>
ChainSearch search_chain(NodeId node, Live&& live) {
    NodeId current = node;
    for (std::size_t examined = 0; examined < kChainLimit; ++examined) {
        const TreeNode* record = live(current);
        if (record == nullptr) return {std::nullopt, true};
        if (record->native) return {current, false};
        if (record->children.size() != 1) return {};
        current = record->children.front();
    }
    // The limit was reached on live nodes, so this counts as no native view, not as a stale id.
    return {};
}

}  // namespace

std::optional<NodeId> NativeTreeHost::native_target(NodeId node) {
    return search_chain(node, [&](NodeId id) { return live(id); }).target;
}

// Goes the other way from search_chain: collects the non-native ancestors that have just this one
// child, nearest first. The node itself is not part of the result, and the nodes in it are live.
std::vector<NodeId> NativeTreeHost::wrapper_chain(NodeId node) {
    std::vector<NodeId> chain;
    NodeId current = node;
    while (chain.size() < kChainLimit) {
        const TreeNode* record = live(current);
        if (record == nullptr) break;
        const NodeId parent = record->parent;
        const TreeNode* parent_node = live(parent);
        // A native parent, a parent with several children or a dead one ends the chain. The last
        // two comparisons catch a parent link that leads back to the start or to itself; other
        // loops are bounded by kChainLimit.
        if (parent_node == nullptr || parent_node->native || parent_node->children.size() != 1 || parent == node ||
            parent == current)
            break;
        chain.push_back(parent);
        current = parent;
    }
    return chain;
}

// Finds the node that should get a gesture which arrived at another node. It tries the node
// itself, then its ancestors as far as links_ leads, then the plain wrappers above the last node
// reached.
std::optional<NodeId> NativeTreeHost::event_target(NodeId node, GestureKind kind) {
    const auto enabled = [&](NodeId id) {
        const auto it = event_kinds_.find(id);
        return it != event_kinds_.end() && std::find(it->second.begin(), it->second.end(), kind) != it->second.end();
    };
    if (enabled(node)) return node;
    NodeId stop = node;
    // A link names an ancestor up to which the climb may go. With links from N to P and from P to
    // Q, the nodes between N and P are tested, then P, then those up to Q, where the climb ends if
    // Q has no link of its own.
    if (const auto link = links_.find(node); link != links_.end()) {
        NodeId outer = link->second;
        for (NodeId current = node;;) {
            const TreeNode* record = live(current);
            if (record == nullptr) break;
            const NodeId parent = record->parent;
            if (parent.is_null() || parent == current || live(parent) == nullptr) break;
            current = parent;
            stop = current;
            if (enabled(current)) return current;
            // The linked node is not reached yet, so keep climbing. If it is not an ancestor at
            // all, the climb ends at the top of the tree.
            if (current != outer) continue;
            const auto next = links_.find(outer);
            if (next == links_.end()) break;
            outer = next->second;
        }
    }
    // Without a link, stop is still the node itself, so its direct wrappers are tested.
    for (NodeId wrapper : wrapper_chain(stop))
        if (enabled(wrapper)) return wrapper;
    return std::nullopt;
}

// Copies only what the patch sets. An attribute of 0 and a byte equal to kLayoutByteUnset mean
// "leave as is", so a patch cannot bring the attribute back to 0, and it can raise the flag but
// not clear it.
void NativeTreeHost::merge_layout_params(NodeId node, LayoutParamsPatch params) {
    TreeNode* record = live(node);
    if (record == nullptr) return;
    LayoutParams& target = record->layout_params;
    if (params.attribute != 0) target.attribute = params.attribute;
    if (params.attribute_a != kLayoutByteUnset) target.attribute_a = params.attribute_a;
    if (params.attribute_b != kLayoutByteUnset) target.attribute_b = params.attribute_b;
    if (params.attribute_flag) target.attribute_flag = 1;
}

void NativeTreeHost::copy_layout_flag(NodeId node, NodeId from) {
    TreeNode* record = live(node);
    if (record == nullptr) return;
    const TreeNode* source = live(from);
    // A dead source resets the flag to 0; it does not keep the old value.
    record->layout_params.ignores_vertical_insets = source != nullptr ? source->layout_params.ignores_vertical_insets : 0;
}

void NativeTreeHost::set_semantics(NodeId node, Semantics semantics) {
    TreeNode* record = live(node);
    if (record == nullptr) return;
    // The patch is merged into the stored semantics first, so the canvas text and the backend both
    // see the combined result.
    spec_semantics_merge(record->semantics, semantics);
    // A canvas mirrors its semantics in its text. The value wins over the label, and with neither
    // set the text stays as it was.
    if (record->kind == "vuro.canvas") {
        if (record->semantics.value)
            record->text = *record->semantics.value;
        else if (record->semantics.label)
            record->text = *record->semantics.label;
    }
    if (record->native) backend_->tk_apply_semantics(record->native_handle, record->semantics);
}

void NativeTreeHost::enable_gesture(NodeId node, GestureKind kind) {
    // Recorded before any check, so event_target can find the gesture even if the node has no
    // native view. A kind already listed is not added twice.
    auto& kinds = event_kinds_[node];
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
    if (live(node) == nullptr) return;
    const ChainSearch search = search_chain(node, [&](NodeId id) { return live(id); });
    if (!search.target) {
        if (!search.met_stale)
            log_warn(kTreeTarget,
                     "enable_gesture({}) found no native view under the target node — the gesture will not fire "
                     "natively (attach it to a piece with a native handle)",
                     gesture_kind_name(kind));
        return;
    }
    const TreeNode& target = *live(*search.target);
    // This only warns; the gesture is still enabled below. Testing the log level first avoids
    // building the texts when warnings are off.
    if (kind == GestureKind::Tap && target.kind == "vuro.button" && log_enabled(Level::Warn))
        log_warn(kTreeTarget,
                 "tap gesture attached to native button {} (id: {}): use .action(...) instead of .on_tap(...) or "
                 ".on_tap_at(...). A separate gesture recognizer can delay pressed feedback and bypass native "
                 "keyboard, accessibility, and disabled behavior",
                 node_id_text(*search.target), debug_option(target.element_id));
    // The handle belongs to the native view that was found, while the id is the node the gesture
    // was asked for, which may be a wrapper above that view.
    backend_->tk_enable_gesture(target.native_handle, node, kind);
}

void NativeTreeHost::set_focused(NodeId node, bool focused) {
    // The backend gets the handle of the native view and the id of the requested node. Without a
    // native view nothing happens and nothing is logged.
    if (const std::optional<NodeId> target = native_target(node))
        backend_->tk_set_focused(live(*target)->native_handle, node, focused);
}

void NativeTreeHost::set_focusable(NodeId node, bool) {
    if (live(node) == nullptr) return;
    const ChainSearch search = search_chain(node, [&](NodeId id) { return live(id); });
    // A stale id on the chain is passed over in silence, as in enable_gesture.
    if (!search.target && !search.met_stale)
        log_warn(kTreeTarget,
                 "set_focusable found no native view under the target node — the piece will not join the focus order");
}

// Spreads the focus flag over the nodes that stand for the same piece: the wrappers above and the
// single-child chain below. It then updates the thread's focused node. No backend call is made, so
// the native focus does not move.
void NativeTreeHost::note_focus(NodeId node, bool focused) {
    TreeNode* record = live(node);
    if (record == nullptr) return;
    const std::uint8_t flag = focused ? 1 : 0;
    record->focused = flag;
    // The lookup needs no null check, since wrapper_chain returns live nodes only.
    for (NodeId wrapper : wrapper_chain(node)) live(wrapper)->focused = flag;
    NodeId current = node;
    for (std::size_t step = 0; step < kChainLimit; ++step) {
        const TreeNode* at = live(current);
        if (at == nullptr || at->children.size() != 1) break;
        current = at->children.front();
        TreeNode* below = live(current);
        if (below == nullptr) break;
        below->focused = flag;
        // The first native node below is marked too, and the walk ends there.
        if (below->native) break;
    }
    CoreThreadState& state = tree_core_state();
    if (focused)
        state.focused_node = node;
    else if (state.focused_node == node)
        state.focused_node = NodeId{};
}

void NativeTreeHost::context_menu(NodeId node, std::vector<MenuItem> items) {
    const TreeNode* record = live(node);
    if (record == nullptr) return;
    const std::vector<NodeId> views = native_view_nodes_of(node);
    // The menu needs a native view to hang on. Without one it is neither stored nor are its ids
    // recorded.
    if (views.empty()) {
        log_warn(kTreeTarget, "context_menu on a subtree with no native view — menu dropped");
        return;
    }
    const NodeId target = views.front();
    record_menu_ids(items);
    // Stored under the requested node and under the native view's node, so a lookup by either id
    // finds it. The two may be the same node.
    context_menus_[node] = ContextMenu{items};
    context_menus_[target] = ContextMenu{items};
    backend_->tk_set_context_menu(live(target)->native_handle, target, std::move(items));
}

std::uint32_t NativeTreeHost::set_toolbar_items(NodeId node, std::vector<ToolbarItem> items) {
    const TreeNode* record = live(node);
    if (record == nullptr || !record->native) return 0;
    // Must run before the items are moved to the backend. Items without an id are skipped, and the
    // others are recorded by their base id.
    for (const ToolbarItem& item : items)
        if (!item.id.empty()) element_ids_.emplace(element_id_base(item.id));
    return backend_->tk_set_toolbar_items(record->native_handle, std::move(items));
}

bool NativeTreeHost::update_toolbar_item(NodeId node, ToolbarItemUpdate update) {
    const TreeNode* record = live(node);
    if (record == nullptr || !record->native) return false;
    backend_->tk_update_toolbar_item(record->native_handle, std::move(update));
    return true;
}

bool NativeTreeHost::scroll(NodeId node, ScrollTarget target, bool animated) {
    // An element target ignores the node passed in: the element is looked up by id and revealed in
    // its own nearest scroll ancestor.
    if (const auto* element = std::get_if<ScrollTarget::Element>(&target.value)) {
        const std::optional<NodeId> found = find_by_element_id(element->element_id);
        return found && scroll_reveal(*found, animated);
    }
    const TreeNode* record = live(node);
    if (record == nullptr || !record->native || record->kind != "vuro.scroll") return false;
    // Missing sizes fall back step by step: no frame means a viewport of 0 by 0, and no content
    // size means the content is as large as the viewport.
    const double fw = record->frame ? record->frame->width : 0;
    const double fh = record->frame ? record->frame->height : 0;
    const double cw = record->content_size ? record->content_size->width : fw;
    const double ch = record->content_size ? record->content_size->height : fh;
    // The edges are expressed as a 1 by 1 rectangle at the start or end of the content. With a
    // content height of 900, Bottom asks for y = 899; the max keeps y at 0 for empty content. An
    // offset uses a rectangle as large as the viewport. The element case has already returned
    // above and is here because the visit must cover each alternative.
    const Rect rect = std::visit(
        Overloaded{[&](const ScrollTarget::Top&) { return Rect{0, 0, 1, 1}; },
                   [&](const ScrollTarget::Leading&) { return Rect{0, 0, 1, 1}; },
                   [&](const ScrollTarget::Bottom&) { return Rect{0, std::max(ch - 1, 0.0), 1, 1}; },
                   [&](const ScrollTarget::Trailing&) { return Rect{std::max(cw - 1, 0.0), 0, 1, 1}; },
                   [&](const ScrollTarget::Offset& o) { return Rect{o.x, o.y, fw, fh}; },
                   [&](const ScrollTarget::Element&) { return Rect{}; }},
        target.value);
    // The caller's wish to animate gives way to the reduced motion setting.
    backend_->tk_scroll_to_rect(record->native_handle, rect, animated && !app_reduce_motion());
    return true;
}

// Walks up to the nearest scroll node and turns the node's frame into a rectangle in that node's
// content. It fails when the node has no frame yet or when no scroll node lies above it.
bool NativeTreeHost::scroll_reveal(NodeId node, bool animated) {
    const TreeNode* record = live(node);
    if (record == nullptr || !record->frame) return false;
    Rect rect = *record->frame;
    for (NodeId current = node;;) {
        // Never null: the start node was checked above, and a parent becomes current only after
        // its own lookup succeeded.
        const NodeId parent = live(current)->parent;
        const TreeNode* ancestor = live(parent);
        if (ancestor == nullptr || parent == current) return false;
        if (ancestor->kind == "vuro.scroll") {
            // The search ends at the nearest scroll node even if that one is not native; outer
            // scroll nodes are not tried.
            if (!ancestor->native) return false;
            backend_->tk_scroll_to_rect(ancestor->native_handle, rect, animated && !app_reduce_motion());
            return true;
        }
        // Only native ancestors with a frame shift the rectangle. A frame at (10, 20) inside a
        // native box at (0, 300) ends up at (10, 320), and non-native nodes in between add
        // nothing.
        if (ancestor->native && ancestor->frame) {
            rect.x += ancestor->frame->x;
            rect.y += ancestor->frame->y;
        }
        current = parent;
    }
}

void NativeTreeHost::set_canvas_commands(NodeId node, std::vector<CanvasCommand> commands) {
    const TreeNode* record = live(node);
    if (record == nullptr || !record->native) return;
    std::optional<Size> size;
    // Before the first layout there is no frame, and the backend is then given no size.
    if (record->frame) size = Size{record->frame->width, record->frame->height};
    backend_->tk_set_canvas_commands(record->native_handle, std::move(commands), size);
}

FrameRequestHandle NativeTreeHost::request_frame(NodeId node, FrameCallback callback) {
    const TreeNode* record = live(node);
    // A dead or non-native node gets an empty handle, and the callback is dropped.
    if (record == nullptr || !record->native) return {};
    return backend_->tk_request_frame(record->native_handle, std::move(callback));
}

void NativeTreeHost::set_animation(NodeId node, std::optional<AnimationSpec> animation) {
    TreeNode* record = live(node);
    if (record == nullptr) return;
    const bool had = record->animation.has_value();
    record->animation = animation;
    // The counter moves only when a node gains or loses its animation, so replacing one animation
    // by another leaves it alone. The check for 0 below keeps the unsigned count from wrapping
    // around.
    if (!had && animation) ++animated_nodes_;
    if (had && !animation && animated_nodes_ > 0) --animated_nodes_;
}

void NativeTreeHost::set_opacity(NodeId node, double opacity) {
    const TreeNode* record = live(node);
    if (record == nullptr || !record->native) return;
    backend_->tk_animate_opacity(record->native_handle, opacity, animation_for(node));
}

void NativeTreeHost::set_transform(NodeId node, NodeTransform transform) {
    const TreeNode* record = live(node);
    if (record == nullptr || !record->native) return;
    // A node that has not been placed yet passes a size of 0 by 0 along with the transform.
    const double width = record->frame ? record->frame->width : 0;
    const double height = record->frame ? record->frame->height : 0;
    backend_->tk_animate_transform(record->native_handle, transform, width, height, animation_for(node));
}

void NativeTreeHost::selectable(NodeId node, bool on) {
    TreeNode* record = live(node);
    if (record == nullptr || !record->native) return;
    const NativeRebuild rebuild = backend_->tk_set_selectable(record->native_handle, on);
    // Without a rebuild the stored handle is still the right one and nothing else has to change.
    if (!rebuild.rebuilt) return;
    if (record->tweaked)
        log_warn(kTreeTarget,
                 "`.selectable()` rebuilt this widget as a different native class, discarding an earlier tweak's "
                 "changes — apply `.selectable()` BEFORE the tweak so it runs against the widget that ships "
                 "(docs/tweaks.md).");
    // Later backend calls read the handle from the record, so it must name the new element.
    record->native_handle = rebuild.element;
}

// Works like selectable, but a rebuilt field also loses its frame and is laid out again.
void NativeTreeHost::secure(NodeId node, bool on) {
    TreeNode* record = live(node);
    if (record == nullptr || !record->native) return;
    const NativeRebuild rebuild = backend_->tk_set_secure(record->native_handle, on);
    if (!rebuild.rebuilt) return;
    if (record->tweaked)
        log_warn(kTreeTarget,
                 "a text field's `.secure()` rebuilt this widget as a different native class, discarding an earlier "
                 "tweak's changes (docs/tweaks.md).");
    record->native_handle = rebuild.element;
    record->frame.reset();  // the next pass places the new element
    // Requests the layout work that gives the new element its place, now that the old frame is
    // gone.
    invalidate_upward(node);
}

void NativeTreeHost::set_cursor(NodeId node, Cursor cursor) {
    if (const std::optional<NodeId> target = native_target(node))
        backend_->tk_set_cursor(live(*target)->native_handle, std::move(cursor));
}

void NativeTreeHost::window_drag_region(NodeId node, bool on) {
    if (const std::optional<NodeId> target = native_target(node)) {
        backend_->tk_track_element(live(*target)->native_handle, on);
        return;
    }
    log_warn(kTreeTarget,
             "window_drag_region found no native view under the target node; give the region a piece with a native "
             "view (a background, a row)");
}

// The mark makes selectable and secure warn when a rebuild throws the tweak away. A dead node is
// ignored.
void NativeTreeHost::mark_tweaked(NodeId node) {
    if (TreeNode* record = live(node)) record->tweaked = true;
}

}  // namespace vuro
