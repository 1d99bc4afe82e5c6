// The decorated builder: a piece with the modifiers its view asked for, in
// three ordered lists. Wrap modifiers enclose the piece, the first added
// innermost; inner node modifiers act on the piece's own node; outer node
// modifiers act on the outermost node. Every operation takes the builder by
// value, appends exactly one modifier and hands the builder back, so a view
// reads as a piece, its modifiers, its children:
//
//   decorate(title).padding_all(8).background(card).id(kTitleId)
//
// Nothing touches the tree until the builder is mounted (`decorated_mount`,
// which is also its `build`): the wrappers are folded around the piece, the
// outermost is built under the parent, the piece's own node is linked to the
// outermost node when wrappers were present, and the outer list is applied.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/core/context_menu.hpp"
#include "vuro/core/element_id.hpp"
#include "vuro/core/menu_item.hpp"
#include "vuro/pieces/menus/context_menu.hpp"
#include "vuro/pieces/modifiers/behaviour_modifiers.hpp"
#include "vuro/pieces/modifiers/container_modifiers.hpp"
#include "vuro/pieces/modifiers/layout_modifiers.hpp"
#include "vuro/pieces/modifiers/piece.hpp"
#include "vuro/pieces/modifiers/sidebar_symbols.hpp"
#include "vuro/pieces/modifiers/wrapper.hpp"

namespace vuro::pieces {

template <PieceRecord P>
class DecoratedBuilder;

// Rows of a row store (structure/row_modifiers.hpp).
template <class Row>
class RowStore;
template <class T, class K>
struct CellSignals;
template <class Row>
struct RowMenuSource;
template <class Row>
struct ContextMenuModifier;
template <class Row>
struct RowElementIdModifier;
// A row's menu entries and its element id, by the row's key text.
using RowMenuEntries = SharedFn<std::vector<MenuItem>(const std::string&)>;
using RowIdFn = SharedFn<std::optional<std::string>(const std::string&)>;

template <PieceRecord P>
NodeId decorated_mount(DecoratedBuilder<P> builder, NodeId parent);

// The node the piece itself produced, written once by the inner build and
// read by the mount after the outermost build returned.
using NodeCell = std::shared_ptr<std::optional<NodeId>>;

namespace detail {
// Applies each modifier to `node` in order, dropping each after its call.
void apply_node_modifiers(NodeModifiers modifiers, NodeId node);
// Folds the wrap list around `piece`, first entry innermost.
BoxedPiece fold_wraps(BoxedPiece piece, WrapModifiers wraps);
// Steps after the outermost build: the link, then the outer list.
void finish_mount(bool wrapped, const std::optional<NodeId>& inner, NodeId outer, NodeModifiers outer_modifiers);
}  // namespace detail

// Renders the piece, applies the inner list to its node in order, then
// records that node in the cell; a failure on the way leaves the cell empty.
template <PieceRecord P>
class InnerPiece final : public Piece {
public:
    InnerPiece(P piece, NodeModifiers modifiers, NodeCell cell)
        : piece_(std::move(piece)), modifiers_(std::move(modifiers)), cell_(std::move(cell)) {}
    NodeId build(NodeId parent) override {
        const NodeId node = render_piece(std::move(piece_), parent);
        detail::apply_node_modifiers(std::move(modifiers_), node);
        *cell_ = node;
        cell_.reset();
        return node;
    }

private:
    P piece_;
    NodeModifiers modifiers_;
    NodeCell cell_;
};

template <PieceRecord P>
class DecoratedBuilder {
public:
    explicit DecoratedBuilder(P piece) : piece_(std::move(piece)) {}
    DecoratedBuilder(DecoratedBuilder&&) noexcept = default;
    DecoratedBuilder& operator=(DecoratedBuilder&&) noexcept = default;

    // The mount; the builder is spent.
    NodeId build(NodeId parent) && { return decorated_mount(std::move(*this), parent); }

