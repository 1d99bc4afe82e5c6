/*
 * Builds image nodes from a picture source or from a symbol name. A source is resolved once,
 * untracked, for the mounted props; if it is computed, an effect reads it again and sends a Source
 * update when the picture differs. Symbols take the same route with a name that carries their
 * weight as a suffix. Computed sources are reduced to a fixed form before they reach the props or
 * the comparison.
 */
#include "vuro/pieces/basic/image.hpp"

#include <memory>
#include <utility>
#include <variant>

#include "vuro/core/container_layouts.hpp"
#include "vuro/core/node_accessors.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/pieces/basic/source_bindings.hpp"
#include "vuro/reactive/watch.hpp"

namespace vuro::pieces {

namespace {

// A computed source that yields another computed source shows nothing rather than recursing.
ImageSource static_form(ImageSource source) {
    if (std::holds_alternative<ImageSource::Dynamic>(source.value)) return {ImageSource::Named{}};
    return source;
}

// The result is never a computed source: a fixed one is returned as it is, and a computed one is
// read once and passed through static_form.
ImageSource resolve_untracked(const ImageSource& source) {
    if (const auto* dynamic = std::get_if<ImageSource::Dynamic>(&source.value)) {
        return static_form(read_untracked(dynamic->read));
    }
    return source;
}

struct SameSource {
    bool operator()(const ImageSource& a, const ImageSource& b) const { return image_source_same(a, b); }
};

void send_source(NodeId node, const ImageSource& source) {
    tree_update_props_boxed(node, AnyBox(ImageUpdate{ImageUpdate::Source{source}}), true);
}

std::optional<Color> read_tint_untracked(const PieceColor& tint) {
    if (const auto* fixed = std::get_if<Color>(&tint)) return *fixed;
    if (const auto* fn = std::get_if<ColorFn>(&tint)) return read_untracked(*fn);
    return std::nullopt;
}

}  // namespace

// Sources of different kinds always differ, even if they would show the same picture. Within a
// kind, the name, the data or the image decides.
bool image_source_same(const ImageSource& a, const ImageSource& b) {
    if (a.value.index() != b.value.index()) return false;
    if (const auto* name = std::get_if<ImageSource::Named>(&a.value))
        return name->name == std::get<ImageSource::Named>(b.value).name;
    if (const auto* shared = std::get_if<ImageSource::Shared>(&a.value))
        return shared->data == std::get<ImageSource::Shared>(b.value).data;
    if (const auto* fixed = std::get_if<ImageSource::Static>(&a.value))
        return fixed->image == std::get<ImageSource::Static>(b.value).image;
    // This makes a computed source unequal even to itself. The effect in struct_image_render does
    // not meet that case, because static_form has already replaced such sources.
    return false;  // computed sources are never compared as pictures
}

// The name "star" becomes "star__light" or "star__bold"; with any other weight it stays "star".
std::string symbol_name_with_weight(std::string name, SymbolWeight weight) {
    if (weight == SymbolWeight::Light) return name + "__light";
    if (weight == SymbolWeight::Bold) return name + "__bold";
    return name;
}

NodeId struct_image_render(ImagePiece piece, NodeId parent) {
    // Kept as a separate copy because it serves twice: in the props at mount, and as the value the
    // effect first compares against.
    ImageSource resolved = resolve_untracked(piece.source);
    ImageProps props{piece.aspect_ratio, piece.tint, resolved, piece.first_byte, piece.symbol, piece.fit};
    // Only a piece with an aspect ratio gets a layout to enforce it; otherwise the image is a
    // plain leaf.
    const NodeId node = piece.aspect_ratio
                            ? app_mount_piece_node(parent, "vuro.image", AnyBox(std::move(props)),
                                                   std::make_shared<AspectRatioLayout>(*piece.aspect_ratio), {}, 0)
                            : app_mount_leaf_node(parent, "vuro.image", AnyBox(std::move(props)), {}, 0);
    // A fixed source needs no effect, since nothing can change it after the mount.
    if (const auto* dynamic = std::get_if<ImageSource::Dynamic>(&piece.source.value)) {
        effect_apply_on_change_new<ImageSource>([read = dynamic->read] { return static_form(read()); },
                                                [node](const ImageSource& source) { send_source(node, source); },
                                                std::move(resolved), SameSource{});
    }
    return node;
}

NodeId piece_symbol_image_render(SymbolImagePiece piece, NodeId parent) {
    const SymbolWeight weight = piece.weight;
    std::string name = symbol_name_with_weight(struct_piece_text_resolve(piece.name), weight);
    ImageProps props;
    props.tint = read_tint_untracked(piece.tint);
    props.source = ImageSource{ImageSource::Named{name}};
    props.first_byte = piece.first_byte;
    props.symbol = piece.symbol;
    const NodeId node = app_mount_leaf_node(parent, "vuro.image", AnyBox(std::move(props)), {}, 0);
    // The weight is captured and added on each read, so the names compared and sent have the same
    // suffixed form as the mounted one.
    if (const TextFn* fn = piece.name.callable()) {
        effect_apply_on_change_new<std::string>(
            [fn = *fn, weight] { return symbol_name_with_weight(fn(), weight); },
            [node](const std::string& now) { send_source(node, {ImageSource::Named{now}}); }, std::move(name));
    }
    // The props hold only the colour read at build, so a computed tint depends on this binding to
    // be followed.
    struct_color_bind(piece.tint, node, [](const Color& tint) { return AnyBox(ImageUpdate{ImageUpdate::Tint{tint}}); });
    return node;
}

SymbolImagePiece symbol_image(std::string name, PieceColor tint) {
    SymbolImagePiece piece;
    piece.name = std::move(name);
    piece.tint = std::move(tint);
    return piece;
}

NodeId ImagePiece::build(NodeId parent) && { return struct_image_render(std::move(*this), parent); }
NodeId SymbolImagePiece::build(NodeId parent) && { return piece_symbol_image_render(std::move(*this), parent); }

}  // namespace vuro::pieces
