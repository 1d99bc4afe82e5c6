// A section is a content piece with an optional header text above it and an
// optional footer text below it, the unit grouped pages are made of. Without
// either text the content is built straight under the parent, with no column
// of its own; with one, a column holds the texts and the content in reading
// order. An empty text counts as present.
#pragma once

#include <array>
#include <optional>
#include <utility>

#include "vuro/base/callables.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/pieces/basic/piece_text.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/modifiers/piece.hpp"

namespace vuro::pieces {

// The header's plain label and the footer's padded secondary-style label.
BoxedPiece section_header_label(PieceText text);
BoxedPiece section_footer_label(PieceText text);

template <class Content>
struct Section {
    Content content;
    std::optional<PieceText> header;
    std::optional<PieceText> footer;

    NodeId build(NodeId parent) &&;
};

// Answers the content's node, or the column's when a text is present.
template <class Content>
NodeId build_section(Section<Content> section, NodeId parent) {
    if (!section.header && !section.footer) return render_piece(std::move(section.content), parent);
    BoxedPieces column;
    if (section.header) column.push_back(section_header_label(std::move(*section.header)));
    column.push_back(box_piece(std::move(section.content)));
    if (section.footer) column.push_back(section_footer_label(std::move(*section.footer)));
    return render_piece(VerticalStack<>{std::move(column), 6, StackAlignment::Start}, parent);
}

template <class Content>
NodeId Section<Content>::build(NodeId parent) && {
    return build_section(std::move(*this), parent);
}

// Five sections in a fixed order; the second and third share a content type.
template <class First, class Middle, class Fourth, class Fifth>
struct FiveSections {
    Section<First> first;
    Section<Middle> second;
    Section<Middle> third;
    Section<Fourth> fourth;
    Section<Fifth> fifth;
};

// Builds the five under the parent in order; answers the last one's node.
template <class First, class Middle, class Fourth, class Fifth>
NodeId build_five_sections(FiveSections<First, Middle, Fourth, Fifth> page, NodeId parent) {
    build_section(std::move(page.first), parent);
    build_section(std::move(page.second), parent);
    build_section(std::move(page.third), parent);
    build_section(std::move(page.fourth), parent);
    return build_section(std::move(page.fifth), parent);
}

// Calls each builder once, in order, with the parent. A builder that stops
// leaves the later ones uncalled; they are dropped with the array.
void build_five_views(std::array<OnceFn<void(NodeId)>, 5> views, NodeId parent);

}  // namespace vuro::pieces
