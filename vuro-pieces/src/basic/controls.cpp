/*
 * Builds the button, progress, divider and spacer nodes. The button and progress follow one
 * pattern: current values are read untracked into the props, the node is mounted with them, and
 * bindings then send single updates for the parts that can change. Reading untracked keeps the
 * build itself from depending on those values. The divider and spacer are fixed once mounted and
 * differ only in their layout parameters and layout.
 */
#include "vuro/pieces/basic/controls.hpp"

#include <memory>
#include <utility>
#include <vector>

#include "vuro/core/layout.hpp"
#include "vuro/core/node_accessors.hpp"
#include "vuro/core/piece_props.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/pieces/basic/node_handlers.hpp"
#include "vuro/pieces/basic/source_bindings.hpp"
#include "vuro/reactive/watch.hpp"

namespace vuro::pieces {

namespace {

constexpr std::uint8_t kTinted = 3;

// Reads a computed icon without tracking it; the effect in piece_button_render is what follows
// later changes.
ButtonIcon read_icon(const ButtonIconSource& icon) {
    if (const auto* fn = std::get_if<SharedFn<ButtonIcon()>>(&icon)) return read_untracked(*fn);
    return std::get<ButtonIcon>(icon);
}

// The native line is horizontal and turned: measure it with the axes swapped.
class VerticalDividerLayout final : public LayoutAlgorithm {
public:
    Size measure(LayoutContext& context, const std::vector<NodeId>&, ProposedSize proposal) const override {
        // For a proposal 20 wide and 200 high, the native line is asked about 200 by 20; if it
        // answers 200 by 1, this layout reports 1 by 200.
        const Size turned = context.measure_native(ProposedSize{proposal.height, proposal.width});
        return Size{turned.height, turned.width};
    }
    void place(LayoutContext&, const std::vector<NodeId>&, Rect) const override {}
    std::optional<double> baseline(LayoutContext&, const std::vector<NodeId>&, double, double) const override {
        return std::nullopt;
    }
};

}  // namespace

NodeId piece_button_render(ButtonPiece piece, NodeId parent) {
    ButtonProps props;
    props.title = struct_piece_text_resolve(piece.label);
    // A tint on the piece, fixed or computed, wins over the piece's style and forces the tinted
    // style. Only without one does the style's own tag count, and its colour is passed on only
    // when that tag is the tinted one.
    if (const auto* tint = std::get_if<Color>(&piece.tint)) {
        props.style = kTinted;
        props.tint = *tint;
    } else if (const auto* fn = std::get_if<ColorFn>(&piece.tint)) {
        props.style = kTinted;
        props.tint = read_untracked(*fn);
    } else {
        props.style = piece.style.tag;
        if (piece.style.tag == kTinted) props.tint = piece.style.tint;
    }
    const ButtonIcon icon = read_icon(piece.icon);
    props.icon = icon;
    props.icon_only = piece.icon_only;
    props.enabled = piece_flag_read_untracked(piece.enabled);
    props.checked = piece_flag_read_untracked(piece.highlighted);
    // Copied because the props are moved into the node, while the effect at the end still needs
    // the mounted title as its starting value.
    const std::string title = props.title;
    const NodeId node = app_mount_leaf_node(parent, "vuro.button", AnyBox(std::move(props)), {}, 0);

    struct_flag_bind(piece.highlighted, node, [](bool on) { return AnyBox(ButtonUpdate{ButtonUpdate::Checked{on}}); });
    // Each update carries the tinted style together with the colour, matching what the build chose
    // for a computed tint.
    struct_color_bind(piece.tint, node, [](const Color& tint) {
        return AnyBox(ButtonUpdate{ButtonUpdate::Style{kTinted, tint}});
    });
    struct_flag_bind(piece.enabled, node, [](bool on) { return AnyBox(ButtonUpdate{ButtonUpdate::Enabled{on}}); });
    // The handler receives the flag itself, not the value read above, so a press is judged by the
    // state at that time.
    if (piece.action) install_button_press(node, *piece.action, piece.enabled);

    // Picks how the title is followed. With no icon now and none computed, only the label is
    // bound. With a fixed icon and a changing label, or with a computed icon even if it is empty
    // now, label and icon are sent together. A fixed label beside a fixed icon needs no effect.
    const bool icon_is_computed = std::holds_alternative<SharedFn<ButtonIcon()>>(piece.icon);
    if (!icon && !icon_is_computed) {
        struct_piece_text_bind(piece.label, node, true,
                               [](const std::string& text) { return AnyBox(ButtonUpdate{ButtonUpdate::Label{text}}); });
    } else if (piece.label.is_dynamic() || icon_is_computed) {
        using Content = std::pair<std::string, ButtonIcon>;
        // Both sources are read in one effect, so a change in either sends a Title update holding
        // the current pair. The label and icon are moved out of the piece here, so nothing after
        // this may use them.
        effect_apply_on_change_new<Content>(
            [label = std::move(piece.label), source = std::move(piece.icon)] {
                const TextFn* text = label.callable();
                std::string now = text != nullptr ? (*text)() : *label.owned();
                const auto* fn = std::get_if<SharedFn<ButtonIcon()>>(&source);
                return Content{std::move(now), fn != nullptr ? (*fn)() : std::get<ButtonIcon>(source)};
            },
            [node](const Content& content) {
                tree_update_props_boxed(node, AnyBox(ButtonUpdate{ButtonUpdate::Title{content.first, content.second}}),
                                        true);
            },
            Content{title, icon});
    }
    return node;
}

NodeId piece_progress_render(ProgressPiece piece, NodeId parent) {
    ProgressProps props;
    if (piece.value) props.value = progress_value_initial(*piece.value);
    const bool active = piece_flag_read_untracked(piece.active);
    props.active = active;
    props.large = piece.large;
    const NodeId node = app_mount_leaf_node(parent, "vuro.progress", AnyBox(props), {}, 0);
    // Without a value, a computed active flag is followed. With a value, only the value is
    // followed, and active stays as it was read at build.
    if (!piece.value) {
        if (const auto* fn = std::get_if<FlagFn>(&piece.active)) {
            effect_apply_on_change_new<bool>([fn = *fn] { return fn(); },
                                             [node](bool on) {
                                                 tree_update_props_boxed(
                                                     node, AnyBox(ProgressUpdate{ProgressUpdate::Active{on}}), false);
                                             },
                                             active);
        }
    } else {
        struct_f64_source_bind(*piece.value, node,
                               [](double value) { return AnyBox(ProgressUpdate{ProgressUpdate::Value{value}}); });
    }
    return node;
}

NodeId piece_divider_render(std::uint8_t axis, NodeId parent) {
    LayoutParams params;
    // Axis 0 is the horizontal line, which needs no layout of its own and stretches in width. Any
    // other axis stretches in height and goes through the layout that swaps the axes.
    if (axis == 0) {
        params.expands_horizontally = 1;
        return app_mount_leaf_node(parent, "vuro.divider", AnyBox(axis), params, 0);
    }
    params.expands_vertically = 1;
    return app_mount_piece_node(parent, "vuro.divider", AnyBox(axis), std::make_shared<VerticalDividerLayout>(), params,
                                0);
}

NodeId piece_spacer_render(NodeId parent) {
    LayoutParams params;
    // The flexible mark is the only parameter set, and the node has no native piece of its own.
    params.flexible = 1;
    return app_mount_layout_node(parent, std::make_shared<PassThroughLayout>(), params, 0);
}

NodeId ButtonPiece::build(NodeId parent) && { return piece_button_render(std::move(*this), parent); }
NodeId ProgressPiece::build(NodeId parent) && { return piece_progress_render(std::move(*this), parent); }
NodeId DividerPiece::build(NodeId parent) && { return piece_divider_render(axis, parent); }
NodeId SpacerPiece::build(NodeId parent) && { return piece_spacer_render(parent); }

}  // namespace vuro::pieces
