/*
 * Keeps what is attached to nodes beyond their structure (semantics, element ids, gestures,
 * handlers, focus and links) and answers queries about it. Part of this lives in the node records
 * and part in the maps of `state_`, keyed by node id and cleared by forget_node. A gesture or
 * focus request on a node without its own native view goes to the view that native_chain finds.
 * Links join a piece's inner node to the outer node drawn round it, and events, focus and
 * scrolling follow them upward.
 */
#include "vuro/core/native/semantics.hpp"

#include <algorithm>
#include <utility>

#include "internal.hpp"
#include "vuro/base/format.hpp"
#include "vuro/base/log.hpp"
#include "vuro/base/overloaded.hpp"
#include "vuro/core/appearance.hpp"
#include "vuro/core/conformance.hpp"
#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/direction.hpp"
#include "vuro/core/element_id.hpp"
#include "vuro/core/window_registry.hpp"

namespace vuro {

using detail::kChainLimit;
using detail::kTreeTarget;

NativeSemantics::NativeSemantics(NodeTable& table, TkSemantics& semantics, TkElements& elements)
    : table_(table), semantics_(semantics), elements_(elements) {
    // Being a keeper is what lets the table reach forget_node, without which the maps would hold
    // on to entries of nodes that are gone.
    table_.add_keeper(*this);
}

// Only entries keyed by this node go. Another node's link may still point at it, which is why
// resolve_link and scroll_reveal check that a link's end is live before using it. The set of
// element ids is kept too.
void NativeSemantics::forget_node(NodeId node, std::vector<NodeId>&) {
    state_.handlers.erase(node);
    state_.event_kinds.erase(node);
    state_.links.erase(node);
    state_.reverse_links.erase(node);
}

void NativeSemantics::set_semantics(NodeId node, Semantics semantics) {
    TreeNode* record = table_.live(node);
    if (record == nullptr) return;
    // The new semantics are merged into the stored ones, and the native element is then given the
    // merged whole rather than just the patch.
    spec_semantics_merge(record->semantics, semantics);
    // A canvas has no text of its own to mirror, so what it says to accessibility stands in for
    // it: the value first, the label only when there is no value.
    if (record->kind == "vuro.canvas") {
        if (record->semantics.value)
            record->text = *record->semantics.value;
        else if (record->semantics.label)
            record->text = *record->semantics.label;
    }
    if (record->native) semantics_.tk_apply_semantics(record->native_handle, record->semantics);
}

void NativeSemantics::announce(std::string text, std::uint8_t priority) {
    if (tree_conformance_record_announcement(text)) return;  // a conformance step asserts it instead
    semantics_.tk_announce(text, priority);
}

// Records the gesture on the node, then turns it on at the native view that will receive it. The
// record is made even if no view is found, as event_target relies on it to decide which node an
// event belongs to.
void NativeSemantics::enable_gesture(NodeId node, GestureKind kind) {
    auto& kinds = state_.event_kinds[node];
    // A kind is noted once per node, but a repeated call still goes on to the toolkit below.
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
    if (table_.live(node) == nullptr) return;
    const ChainSearch search = table_.native_chain(node);
    if (!search.target) {
        // A chain broken by a stale node gives up without a warning; the message is for nodes that
        // really have no view above or at them.
        if (!search.met_stale)
            log_warn(kTreeTarget,
                     "enable_gesture({}) found no native view under the target node — the gesture will not fire "
                     "natively (attach it to a piece with a native handle)",
                     gesture_kind_name(kind));
        return;
    }
    const TreeNode& target = *table_.live(*search.target);
    // This is advice only, and the gesture is still enabled below. The level is tested here so
    // that the id texts are not built when warnings are off.
    if (kind == GestureKind::Tap && target.kind == "vuro.button" && log_enabled(Level::Warn))
        log_warn(kTreeTarget,
                 "tap gesture attached to native button {} (id: {}): use .action(...) instead of .on_tap(...) or "
                 ".on_tap_at(...). A separate gesture recognizer can delay pressed feedback and bypass native "
                 "keyboard, accessibility, and disabled behavior",
                 node_id_text(*search.target), debug_option(target.element_id));
    // The view may belong to another node, so the toolkit also gets the node the gesture was asked
    // for.
    semantics_.tk_enable_gesture(target.native_handle, node, kind);
}

void NativeSemantics::set_focused(NodeId node, bool focused) {
    if (const std::optional<NodeId> target = native_target(node))
        semantics_.tk_set_focused(table_.live(*target)->native_handle, node, focused);
}

void NativeSemantics::set_focusable(NodeId node, TabStop stop) {
    if (table_.live(node) == nullptr) return;
    const ChainSearch search = table_.native_chain(node);
    // Unlike tk_enable_gesture, this call names the node that owns the view, not the one the
    // caller passed.
    if (search.target)
        return semantics_.tk_set_focusable(table_.live(*search.target)->native_handle, *search.target, stop);
    if (!search.met_stale)
        log_warn(kTreeTarget,
                 "set_focusable found no native view under the target node — the piece will not join the focus order");
}

// Spreads a focus change over the nodes that make up one piece: the node, the wrappers round it,
// the inner nodes linked to any of these, and the single-child chain below. A query on whichever
// of them carries the element id then gets the same answer.
void NativeSemantics::note_focus(NodeId node, bool focused) {
    TreeNode* record = table_.live(node);
    if (record == nullptr) return;
    const std::uint8_t flag = focused ? 1 : 0;
    record->focused = flag;
    std::vector<NodeId> around = wrapper_chain(node);
    for (NodeId wrapper : around) table_.live(wrapper)->focused = flag;
    // A decorated piece's element id lies on the piece's own node, linked to
    // its outer node, and a native wrapper (a background) may stand between
    // them: the keyboard is on the piece as a whole.
    around.push_back(node);
    // Links are stored from inner to outer, so finding the inner nodes of a given outer node means
    // looking through all of them.
    for (const auto& [inner, outer] : state_.links) {
        if (std::find(around.begin(), around.end(), outer) == around.end()) continue;
        if (TreeNode* linked = table_.live(inner)) linked->focused = flag;
    }
    // Goes down while there is exactly one child and stops after the first native node. With a
    // plain child A holding a native B, both A and B are marked and nothing below B is.
    NodeId current = node;
    for (std::size_t step = 0; step < kChainLimit; ++step) {
        const TreeNode* at = table_.live(current);
        if (at == nullptr || at->children.size() != 1) break;
        current = at->children.front();
        TreeNode* below = table_.live(current);
        if (below == nullptr) break;
        below->focused = flag;
        if (below->native) break;
    }
    CoreThreadState& state = tree_core_state();
    if (focused)
        state.focused_node = node;
    else if (state.focused_node == node)
        state.focused_node = NodeId{};
}

// A node may have several handlers, kept in the order they were added.
void NativeSemantics::add_handler(NodeId node, SharedNodeHandler handler) {
    state_.handlers[node].push_back(std::move(handler));
}

std::vector<SharedNodeHandler> NativeSemantics::handlers_of(NodeId node) {
    const auto it = state_.handlers.find(node);
    // The caller gets its own copy of the list, so a handler that adds another while the list is
    // being run does not disturb the loop.
    return it != state_.handlers.end() ? it->second : std::vector<SharedNodeHandler>{};
}

std::optional<NodeId> NativeSemantics::native_target(NodeId node) { return table_.native_chain(node).target; }

// Lists the parents that only wrap this node, nearest first and without the node itself. A wrapper
// has no native view and exactly one child; a native parent or one with siblings ends the chain.
// The ids were live when collected, and note_focus relies on that to use them unchecked. The step
// limit and the self-parent tests keep a bad parent link from looping.
std::vector<NodeId> NativeSemantics::wrapper_chain(NodeId node) {
    std::vector<NodeId> chain;
    NodeId current = node;
    while (chain.size() < kChainLimit) {
        const TreeNode* record = table_.live(current);
        if (record == nullptr) break;
        const NodeId parent = record->parent;
        const TreeNode* parent_node = table_.live(parent);
        if (parent_node == nullptr || parent_node->native || parent_node->children.size() != 1 || parent == node ||
            parent == current)
            break;
        chain.push_back(parent);
        current = parent;
    }
    return chain;
}

// Finds the node on which this kind of gesture was enabled, for an event that arrived at `node`.
// It tries the node itself, then the ancestors up to the end of its links, then the plain wrappers
// above the last node reached.
std::optional<NodeId> NativeSemantics::event_target(NodeId node, GestureKind kind) {
    const auto enabled = [&](NodeId id) {
        const auto it = state_.event_kinds.find(id);
        return it != state_.event_kinds.end() &&
               std::find(it->second.begin(), it->second.end(), kind) != it->second.end();
    };
    if (enabled(node)) return node;
    NodeId stop = node;
    // Climbs parent by parent, not straight to the link's end, so nodes between inner and outer
    // are asked too. With N linked to O and P between them, P is tried, then O. This climb passes
    // native nodes and nodes with several children, where wrapper_chain would stop.
    if (const auto link = state_.links.find(node); link != state_.links.end()) {
        NodeId outer = link->second;
        for (NodeId current = node;;) {
            const TreeNode* record = table_.live(current);
            if (record == nullptr) break;
            const NodeId parent = record->parent;
            if (parent.is_null() || parent == current || table_.live(parent) == nullptr) break;
            current = parent;
            stop = current;
            if (enabled(current)) return current;
            if (current != outer) continue;
            // An outer node may itself be the inner node of a further piece, in which case the
            // climb goes on to that piece's outer node.
            const auto next = state_.links.find(outer);
            if (next == state_.links.end()) break;
            outer = next->second;
        }
    }
    // Starts from the last node climbed to, or from the node itself if it had no link.
    for (NodeId wrapper : wrapper_chain(stop))
        if (enabled(wrapper)) return wrapper;
    return std::nullopt;
}

void NativeSemantics::link_node(NodeId inner, NodeId outer) {
    // A later link for the same inner node replaces the earlier one. This direction alone is not
    // seen by resolve_link, which needs link_both_ways.
    if (inner != outer) state_.links[inner] = outer;
}

void NativeSemantics::link_both_ways(NodeId outer, NodeId inner) {
    if (outer == inner) return;
    state_.reverse_links[outer] = inner;
    state_.links[inner] = outer;
}

// Goes from an outer node to its inner one, a single step. Without a link, or when the inner node
// is no longer live, the node stands for itself.
NodeId NativeSemantics::resolve_link(NodeId node) {
    const auto it = state_.reverse_links.find(node);
    return it != state_.reverse_links.end() && table_.live(it->second) != nullptr ? it->second : node;
}

void NativeSemantics::set_element_id(NodeId node, std::string id) {
    TreeNode* record = table_.live(node);
    if (record == nullptr) return;
    // The set holds the id in the form element_id_base gives it, while the record keeps the full
    // id that find_by_element_id compares.
    state_.element_ids.emplace(element_id_base(id));
    Semantics patch;
    // Copied here, because the next line moves the id into the record.
    patch.identifier = id;
    record->element_id = std::move(id);
    spec_semantics_merge(record->semantics, patch);
    if (record->native) semantics_.tk_apply_semantics(record->native_handle, record->semantics);
}

// These are ids that have been set, whether or not their nodes still exist; mounted_element_ids
// lists the ones in the table now.
std::vector<std::string> NativeSemantics::element_ids() {
    return {state_.element_ids.begin(), state_.element_ids.end()};
}

std::optional<std::string> NativeSemantics::element_id_of(NodeId node) {
    const TreeNode* record = table_.live(node);
    return record != nullptr ? record->element_id : std::nullopt;
}

// The same id may stand in several windows, and the match in the active window wins. With "ok" in
// windows A and B and B active, the match in A climbs to A's root and is passed over, and the one
// in B is returned.
std::optional<NodeId> NativeSemantics::find_by_element_id(std::string_view id) {
    const NodeId preferred = app_window_active_root().value_or(table_.main_root());
    std::vector<NodeId> matches;
    table_.for_each([&](NodeId node, const TreeNode& record) {
        if (record.element_id && *record.element_id == id) matches.push_back(node);
    });
    for (NodeId match : matches) {
        for (NodeId current = match;;) {
            if (table_.is_root(current)) {
                if (current == preferred) return match;
                break;
            }
            const TreeNode* record = table_.live(current);
            if (record == nullptr) break;
            // A list cell can be live without a parent; the list that owns it takes the parent's
            // place, so ids inside cells still lead to a window.
            if (record->kind == "vuro.list_cell" && record->parent.is_null()) {
                const std::optional<NodeId> owner = table_.owner_of_cell(current);
                if (!owner) break;
                current = *owner;
                continue;
            }
            if (record->parent.is_null() || record->parent == current) break;
            current = record->parent;
        }
    }
    // With no match under the preferred root, the first one in table order is used, even if it
    // lies in another window or under no root.
    if (matches.empty()) return std::nullopt;
    return matches.front();
}

std::vector<ElementSnapshot> NativeSemantics::identified_elements() {
    std::vector<ElementSnapshot> elements;
    table_.for_each([&](NodeId, const TreeNode& record) {
        // A node without a native element is left out, as its native properties could not be read.
        if (!record.element_id || !record.native) return;
        elements.push_back(
            {*record.element_id, record.semantics, record.kind, elements_.tk_read_native_props(record.native_handle)});
    });
    return elements;
}

std::vector<std::string> NativeSemantics::mounted_element_ids() {
    std::vector<std::string> ids;
    table_.for_each([&](NodeId, const TreeNode& record) {
        // Takes nodes without a native element too, and an id used twice appears twice.
        if (record.element_id) ids.push_back(*record.element_id);
    });
    return ids;
}

// An element target is looked up by its id and `node` plays no part. The other targets need `node`
// itself to be a native scroll view. True means the request was sent, not that the view has moved.
bool NativeSemantics::scroll(NodeId node, ScrollTarget target, bool animated) {
    if (const auto* element = std::get_if<ScrollTarget::Element>(&target.value)) {
        const std::optional<NodeId> found = find_by_element_id(element->element_id);
        return found && scroll_reveal(*found, animated);
    }
    const TreeNode* record = table_.live(node);
    if (record == nullptr || !record->native || record->kind != "vuro.scroll") return false;
    const double fw = record->frame ? record->frame->width : 0;
    const double fh = record->frame ? record->frame->height : 0;
    // Without a known content size the content counts as being as large as the frame, and without
    // a frame as 0.
    const double cw = record->content_size ? record->content_size->width : fw;
    const double ch = record->content_size ? record->content_size->height : fh;
    // Content is placed unmirrored, so right to left the leading edge is its right end.
    const Rect left_end{0, 0, 1, 1};
    // The last unit of the content: a width of 1000 gives x 999. The lower bound keeps x from
    // going negative for content narrower than 1.
    const Rect right_end{std::max(cw - 1, 0.0), 0, 1, 1};
    const bool rtl = app_is_rtl();
    // Edges are asked for as a square of one unit, an offset as a rectangle the size of the frame.
    // An element target has already returned above; its branch is there because the visit must
    // cover each alternative.
    const Rect rect = std::visit(Overloaded{[&](const ScrollTarget::Top&) {
                                                return Rect{0, 0, 1, 1};
                                            },
                                            [&](const ScrollTarget::Leading&) { return rtl ? right_end : left_end; },
                                            [&](const ScrollTarget::Bottom&) {
                                                return Rect{0, std::max(ch - 1, 0.0), 1, 1};
                                            },
                                            [&](const ScrollTarget::Trailing&) { return rtl ? left_end : right_end; },
                                            [&](const ScrollTarget::Offset& o) {
                                                return Rect{o.x, o.y, fw, fh};
                                            },
                                            [&](const ScrollTarget::Element&) { return Rect{}; }},
                                 target.value);
    // Animation needs both the caller's wish and a system that does not ask for reduced motion.
    elements_.tk_scroll_to_rect(record->native_handle, rect, animated && !app_reduce_motion());
    return true;
}

bool NativeSemantics::scroll_reveal(NodeId node, bool animated) {
    // An element id lies on its piece's own node, the padding and
    // backgrounds drawn round it on the outer node it is linked to: the
    // piece is shown whole, not cut at its padding.
    for (std::size_t step = 0; step < kChainLimit; ++step) {
        const auto link = state_.links.find(node);
        if (link == state_.links.end() || table_.live(link->second) == nullptr) break;
        node = link->second;
    }
    const TreeNode* record = table_.live(node);
    if (record == nullptr || !record->frame) return false;
    // The frame is carried up into the coordinates of the nearest scroll view's content by adding
    // the origins of the native views between. A rect at (10, 20) in a native panel at (5, 100)
    // becomes (15, 120). A node without a native view adds nothing.
    Rect rect = *record->frame;
    for (NodeId current = node;;) {
        const NodeId parent = table_.live(current)->parent;
        const TreeNode* ancestor = table_.live(parent);
        if (ancestor == nullptr || parent == current) return false;
        // The scroll view's own origin is not added, since the rect is wanted relative to its
        // content. Only this nearest scroll view moves; any further out are left alone.
        if (ancestor->kind == "vuro.scroll") {
            if (!ancestor->native) return false;
            elements_.tk_scroll_to_rect(ancestor->native_handle, rect, animated && !app_reduce_motion());
            return true;
        }
        if (ancestor->native && ancestor->frame) {
            rect.x += ancestor->frame->x;
            rect.y += ancestor->frame->y;
        }
        current = parent;
    }
}

void NativeSemantics::notify_nav_path(std::string_view) {}

std::size_t NativeSemantics::child_count(NodeId node) {
    const TreeNode* record = table_.live(node);
    return record != nullptr ? record->children.size() : 0;
}

std::optional<NodeId> NativeSemantics::first_child(NodeId node) {
    const TreeNode* record = table_.live(node);
    if (record == nullptr || record->children.empty()) return std::nullopt;
    return record->children.front();
}

std::optional<NodeId> NativeSemantics::parent_of(NodeId node) {
    const TreeNode* record = table_.live(node);
    // A node recorded as its own parent counts as having none, which keeps callers that climb from
    // looping.
    if (record == nullptr || record->parent.is_null() || record->parent == node) return std::nullopt;
    return record->parent;
}

std::optional<std::string_view> NativeSemantics::node_kind(NodeId node) {
    const TreeNode* record = table_.live(node);
    if (record == nullptr) return std::nullopt;
    return record->kind;
}

std::optional<AnyBox> NativeSemantics::native_handle_of(NodeId node) {
    const TreeNode* record = table_.live(node);
    if (record == nullptr || !record->native) return std::nullopt;
    return AnyBox(record->native_handle);
}

std::optional<Rect> NativeSemantics::frame_of(NodeId node) {
    const TreeNode* record = table_.live(node);
    // Empty for a node that has not been laid out, and again after secure has rebuilt its element,
    // until the next pass.
    return record != nullptr ? record->frame : std::nullopt;
}

std::optional<NodeStateSnapshot> NativeSemantics::node_state_of(NodeId node) {
    const TreeNode* record = table_.live(node);
    if (record == nullptr) return std::nullopt;
    // The fields are filled by position and must follow the order of NodeStateSnapshot. Several
    // neighbours are plain flags, so a swap could compile and still report the wrong state.
    return NodeStateSnapshot{record->text_style, record->text,    record->options, record->value, record->number,
                             record->checked,    record->enabled, record->focused, record->secure};
}

std::optional<Semantics> NativeSemantics::semantics_of(NodeId node) {
    const TreeNode* record = table_.live(node);
    if (record == nullptr) return std::nullopt;
    return record->semantics;
}

// Asks the native element itself, whereas node_state_of returns the mirrored record; the two can
// differ if something changed the element directly.
std::optional<NativeState> NativeSemantics::native_state_of(NodeId node) {
    const TreeNode* record = table_.live(node);
    if (record == nullptr || !record->native) return std::nullopt;
    return elements_.tk_read_native_props(record->native_handle);
}

bool NativeSemantics::reserved_flag_query() { return false; }

}  // namespace vuro