    // Layout.
    DecoratedBuilder padding(double top, double leading, double bottom, double trailing) && {
        return std::move(*this).wrap_with(PaddingModifier{{top, leading, bottom, trailing}});
    }
    DecoratedBuilder padding_all(double inset) && { return std::move(*this).padding(inset, inset, inset, inset); }
    DecoratedBuilder padding_step(SpacingStep step) && {
        return std::move(*this).padding_all(spacing_step_value(step));
    }
    DecoratedBuilder align(std::uint8_t alignment) && { return std::move(*this).wrap_with(AlignModifier{alignment}); }
    DecoratedBuilder fill(FillAxis axis) && { return std::move(*this).wrap_with(axis_flags_for(axis)); }
    DecoratedBuilder frame(FrameDimension width, FrameDimension height) && {
        return std::move(*this).wrap_with(FrameModifier{std::move(width), std::move(height)});
    }
    DecoratedBuilder fixed_size(double width, double height) && { return std::move(*this).frame(width, height); }
    DecoratedBuilder fixed_width(double width) && { return std::move(*this).frame(width, std::nullopt); }
    DecoratedBuilder fixed_height(double height) && { return std::move(*this).frame(std::nullopt, height); }
    DecoratedBuilder max_width(double width) && { return std::move(*this).wrap_with(MaxWidthModifier{width}); }
    DecoratedBuilder min_width(double width) && { return std::move(*this).wrap_with(MinWidthModifier{width}); }
    DecoratedBuilder aspect_ratio(double ratio) && { return std::move(*this).wrap_with(AspectRatioModifier{ratio}); }

    // Containers.
    DecoratedBuilder background(ColorSource color) && {
        return std::move(*this).wrap_with(BackgroundModifier{std::move(color)});
    }
    template <class F>
    requires std::is_invocable_r_v<Color, F&> DecoratedBuilder background_fn(F color) && {
        return std::move(*this).background(ColorFn(std::move(color)));
    }
    DecoratedBuilder corner_radius(double radius) && {
        return std::move(*this).wrap_with(CornerRadiusModifier{radius});
    }
    DecoratedBuilder card_style(double radius, ContainerStyle style) && {
        return std::move(*this).wrap_with(CardStyleModifier{radius, style});
    }
    DecoratedBuilder opacity(PieceNumber value) && {
        return std::move(*this).wrap_with(OpacityModifier{std::move(value)});
    }
    template <PieceRecord O>
    DecoratedBuilder overlay(O overlay_piece, std::uint8_t alignment) && {
        return std::move(*this).wrap_with(OverlayModifier{box_piece(std::move(overlay_piece)), alignment});
    }

    template <class F>
    DecoratedBuilder container_hook(F hook, std::uint8_t alignment) && {
        return std::move(*this).wrap_with(ContainerHookModifier{OnceFn<void(NodeId)>(std::move(hook)), alignment});
    }

