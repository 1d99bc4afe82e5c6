/*
 * Keeps a mounted node in step with computed text, numbers, flags and colors. Each bind function
 * returns at once for a fixed value, as there is nothing to follow. Otherwise it copies the
 * function into an effect, which turns a changed value into an update and sends it to the node.
 * Only text can ask for a new layout; the others send relayout as false.
 */
#include "vuro/pieces/basic/source_bindings.hpp"

#include <algorithm>
#include <cmath>

#include "vuro/core/node_accessors.hpp"
#include "vuro/reactive/watch.hpp"

namespace vuro::pieces {

namespace {

// Sends one update and lets the driver catch up (the accessor does).
void send(NodeId node, AnyBox update, bool relayout) { tree_update_props_boxed(node, std::move(update), relayout); }

// Values below 0 become 0 and above 1 become 1; NaN passes and, being equal
// to nothing, is sent on every run.
double clamp_unit(double value) {
    if (value < 0) return 0;
    if (value > 1) return 1;
    return value;
}

}  // namespace

void struct_piece_text_bind(const PieceText& text, NodeId node, bool relayout, TextUpdate update) {
    const TextFn* fn = text.callable();
    if (fn == nullptr) return;
    // The function is copied because the effect outlives the reference to the text. The seed is
    // read untracked, so binding does not subscribe the caller.
    effect_apply_on_change_new<std::string>(
        [fn = *fn] { return fn(); },
        [node, relayout, update](const std::string& value) { send(node, update(value), relayout); },
        read_untracked(*fn));
}

double progress_value_initial(const PieceNumber& number) {
    const double value = piece_number_read_untracked(number);
    // NaN would pass through clamp_unit, so it is replaced by 0 here; 1.5 becomes 1.
    return std::isnan(value) ? 0.0 : clamp_unit(value);
}

void struct_f64_source_bind(const PieceNumber& number, NodeId node, NumberUpdate update) {
    const NumberFn* fn = std::get_if<NumberFn>(&number);
    if (fn == nullptr) return;
    // Values are clamped before they are compared, so a change from 1.5 to 2 is 1 both times and
    // sends nothing.
    effect_apply_on_change_new<double>([fn = *fn] { return clamp_unit(fn()); },
                                       [node, update](double value) { send(node, update(value), false); },
                                       progress_value_initial(number));
}

void struct_flag_bind(const PieceFlag& flag, NodeId node, FlagUpdate update) {
    const FlagFn* fn = std::get_if<FlagFn>(&flag);
    if (fn == nullptr) return;
    effect_apply_on_change_new<bool>([fn = *fn] { return fn(); },
                                     [node, update](bool value) { send(node, update(value), false); });
}

void struct_color_bind(const PieceColor& color, NodeId node, ColorUpdate update) {
    const ColorFn* fn = std::get_if<ColorFn>(&color);
    if (fn == nullptr) return;
    effect_apply_on_change_new<Color>([fn = *fn] { return fn(); },
                                      [node, update](const Color& value) { send(node, update(value), false); });
}

}  // namespace vuro::pieces
