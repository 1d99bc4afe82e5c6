// The easing kinds shared by every animation of the layer and the pure
// geometry helpers the elements use (the control baseline rule).
#pragma once

#include <cstdint>

namespace vuro::xaml {

enum class Easing { Linear, QuadraticIn, QuadraticOut, QuadraticInOut, BackOut };

// 1-4 name an easing; 0 and every other value are linear.
Easing easing_from_code(std::int32_t code);

// Progress in [0, 1] mapped through the easing; the back easing overshoots
// with an amplitude of 0.35.
double ease(Easing easing, double t);

// Baseline of a control's single text line: a line box of 1.33 font sizes
// centred in the content height (when it fits, else at the content top), the
// baseline 0.86 font sizes below the line box's top. -1 for a font size of 0
// or less.
double control_baseline(double inset_top, double inset_bottom, double available_height, double font_size);

}  // namespace vuro::xaml