    // Identity and behaviour.
    DecoratedBuilder id(ElementId element_id) && {
        inner_.push_back(std::make_unique<ElementIdModifier>(std::move(element_id)));
        return std::move(*this);
    }
    // The declared id itself.
    DecoratedBuilder id(const ElementIdDeclaration& declaration) && {
        return std::move(*this).id(ElementId{std::string(declaration.id), &declaration});
    }
    template <class Key>
    DecoratedBuilder keyed_id(Signal<Key> key, const ElementIdDeclaration& declaration) && {
        inner_.push_back(std::make_unique<KeyedIdModifier<Key>>(key, declaration));
        return std::move(*this);
    }
    template <class F>
    requires std::is_invocable_r_v<SemanticsSpec, F&> DecoratedBuilder semantics(F describe) && {
        return std::move(*this).wrap_with(SemanticsModifier{OnceFn<SemanticsSpec()>(std::move(describe))});
    }
    // Read as a heading of that level (1 the outermost), as a title is.
    DecoratedBuilder heading(std::uint8_t level) && {
        return std::move(*this).semantics([level] {
            SemanticsSpec spec;
            spec.patch.role = 5;
            spec.patch.role_detail = level;
            return spec;
        });
    }
    DecoratedBuilder accessibility_label(PieceText label) && {
        return std::move(*this).semantics([label = std::move(label)]() mutable {
            SemanticsSpec spec;
            spec.label = std::move(label);
            return spec;
        });
    }
    template <class F>
    DecoratedBuilder on_tap(F handler) && {
        return std::move(*this).wrap_with(TapModifier<F>{std::move(handler)});
    }
    template <class F>
    DecoratedBuilder on_hover(F handler) && {
        return std::move(*this).wrap_with(HoverModifier<F>{std::move(handler)});
    }
    template <class F>
    DecoratedBuilder on_key(F handler) && {
        return std::move(*this).wrap_with(KeyHandlerModifier<F>{std::move(handler), std::nullopt});
    }
    // Also Tab and Shift+Tab, while `keeps_tab` answers true: a field keeps
    // the keyboard while the list it steps through shows.
    template <class F>
    DecoratedBuilder on_key(F handler, SharedFn<bool()> keeps_tab) && {
        return std::move(*this).wrap_with(KeyHandlerModifier<F>{std::move(handler), std::move(keeps_tab)});
    }
    DecoratedBuilder focused(Signal<bool> bound) && { return std::move(*this).wrap_with(FocusedModifier{bound}); }
    DecoratedBuilder tab_stop() && { return std::move(*this).wrap_with(TabStopModifier{}); }
    // One tab of a row (a tab strip): Tab reaches the row's selected tab
    // alone, the arrow keys step to the tab beside it and tap it, and the
    // context-menu key opens the tab's menu. The selection is the one its
    // semantics give.
    DecoratedBuilder row_tab_stop() && { return std::move(*this).wrap_with(TabStopModifier{TabStop::RowTab}); }
    template <class F>
    DecoratedBuilder tweak(F tweak_fn) && {
        return std::move(*this).wrap_with(TweakModifier<F>{std::move(tweak_fn)});
    }
    DecoratedBuilder drag_source(DragDataProvider provider) && {
        return std::move(*this).wrap_with(DragSourceModifier{std::move(provider)});
    }
    DecoratedBuilder drop_target(DropTargetSpec spec) && {
        return std::move(*this).wrap_with(DropTargetModifier{std::move(spec)});
    }

    // While `condition` (() -> bool) holds, the system back action runs `action`.
    template <class C, class A>
    DecoratedBuilder route(C condition, A action) && {
        return std::move(*this).wrap_with(
            RouteModifier{SharedFn<bool()>(std::move(condition)), SharedFn<void()>(std::move(action))});
    }

    // Context menus: fixed entries, or a function asked at each request
    // (with the request point, or with nothing).
    DecoratedBuilder context_menu(PieceMenuItems items) && {
        return std::move(*this).wrap_with(ContextMenuItemsModifier{std::move(items)});
    }
    template <class F>
    DecoratedBuilder context_menu_fn(F function) && {
        return std::move(*this).wrap_with(ContextMenuFnModifier{menu_function(std::move(function))});
    }
    // A row's menu, asked of its row store when it opens.
    template <class Row>
    DecoratedBuilder context_menu(RowMenuSource<Row> source) && {
        return std::move(*this).wrap_with(
            ContextMenuModifier<Row>{std::make_shared<const RowMenuSource<Row>>(std::move(source))});
    }
    // The row's element id from `row_id`, following the row the cell shows.
    template <class Row>
    DecoratedBuilder row_element_id(std::shared_ptr<const RowStore<Row>> store, std::uint64_t key,
                                    CellSignals<Row, std::string> cell, RowIdFn row_id) && {
        return std::move(*this).wrap_with(
            RowElementIdModifier<Row>{std::move(store), key, std::move(cell), std::move(row_id)});
    }

