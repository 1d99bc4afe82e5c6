// The native tree host's semantics facet: semantics, gestures and focus
// forwarded to native views, the handlers and links that events follow, the
// element ids, scrolling to a node, and the read-only queries. Its state: the
// handlers, enabled gesture kinds and links of each node, and the set of
// element-id bases ever named (the menu facet adds to it too).
#pragma once

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "vuro/core/backend/elements.hpp"
#include "vuro/core/backend/semantics.hpp"
#include "vuro/core/host/semantics.hpp"
#include "vuro/core/native/node_table.hpp"

namespace vuro {

struct SemanticsState {
    std::unordered_map<NodeId, std::vector<SharedNodeHandler>> handlers;
    std::unordered_map<NodeId, std::vector<GestureKind>> event_kinds;
    std::unordered_map<NodeId, NodeId> links;
    std::unordered_map<NodeId, NodeId> reverse_links;
    std::set<std::string> element_ids;
};

class NativeSemantics : public virtual TreeSemantics, private NodeRecordKeeper {
public:
    NativeSemantics(NodeTable& table, TkSemantics& semantics, TkElements& elements);

    void set_semantics(NodeId node, Semantics semantics) override;
    void announce(std::string text, std::uint8_t priority) override;
    void enable_gesture(NodeId node, GestureKind kind) override;
    void set_focused(NodeId node, bool focused) override;
    void set_focusable(NodeId node, TabStop stop) override;
    void note_focus(NodeId node, bool focused) override;

    void add_handler(NodeId node, SharedNodeHandler handler) override;
    std::vector<SharedNodeHandler> handlers_of(NodeId node) override;
    std::optional<NodeId> native_target(NodeId node) override;
    std::vector<NodeId> wrapper_chain(NodeId node) override;
    std::optional<NodeId> event_target(NodeId node, GestureKind kind) override;
    void link_node(NodeId inner, NodeId outer) override;
    void link_both_ways(NodeId outer, NodeId inner) override;
    NodeId resolve_link(NodeId node) override;

    void set_element_id(NodeId node, std::string id) override;
    std::vector<std::string> element_ids() override;
    std::optional<std::string> element_id_of(NodeId node) override;
    std::optional<NodeId> find_by_element_id(std::string_view id) override;
    std::vector<ElementSnapshot> identified_elements() override;
    std::vector<std::string> mounted_element_ids() override;

    bool scroll(NodeId node, ScrollTarget target, bool animated) override;
    bool scroll_reveal(NodeId node, bool animated) override;

    void notify_nav_path(std::string_view path) override;
    std::size_t child_count(NodeId node) override;
    std::optional<NodeId> first_child(NodeId node) override;
    std::optional<NodeId> parent_of(NodeId node) override;
    std::optional<std::string_view> node_kind(NodeId node) override;
    std::optional<AnyBox> native_handle_of(NodeId node) override;
    std::optional<Rect> frame_of(NodeId node) override;
    std::optional<NodeStateSnapshot> node_state_of(NodeId node) override;
    std::optional<Semantics> semantics_of(NodeId node) override;
    std::optional<NativeState> native_state_of(NodeId node) override;
    bool reserved_flag_query() override;

protected:
    // The element-id set, shared with the menu facet.
    std::set<std::string>& element_id_set() { return state_.element_ids; }

private:
    void forget_node(NodeId node, std::vector<NodeId>& more) override;

    NodeTable& table_;
    TkSemantics& semantics_;
    TkElements& elements_;
    SemanticsState state_;
};

}  // namespace vuro
