/*
 * Attaches behaviour to pieces: semantics, element ids, taps, focus, drag and drop, and back
 * routes. Most wrappers build the inner piece and then configure the node it returned, adding no
 * node of their own; drag and drop put a container around it, and the route wrapper registers on
 * the parent before building. Reactive semantics are applied once at build time and then followed
 * by effects, and focus is synchronised in both directions.
 */
#include "vuro/pieces/modifiers/behaviour_modifiers.hpp"

#include <memory>

#include "vuro/pieces/basic/menu_handlers.hpp"
#include "vuro/pieces/modifiers/container_modifiers.hpp"
#include "vuro/pieces/navigation/nav_scope.hpp"
#include "vuro/reactive/post.hpp"
#include "vuro/spec/key_capture.hpp"

namespace vuro::pieces {

namespace {

// Fills `field` from a text source; a computed one also yields a binding.
void semantics_text_resolve(std::optional<PieceText> source, std::optional<std::string> Semantics::*field,
                            SplitSemantics& split) {
    // An absent source leaves the field as the patch set it.
    if (!source) return;
    split.now.*field = struct_piece_text_resolve(*source);
    if (const TextFn* fn = source->callable()) split.bindings.push_back({*fn, field});
}

// Other fields stay unset, so an update carries just the text that changed.
Semantics patch_with(std::optional<std::string> Semantics::*field, std::string text) {
    Semantics patch;
    patch.*field = std::move(text);
    return patch;
}

Semantics tri_state_patch(bool value) {
    Semantics patch;
    patch.tri_state = value ? 1 : 0;
    return patch;
}

}  // namespace

// Moves the id out of the modifier, so it is meant to be applied once.
void ElementIdModifier::apply(NodeId node) { tree_set_element_id_resolved(node, std::move(id_.text)); }

// Splits a spec into the values to apply now and the functions to follow later. The patch is the
// base and the separate sources win over it: with label "A" in the patch and "B" in spec.label,
// the result is "B"; without spec.label it stays "A".
SplitSemantics mod_semantics_split(SemanticsSpec spec) {
    SplitSemantics split;
    split.now = std::move(spec.patch);
    if (spec.tri_state) {
        // Read untracked, so building a piece doesn't subscribe the surrounding effect; only a
        // function, not a fixed flag, is kept for following.
        split.now.tri_state = piece_flag_read_untracked(*spec.tri_state) ? 1 : 0;
        if (const FlagFn* fn = std::get_if<FlagFn>(&*spec.tri_state)) split.tri_state = *fn;
    }
    semantics_text_resolve(std::move(spec.label), &Semantics::label, split);
    semantics_text_resolve(std::move(spec.hint), &Semantics::hint, split);
    semantics_text_resolve(std::move(spec.value), &Semantics::value, split);
    return split;
}

NodeId wrapper_build(SemanticsModifier payload, BoxedPiece inner, NodeId parent) {
    const NodeId node = build_boxed(std::move(inner), parent);
    SplitSemantics split = mod_semantics_split(payload.describe());
    // Taken before split.now is moved away on the next line. It seeds the effect below, which then
    // sends nothing until the state differs from the one already applied.
    const bool tri_state_now = split.now.tri_state == 1;
    tree_set_semantics(node, std::move(split.now));
    if (split.tri_state)
        effect_apply_on_change_new<bool>([fn = *split.tri_state] { return fn(); },
                                         [node](bool value) { tree_set_semantics(node, tri_state_patch(value)); },
                                         tri_state_now);
    for (SemanticsBinding& binding : split.bindings) {
        // Seeds the effect with the current text, so that its first run doesn't repeat what
        // tree_set_semantics has just received.
        std::string current = read_untracked(binding.text);
        effect_apply_on_change_new<std::string>([fn = binding.text] { return fn(); },
                                                [node, field = binding.field](const std::string& text) {
                                                    tree_set_semantics(node, patch_with(field, text));
                                                },
                                                std::move(current));
    }
    return node;
}

NodeId wrapper_build(ElementIdWrapModifier payload, BoxedPiece inner, NodeId parent) {
    const NodeId node = build_boxed(std::move(inner), parent);
    tree_set_element_id(node, std::move(payload.id));
    tree_mark_tweaked(node);
    return node;
}

// The tap wrappers from here on share one pattern: build the inner piece, enable events on its
// node, then install the handler that fits the payload.
NodeId wrapper_build(TapLinkModifier payload, BoxedPiece inner, NodeId parent) {
    const NodeId node = build_boxed(std::move(inner), parent);
    tree_enable_event(node);
    install_link_tap(node, std::move(payload.target));
    return node;
}

NodeId wrapper_build(TapCloseModifier payload, BoxedPiece inner, NodeId parent) {
    const NodeId node = build_boxed(std::move(inner), parent);
    tree_enable_event(node);
    install_menu_dismiss(node, payload.open_popup);
    return node;
}

NodeId wrapper_build(TapMenuRowModifier payload, BoxedPiece inner, NodeId parent) {
    const NodeId node = build_boxed(std::move(inner), parent);
    tree_enable_event(node);
    install_menu_row(node, payload.open_popup, payload.action_id);
    return node;
}

NodeId wrapper_build(TabStopModifier payload, BoxedPiece inner, NodeId parent) {
    const NodeId node = build_boxed(std::move(inner), parent);
    tree_set_focusable(node, payload.stop);
    return node;
}

NodeId wrapper_build(FocusedModifier payload, BoxedPiece inner, NodeId parent) {
    const NodeId node = build_boxed(std::move(inner), parent);
    // What the native side last reported, or was last asked for since: a
    // request to lose the focus still on its way must not swallow a request
    // to take it back, or the loss runs last and the focus is gone.
    auto reported = std::make_shared<bool>(false);
    struct_handler_install(node, [reported, focused = payload.focused](const PieceEvent& event) {
        const auto* change = event.get<PieceEvent::FocusChanged>();
        if (change == nullptr) return;
        *reported = change->focused;
        // The report is recorded before the signal is set. The effect below then finds value and
        // report equal and returns; in the other order it would ask the tree for the focus it has
        // just announced.
        focused.set(change->focused);
    });
    // Shared so that the effect's callback can tell its first run from later ones.
    auto first_run = std::make_shared<bool>(true);
    // None: the signal is gone, and nothing is asked of the tree.
    effect_apply_on_change_new<std::optional<bool>>([focused = payload.focused] { return focused.try_get(); },
                                                    [node, reported, first_run](const std::optional<bool>& value) {
                                                        const bool first = std::exchange(*first_run, false);
                                                        // An initial false is the resting state, not a
                                                        // request to drop the focus; this matters if the
                                                        // native side has already reported true. An initial
                                                        // true does ask for the focus. Later values are
                                                        // passed on only if they differ from the last report
                                                        // or request.
                                                        if (!value || (!*value && first) || *value == *reported) return;
                                                        *reported = *value;
                                                        // Posted instead of called, so the focus doesn't
                                                        // change while the effect is still running.
                                                        post_main([node, on = *value] { tree_set_focused(node, on); });
                                                    });
    return node;
}

NodeId wrapper_build(DragSourceModifier payload, BoxedPiece inner, NodeId parent) {
    // The drag source sits on a container around the inner piece, and that container is the node
    // returned to the caller.
    const NodeId node = mod_decorator_container_node(parent);
    build_boxed(std::move(inner), node);
    tree_set_drag_source(node, guard_drag_provider(std::move(payload.provider)));
    return node;
}

NodeId wrapper_build(DropTargetModifier payload, BoxedPiece inner, NodeId parent) {
    const NodeId node = mod_decorator_container_node(parent);
    build_boxed(std::move(inner), node);
    tree_set_drop_target(node, guard_drop_handlers(std::move(payload.spec)));
    return node;
}

NodeId wrapper_build(RouteModifier payload, BoxedPiece inner, NodeId parent) {
    // Registered before the inner piece is built, so the registration of an outer route precedes
    // those of routes nested inside it. It hangs on the parent, as the node to be built doesn't
    // exist yet.
    nav_back_target_register(parent, std::move(payload.action), std::move(payload.condition));
    return build_boxed(std::move(inner), parent);
}

DragDataProvider guard_drag_provider(DragDataProvider provider) {
    // An empty provider is returned as it is; wrapping it would yield a callable that no longer
    // tests as absent.
    if (!provider) return provider;
    return mod_guard_callable<std::optional<TransferPayload>>(std::move(provider), std::optional<TransferPayload>());
}

// Rebuilds the spec field by field, so a field added to DropTargetSpec must be carried over here
// as well or it is lost.
DropTargetSpec guard_drop_handlers(DropTargetSpec spec) {
    DropTargetSpec guarded;
    guarded.accepted_types = std::move(spec.accepted_types);
    // An absent callable stays absent: the toolkit gives it its own meaning.
    if (spec.drag_over)
        guarded.drag_over = mod_guard_callable<std::uint32_t>(std::move(spec.drag_over), std::uint32_t{0});
    if (spec.drop) guarded.drop = mod_guard_callable<bool>(std::move(spec.drop), false);
    return guarded;
}

namespace detail {

// Registers the node and, if it has a different native target, that one too. The comparison keeps
// a node that is its own target from being registered twice.
void register_key_input(NodeId node, std::optional<SharedFn<bool()>> keeps_tab) {
    std::vector<NodeId> nodes{node};
    const std::optional<NodeId> native = tree_native_target(node);
    if (native && *native != node) nodes.push_back(*native);
    for (const NodeId at : nodes) {
        spec_key_capture_register(at.pack());
        if (keeps_tab) spec_key_capture_keep_tab(at.pack(), *keeps_tab);
    }
}

}  // namespace detail

}  // namespace vuro::pieces
