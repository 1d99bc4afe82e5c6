// Modifiers that give a node an identity or a behaviour rather than a new
// node: element ids (node modifiers, on the piece's own node), semantics,
// tap, hover and key handlers, a two-way focus binding and tweaks (wrap
// modifiers that act on the node the enclosed piece answered, and answer it
// in turn). Drag sources and drop targets are the exception: each wraps the
// piece in a plain container that carries the registration.
//
// Handlers and guarded callables run under the owner current at the build
// and not at all once it is gone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/core/context_menu.hpp"
#include "vuro/core/element_id.hpp"
#include "vuro/core/node_accessors.hpp"
#include "vuro/pieces/basic/node_handlers.hpp"
#include "vuro/pieces/basic/piece_text.hpp"
#include "vuro/pieces/bindings/owner_guard.hpp"
#include "vuro/pieces/modifiers/piece.hpp"
#include "vuro/reactive/signal.hpp"
#include "vuro/reactive/watch.hpp"
#include "vuro/spec/semantics.hpp"

namespace vuro::pieces {

// Sets the id on the node a decorated piece's outer node resolves to.
class ElementIdModifier final : public NodeModifier {
public:
    explicit ElementIdModifier(ElementId id) : id_(std::move(id)) {}
    void apply(NodeId node) override;
    const ElementId& id() const { return id_; }

private:
    ElementId id_;
};

// The declared id, ":" and the escaped key, kept current with the key signal.
template <class Key>
class KeyedIdModifier final : public NodeModifier {
    static_assert(std::is_same_v<Key, std::string> || std::is_same_v<Key, std::uint64_t>);

public:
    KeyedIdModifier(Signal<Key> key, const ElementIdDeclaration& declaration) : key_(key), declaration_(&declaration) {}
    void apply(NodeId node) override {
        effect_apply_on_change_new<std::string>(
            [key = key_, declaration = declaration_] {
                if constexpr (std::is_same_v<Key, std::string>)
                    return tree_element_id_keyed_string(*declaration, key.get()).text;
                else
                    return tree_element_id_keyed_u64(*declaration, key.get()).text;
            },
            [node](const std::string& id) { tree_set_element_id_resolved(node, id); });
    }

private:
    Signal<Key> key_;
    const ElementIdDeclaration* declaration_;
};

// An accessibility description. Texts left absent and a tri-state left
// absent keep what the node has; computed ones are kept current.
struct SemanticsSpec {
    std::optional<PieceFlag> tri_state;
    Semantics patch;  // identifier, role, role detail and flags are taken from here
    std::optional<PieceText> label;
    std::optional<PieceText> hint;
    std::optional<PieceText> value;
};

// One computed text of a description and the field it fills.
struct SemanticsBinding {
    TextFn text;
    std::optional<std::string> Semantics::*field;
};

struct SplitSemantics {
    Semantics now;                           // every computed part read once, untracked
    std::vector<SemanticsBinding> bindings;  // label, hint, value order
    std::optional<FlagFn> tri_state;
};
SplitSemantics mod_semantics_split(SemanticsSpec spec);

struct SemanticsModifier {
    OnceFn<SemanticsSpec()> describe;
};
// An element id set by a wrapper: the node is also marked as tweaked.
struct ElementIdWrapModifier {
    std::string id;
};

template <class F>
struct TapModifier {
    F on_tap;  // () or (x, y)
};
template <class F>
struct HoverModifier {
    F on_hover;  // (const PieceEvent::Hover&)
};
template <class F>
struct KeyHandlerModifier {
    F on_key;  // (std::string_view name) or (name, modifier bits) for "Escape", "ArrowDown", "ArrowUp", "Tab"
    std::optional<SharedFn<bool()>> keeps_tab;  // "Tab" comes only while it answers true
};
// Tap forms of the framework's own pieces: following a link, closing the
// popup a drawn menu belongs to, and choosing a row of that menu.
struct TapLinkModifier {
    std::string target;
};
struct TapCloseModifier {
    Signal<std::optional<std::string>> open_popup;
};
// Closes the popup, then runs the menu action with this id.
struct TapMenuRowModifier {
    Signal<std::optional<std::string>> open_popup;
    std::uint64_t action_id = 0;
};
struct FocusedModifier {
    Signal<bool> focused;
};
// The piece's own native view joins the Tab order; tapped, Enter and Space tap it.
struct TabStopModifier {
    TabStop stop = TabStop::Own;
};
template <class F>
struct TweakModifier {
    F tweak;  // (NodeId)
};
struct DragSourceModifier {
    DragDataProvider provider;
};
struct DropTargetModifier {
    DropTargetSpec spec;
};
// Takes the system back action while `condition` holds.
struct RouteModifier {
    SharedFn<bool()> condition;
    SharedFn<void()> action;
};

// The provider guarded by the current owner: no payload once it is gone.
DragDataProvider guard_drag_provider(DragDataProvider provider);
// Both callables guarded by the current owner: once it is gone a drag-over
// answers 0 and a drop is refused.
DropTargetSpec guard_drop_handlers(DropTargetSpec spec);

NodeId wrapper_build(SemanticsModifier payload, BoxedPiece inner, NodeId parent);
NodeId wrapper_build(ElementIdWrapModifier payload, BoxedPiece inner, NodeId parent);
NodeId wrapper_build(TapLinkModifier payload, BoxedPiece inner, NodeId parent);
NodeId wrapper_build(TapCloseModifier payload, BoxedPiece inner, NodeId parent);
NodeId wrapper_build(TapMenuRowModifier payload, BoxedPiece inner, NodeId parent);
NodeId wrapper_build(FocusedModifier payload, BoxedPiece inner, NodeId parent);
NodeId wrapper_build(TabStopModifier payload, BoxedPiece inner, NodeId parent);
NodeId wrapper_build(DragSourceModifier payload, BoxedPiece inner, NodeId parent);
NodeId wrapper_build(DropTargetModifier payload, BoxedPiece inner, NodeId parent);
// Creates no node: registers the claim for the parent, then builds the piece there.
NodeId wrapper_build(RouteModifier payload, BoxedPiece inner, NodeId parent);

namespace detail {
// Adds the node, and the nearest node with a native view when it differs, to
// the nodes that receive Escape and the arrow keys.
void register_key_input(NodeId node, std::optional<SharedFn<bool()>> keeps_tab = std::nullopt);
}  // namespace detail

template <class F>
NodeId wrapper_build(TapModifier<F> payload, BoxedPiece inner, NodeId parent) {
    const NodeId node = build_boxed(std::move(inner), parent);
    tree_enable_event(node);
    install_tap(node, std::move(payload.on_tap));
    return node;
}

template <class F>
NodeId wrapper_build(HoverModifier<F> payload, BoxedPiece inner, NodeId parent) {
    const NodeId node = build_boxed(std::move(inner), parent);
    tree_enable_hover_event(node);
    struct_handler_install(node, [on_hover = std::move(payload.on_hover)](const PieceEvent& event) mutable {
        if (const auto* hover = event.get<PieceEvent::Hover>()) on_hover(*hover);
    });
    return node;
}

template <class F>
NodeId wrapper_build(KeyHandlerModifier<F> payload, BoxedPiece inner, NodeId parent) {
    const NodeId node = build_boxed(std::move(inner), parent);
    detail::register_key_input(node, std::move(payload.keeps_tab));
    struct_handler_install(node, [on_key = std::move(payload.on_key)](const PieceEvent& event) mutable {
        const auto* key = event.get<PieceEvent::Key>();
        if (key == nullptr) return;
        if constexpr (std::is_invocable_v<F&, std::string_view, std::uint8_t>) {
            on_key(std::string_view(key->name), key->modifiers);
        } else {
            on_key(std::string_view(key->name));
        }
    });
    return node;
}

template <class F>
NodeId wrapper_build(TweakModifier<F> payload, BoxedPiece inner, NodeId parent) {
    const NodeId node = build_boxed(std::move(inner), parent);
    payload.tweak(node);
    tree_mark_tweaked(node);
    return node;
}

}  // namespace vuro::pieces
