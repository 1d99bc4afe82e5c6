// Pictures. An image piece shows a name (a path or an image name), shared
// encoded bytes, a static image record, or a source it re-reads; a symbol
// image shows a named symbol, its name suffixed by weight. Each makes one
// "vuro.image" node whose props never hold a computed source: it is read
// untracked at build, and an effect sends the node a Source update (never a
// new node) when a re-read gives a different picture. Shared bytes carry an
// atomic count, so they may be made on another thread; the rest runs on the
// user-interface thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "vuro/core/image_props.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/pieces/basic/piece_text.hpp"
#include "vuro/spec/image_source.hpp"

namespace vuro::pieces {

struct ImagePiece {
    std::optional<double> aspect_ratio;  // width / height; the node keeps it whatever it is offered
    std::optional<Color> tint;
    ImageSource source;
    std::uint8_t first_byte = 0;
    std::uint8_t symbol = 0;  // 1: the name is a symbol's (the toolkit may draw it as a glyph)
    std::uint8_t fit = 0;     // 0 fit, 1 fill, 2 stretch

    NodeId build(NodeId parent) &&;
};

enum class SymbolWeight : std::uint8_t { Light = 0, Regular = 1, Bold = 2 };

struct SymbolImagePiece {
    PieceColor tint;
    PieceText name;  // fixed, or computed and followed
    std::uint8_t first_byte = 0;
    std::uint8_t symbol = 1;
    SymbolWeight weight = SymbolWeight::Regular;

    NodeId build(NodeId parent) &&;
};

NodeId struct_image_render(ImagePiece piece, NodeId parent);
NodeId piece_symbol_image_render(SymbolImagePiece piece, NodeId parent);

// "name__light", "name" or "name__bold".
std::string symbol_name_with_weight(std::string name, SymbolWeight weight);

// Whether two resolved sources show the same picture: equal names, or the
// same shared block or static record.
bool image_source_same(const ImageSource& a, const ImageSource& b);

// A named symbol in a fixed tint, the common case of views.
SymbolImagePiece symbol_image(std::string name, PieceColor tint = {});

}  // namespace vuro::pieces