    // The section symbols of a settings sidebar, one per section, U+001F between.
    DecoratedBuilder sidebar_symbols(std::string symbols) && {
        return std::move(*this).wrap_with(SidebarSymbolsModifier{std::move(symbols)});
    }
    // Appends to the piece's own entry list (a sidebar's declared content);
    // the modifier lists stay as they are.
    template <class E>
    requires requires(P& piece, E entry) { piece.entries.push_back(std::move(entry)); }
    DecoratedBuilder entry(E entry) && {
        piece_.entries.push_back(std::move(entry));
        return std::move(*this);
    }

    // Any modifier, for pieces that bring their own.
    template <class Payload>
    DecoratedBuilder wrap_with(Payload payload) && {
        wraps_.push_back(wrap_modifier(std::move(payload)));
        return std::move(*this);
    }
    DecoratedBuilder wrap_with(std::unique_ptr<WrapModifier> modifier) && {
        wraps_.push_back(std::move(modifier));
        return std::move(*this);
    }
    DecoratedBuilder inner_with(std::unique_ptr<NodeModifier> modifier) && {
        inner_.push_back(std::move(modifier));
        return std::move(*this);
    }
    DecoratedBuilder outer_with(std::unique_ptr<NodeModifier> modifier) && {
        outer_.push_back(std::move(modifier));
        return std::move(*this);
    }

    const WrapModifiers& wraps() const { return wraps_; }
    const NodeModifiers& inner_modifiers() const { return inner_; }
    const NodeModifiers& outer_modifiers() const { return outer_; }

private:
    friend NodeId decorated_mount<P>(DecoratedBuilder<P> builder, NodeId parent);

    P piece_;
    WrapModifiers wraps_;
    NodeModifiers inner_;
    NodeModifiers outer_;
};

// Starts a builder with no modifiers.
template <PieceRecord P>
DecoratedBuilder<std::remove_cvref_t<P>> decorate(P&& piece) {
    return DecoratedBuilder<std::remove_cvref_t<P>>(std::forward<P>(piece));
}

template <PieceRecord P>
NodeId decorated_mount(DecoratedBuilder<P> builder, NodeId parent) {
    const bool wrapped = !builder.wraps_.empty();
    auto cell = std::make_shared<std::optional<NodeId>>();
    BoxedPiece piece = std::make_unique<InnerPiece<P>>(std::move(builder.piece_), std::move(builder.inner_), cell);
    piece = detail::fold_wraps(std::move(piece), std::move(builder.wraps_));
    NodeModifiers outer = std::move(builder.outer_);
    const NodeId outer_node = build_boxed(std::move(piece), parent);
    detail::finish_mount(wrapped, *cell, outer_node, std::move(outer));
    return outer_node;
}

namespace detail {
template <PieceRecord P>
class RecordingBuilderPiece final : public Piece {
public:
    RecordingBuilderPiece(DecoratedBuilder<P> builder, NodeCell cell, std::vector<OnceFn<void(NodeId)>> actions)
        : builder_(std::move(builder)), cell_(std::move(cell)), actions_(std::move(actions)) {}
    NodeId build(NodeId parent) override {
        const NodeId node = decorated_mount(std::move(builder_), parent);
        for (auto& action : actions_) std::exchange(action, nullptr)(node);
        *cell_ = node;
        return node;
    }

private:
    DecoratedBuilder<P> builder_;
    NodeCell cell_;
    std::vector<OnceFn<void(NodeId)>> actions_;
};
}  // namespace detail

// The builder as a boxed piece that, once mounted, runs `actions` on the
// node it answers and records that node in `cell`, so the caller can reach
// the built node later.
template <PieceRecord P>
BoxedPiece box_recording(DecoratedBuilder<P> builder, NodeCell cell, std::vector<OnceFn<void(NodeId)>> actions = {}) {
    return std::make_unique<detail::RecordingBuilderPiece<P>>(std::move(builder), std::move(cell), std::move(actions));
}

}  // namespace vuro::pieces
