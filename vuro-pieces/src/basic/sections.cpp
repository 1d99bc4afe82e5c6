/*
 * Builds the header and footer labels of a section and runs a section's five view builders under
 * one parent.
 */
#include "vuro/pieces/basic/sections.hpp"

#include "vuro/pieces/basic/label.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"

namespace vuro::pieces {

namespace {

LabelPiece section_label(PieceText text, std::uint8_t style) {
    LabelPiece label;
    label.text = std::move(text);
    label.style.style = style;
    return label;
}

}  // namespace

BoxedPiece section_header_label(PieceText text) { return box_piece(section_label(std::move(text), 0)); }

BoxedPiece section_footer_label(PieceText text) {
    return box_piece(decorate(section_label(std::move(text), 1)).padding(0, 12, 0, 12));
}

// Views are built in array order, and each is moved out first, so what it captured is freed before
// the next one runs.
void build_five_views(std::array<OnceFn<void(NodeId)>, 5> views, NodeId parent) {
    for (OnceFn<void(NodeId)>& view : views) {
        OnceFn<void(NodeId)> call = std::move(view);  // released once it ran
        call(parent);
    }
}

}  // namespace vuro::pieces
