/*
 * Builds label and link nodes. A label turns its text, plain or markdown, into text plus style
 * runs, checks the runs, mounts the node, and then binds text and colour so later changes arrive
 * as updates. A link takes one of two paths by platform capability: at level 0 it becomes a label
 * with one hyperlink run over its whole text, and otherwise a decorated label with a tap modifier
 * and the button role.
 */
#include "vuro/pieces/basic/label.hpp"

#include <array>
#include <memory>
#include <utility>

#include "vuro/base/log.hpp"
#include "vuro/core/piece_props.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/pieces/basic/node_handlers.hpp"
#include "vuro/pieces/basic/source_bindings.hpp"
#include "vuro/pieces/modifiers/behaviour_modifiers.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/spec/markdown.hpp"

namespace vuro::pieces {

namespace {

// Indexed by the style code, 0 to 10; label_text_size uses the font's own size for any code past
// the end.
constexpr std::array<double, 11> kStyleSizes{28, 20, 18, 16, 14, 12, 14, 13, 12, 12, 11};
// Indexed by the weight code and not fully ascending: code 0 is 200 and code 1 is 100, so the
// order must not be tidied.
constexpr std::array<std::uint16_t, 9> kCodeWeights{200, 100, 300, 400, 500, 600, 700, 800, 900};

ColorFn* color_callable(PieceColor& color) { return std::get_if<ColorFn>(&color); }

std::optional<Color> read_color(const PieceColor& color) {
    if (const auto* fixed = std::get_if<Color>(&color)) return *fixed;
    if (const auto* fn = std::get_if<ColorFn>(&color)) return read_untracked(*fn);
    return std::nullopt;
}

LabelStyle props_style(const LabelPiece& piece) {
    return LabelStyle{piece.style.style,
                      piece.style.size,
                      piece.style.family,
                      piece.italic,
                      piece.strikethrough ? std::uint8_t{1} : std::uint8_t{0},
                      piece.weight};
}

// The single hyperlink run a link puts over its whole text.
LabelRun link_run(const LabelPiece& label, std::optional<Color> color, std::string target, std::size_t length) {
    LabelRun run;
    run.color = color;
    run.font = label.style;
    run.scale = label.size_factor;
    run.italic = label.italic;
    // Codes from 9 up name no weight, so the run's weight is left unset.
    if (label.weight < 9) run.weight = static_cast<FontWeight>(label.weight);
    run.link = std::move(target);
    // The end is a byte count, taken from the string's size, so it must be computed again whenever
    // the text changes.
    run.end = length;
    return run;
}

SharedLabelRuns share_runs(std::vector<LabelRun> runs) {
    return std::make_shared<const std::vector<LabelRun>>(std::move(runs));
}

}  // namespace

double label_text_size(const LabelFont& style) {
    return style.style < kStyleSizes.size() ? kStyleSizes[style.style] : style.size;
}

// A code below 9 decides alone, so code 6 gives 700. Otherwise the style decides: with code 9,
// styles 0, 1, 3 and 4 give 600 and the rest, such as style 2, give 400.
std::uint16_t label_font_weight(std::uint8_t code, const LabelFont& style) {
    if (code < kCodeWeights.size()) return kCodeWeights[code];
    const bool semibold = style.style <= 1 || style.style == 3 || style.style == 4;
    return semibold ? 600 : 400;
}

NodeId piece_label_render(LabelPiece piece, NodeId parent) {
    StyledText styled;
    if (piece.markdown) {
        styled = spec_markdown_to_runs(struct_piece_text_resolve(piece.text), piece.style);
    } else {
        styled.text = struct_piece_text_resolve(piece.text);
        styled.runs = piece.runs;
    }
    // Runs that do not fit the text are dropped as a whole, and the text is still shown.
    if (auto problem = spec_label_runs_check(styled.text, styled.runs)) {
        log_warn("vuro_pieces::leaves", "label runs ignored — {}; the text renders unstyled", *problem);
        styled.runs.clear();
    }
    LabelProps props;
    props.text = std::move(styled.text);
    props.style = props_style(piece);
    props.color = read_color(piece.color);
    props.size_factor = piece.size_factor;
    props.third_flag = piece.third_flag;
    if (!styled.runs.empty()) props.runs = std::make_shared<const std::vector<LabelRun>>(std::move(styled.runs));
    props.field = piece.field;
    props.secondary = piece.secondary;
    props.wrap = piece.wrap;
    props.max_lines = piece.max_lines;
    props.alignment = piece.alignment;
    props.text_direction = piece.text_direction;
    const NodeId node = app_mount_leaf_node(parent, "vuro.label", AnyBox(std::move(props)), {}, 0);

    bool has_link_run = false;
    // Looks at the runs given on the piece, since the styled ones have been moved into the props.
    // Markdown gets the handler regardless, because a later text may bring links that the first
    // one lacks.
    for (const LabelRun& run : piece.runs) has_link_run = has_link_run || run.link.has_value();
    if (piece.on_link || piece.markdown || has_link_run) install_label_link(node, piece.on_link);

    if (piece.markdown) {
        // Markdown is parsed again for each new text, and text and runs travel in one update so
        // that the runs match the text they were made for.
        struct_piece_text_bind(piece.text, node, true, [style = piece.style](const std::string& text) {
            StyledText next = spec_markdown_to_runs(text, style);
            return AnyBox(
                LabelUpdate{LabelUpdate::TextWithRuns{std::move(next.text), share_runs(std::move(next.runs))}});
        });
    } else {
        struct_piece_text_bind(piece.text, node, true,
                               [](const std::string& text) { return AnyBox(LabelUpdate{LabelUpdate::Text{text}}); });
    }
    if (color_callable(piece.color) != nullptr)
        struct_color_bind(piece.color, node,
                          [](const Color& color) { return AnyBox(LabelUpdate{LabelUpdate::Tint{color}}); });
    return node;
}

NodeId piece_link_render(LinkPiece piece, NodeId parent) {
    LabelPiece& label = piece.label;
    // At level 0 the link is drawn as a run inside the label itself.
    if (tree_capability_level(kLinkCapability) == 0) {
        const std::string text = struct_piece_text_resolve(label.text);
        const std::optional<Color> color = read_color(label.color);
        label.runs = {link_run(label, color, piece.target, text.size())};
        label.markdown = false;
        // The original source is set aside and the label gets a fixed string. Otherwise
        // piece_label_render would bind the source too and send plain Text updates without the
        // link run.
        PieceText source = std::move(label.text);
        label.text = text;
        // The run's colour is the one read at build: a computed link colour
        // is followed by the colour binding, not by the run.
        LabelPiece shape = label;
        // Only the font, scale, italic and weight of this copy are used, so it need not keep the
        // text.
        shape.text = std::string();
        const NodeId node = piece_label_render(std::move(label), parent);
        // Each new text gets a fresh run with the new length, since the old end would no longer
        // match.
        struct_piece_text_bind(
            source, node, true, [shape = std::move(shape), color, target = piece.target](const std::string& next) {
                std::vector<LabelRun> runs{link_run(shape, color, target, next.size())};
                return AnyBox(LabelUpdate{LabelUpdate::TextWithRuns{next, share_runs(std::move(runs))}});
            });
        // The link run already made the label answer LinkActivated; this adds the same target for
        // a Tap event.
        install_link_tap(node, piece.target);
        return node;
    }
    // The accent is only a default: a fixed or computed colour set on the label is kept.
    if (std::holds_alternative<std::monostate>(label.color)) label.color = kLinkAccent;
    return render_piece(decorate(std::move(label)).wrap_with(TapLinkModifier{std::move(piece.target)}).semantics([] {
        SemanticsSpec spec;
        spec.patch.role = 1;  // button
        return spec;
    }),
                        parent);
}

NodeId LabelPiece::build(NodeId parent) && { return piece_label_render(std::move(*this), parent); }
NodeId LinkPiece::build(NodeId parent) && { return piece_link_render(std::move(*this), parent); }

}  // namespace vuro::pieces
