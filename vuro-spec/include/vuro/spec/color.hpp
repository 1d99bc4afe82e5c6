// Colours and calendar dates of the framework's interface description.
// Colour channels are 64-bit floats nominally between 0 and 1; a
// `CalendarDate` only ever holds a date that exists in the proleptic
// Gregorian calendar.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vuro {

struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

// Hue in degrees (any value; reduced modulo 360), saturation and lightness
// clamped into 0..1; alpha is taken unchanged.
Color spec_color_hsla(double hue, double saturation, double lightness, double alpha);
Color spec_color_hsl(double hue, double saturation, double lightness);

// "r g b a", each the shortest decimal that reads back to the same value,
// without exponent ("1", "0.5", "NaN", "inf", "-inf").
std::string spec_color_text(const Color& color);

// Opaque black or opaque white, whichever contrasts more (a tie gives black).
Color spec_contrast_color(const Color& color);

struct CalendarDate {
    std::int32_t year = 1970;
    std::uint8_t month = 1;
    std::uint8_t mday = 1;
    friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

std::optional<CalendarDate> spec_date_from_ymd(std::int32_t year, std::uint8_t month, std::uint8_t mday);

}  // namespace vuro
