/*
 * Builds colours from hue, saturation and lightness, writes them as text, and picks black or white
 * for contrast; it also checks calendar dates. The functions share no state.
 */
#include "vuro/spec/color.hpp"

#include <algorithm>
#include <cmath>

#include "vuro/base/civil_date.hpp"
#include "vuro/base/format.hpp"

namespace vuro {
namespace {

// Wraps t into 0..1, then follows a rise from p to q, a plateau at q, a fall back and a plateau at
// p.
double hue_channel(double p, double q, double t) {
    t = std::fmod(t, 1.0);
    if (t < 0) t += 1.0;
    if (t < 1.0 / 6.0) return p + (q - p) * 6.0 * t;
    if (t < 1.0 / 2.0) return q;
    if (t < 2.0 / 3.0) return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
    return p;
}

// Undoes the sRGB curve, as luminance weights apply to linear light. Clamping keeps the base of
// pow positive.
double linear_channel(double c) {
    c = std::clamp(c, 0.0, 1.0);
    if (c <= 0.04045) return c / 12.92;
    return std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

Color spec_color_hsla(double hue, double saturation, double lightness, double alpha) {
    const double s = std::clamp(saturation, 0.0, 1.0);
    const double l = std::clamp(lightness, 0.0, 1.0);
    if (s == 0.0) return {l, l, l, alpha};
    double h = std::fmod(hue, 360.0);
    if (h < 0) h += 360.0;
    h /= 360.0;
    const double q = l < 0.5 ? l * (1.0 + s) : l + s - l * s;
    const double p = 2.0 * l - q;
    // Red and blue read the same curve a third of a turn away from green. Hue 0 with saturation 1
    // and lightness 0.5 has q = 1 and p = 0, giving red 1, green 0, blue 0.
    return {hue_channel(p, q, h + 1.0 / 3.0), hue_channel(p, q, h), hue_channel(p, q, h - 1.0 / 3.0), alpha};
}

Color spec_color_hsl(double hue, double saturation, double lightness) {
    return spec_color_hsla(hue, saturation, lightness, 1.0);
}

std::string spec_color_text(const Color& color) {
    std::string out = format_f64(color.red);
    for (double channel : {color.green, color.blue, color.alpha}) {
        out.push_back(' ');
        out += format_f64(channel);
    }
    return out;
}

Color spec_contrast_color(const Color& color) {
    const double luminance =
        0.2126 * linear_channel(color.red) + 0.7152 * linear_channel(color.green) + 0.0722 * linear_channel(color.blue);
    const double against_black = (luminance + 0.05) / 0.05;
    const double against_white = 1.05 / (luminance + 0.05);
    // A tie goes to black, and alpha plays no part. Grey 0.5 has luminance near 0.214, so black
    // wins by about 5.3 to 4.0.
    if (against_black >= against_white) return {0, 0, 0, 1};
    return {1, 1, 1, 1};
}

std::optional<CalendarDate> spec_date_from_ymd(std::int32_t year, std::uint8_t month, std::uint8_t mday) {
    // Tested first so that days_in_month is asked about months 1 to 12 only.
    if (month < 1 || month > 12 || mday < 1) return std::nullopt;
    if (mday > days_in_month(year, month)) return std::nullopt;
    return CalendarDate{year, month, mday};
}

}  // namespace vuro
