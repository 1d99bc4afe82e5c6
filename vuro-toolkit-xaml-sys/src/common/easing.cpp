/*
 * Provides the animation curves, with the out forms made by mirroring the in forms, and estimates
 * a control's text baseline from its font size. ease does not clamp t, so callers pass 0 to 1.
 */
#include "common/easing.hpp"

#include <cmath>
#include <numbers>

namespace vuro::xaml {

namespace {

constexpr double back_amplitude = 0.35;

double quadratic_in(double t) { return t * t; }

double back_in(double t) { return t * t * t - t * back_amplitude * std::sin(std::numbers::pi * t); }

}  // namespace

Easing easing_from_code(std::int32_t code) {
    switch (code) {
        case 1: return Easing::QuadraticIn;
        case 2: return Easing::QuadraticOut;
        case 3: return Easing::QuadraticInOut;
        case 4: return Easing::BackOut;
        default: return Easing::Linear;
    }
}

double ease(Easing easing, double t) {
    switch (easing) {
        case Easing::QuadraticIn: return quadratic_in(t);
        case Easing::QuadraticOut: return 1.0 - quadratic_in(1.0 - t);
        case Easing::QuadraticInOut:
            // Both halves meet at 0.5; t = 0.75 gives 1 - 0.25 / 2 = 0.875.
            return t < 0.5 ? quadratic_in(2.0 * t) / 2.0 : 1.0 - quadratic_in(2.0 - 2.0 * t) / 2.0;
        case Easing::BackOut: return 1.0 - back_in(1.0 - t);
        case Easing::Linear: break;
    }
    return t;
}

double control_baseline(double inset_top, double inset_bottom, double available_height, double font_size) {
    // Written as a negation so that NaN also answers -1.
    if (!(font_size > 0)) return -1;
    double inner = available_height - inset_top - inset_bottom;
    double line = 1.33 * font_size;
    // Text taller than the space starts at the top inset. Height 32, insets 5 and 6, font 14: (21
    // - 18.62) / 2 = 1.19, so the baseline is 18.23.
    double offset = inner > line ? (inner - line) / 2.0 : 0.0;
    return inset_top + offset + 0.86 * font_size;
}

}  // namespace vuro::xaml
