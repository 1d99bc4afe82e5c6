// Bindings that keep one property of a node equal to a computed value: each
// is an apply-on-change effect under the current owner that sends the
// piece's property update through the tree only when the value changed.
// Fixed values need no binding (they went into the creation props) and make
// none. Texts and numbers are seeded with the value the piece was built with;
// flags and colours are not, so their first run always sends.
#pragma once

#include <string>

#include "vuro/base/callables.hpp"
#include "vuro/base/type_key.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/pieces/basic/piece_text.hpp"

namespace vuro::pieces {

// Turns a new value into the node kind's property update.
using TextUpdate = SharedFn<AnyBox(const std::string&)>;
using NumberUpdate = SharedFn<AnyBox(double)>;
using FlagUpdate = SharedFn<AnyBox(bool)>;
using ColorUpdate = SharedFn<AnyBox(const Color&)>;

// `relayout` is set for labels, links and button titles, clear for placeholders.
void struct_piece_text_bind(const PieceText& text, NodeId node, bool relayout, TextUpdate update);
// A progress value: clamped into [0, 1]; the build's read maps NaN to 0.
void struct_f64_source_bind(const PieceNumber& number, NodeId node, NumberUpdate update);
void struct_flag_bind(const PieceFlag& flag, NodeId node, FlagUpdate update);
void struct_color_bind(const PieceColor& color, NodeId node, ColorUpdate update);

// The build's reading of a progress value.
double progress_value_initial(const PieceNumber& number);

}  // namespace vuro::pieces
