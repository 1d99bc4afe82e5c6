// A window's size class: coarse width and height buckets that views and
// navigation pieces read to choose compact or wide layouts. Each bound is
// inclusive and in the units of the window size the backend reports; NaN
// compares false everywhere, so it falls into the smallest class.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vuro {

enum class WidthClass : std::uint8_t { Compact, Medium, Expanded, Large, ExtraLarge };
enum class HeightClass : std::uint8_t { Compact, Medium, Expanded };

struct SizeClass {
    WidthClass width = WidthClass::Compact;
    HeightClass height = HeightClass::Compact;
    friend bool operator==(const SizeClass&, const SizeClass&) = default;
};

// The lowest width of Medium, Expanded, Large and ExtraLarge.
inline constexpr double kWidthMedium = 600.0;
inline constexpr double kWidthExpanded = 840.0;
inline constexpr double kWidthLarge = 1200.0;
inline constexpr double kWidthExtraLarge = 1600.0;
// The lowest height of Medium and Expanded.
inline constexpr double kHeightMedium = 480.0;
inline constexpr double kHeightExpanded = 900.0;

constexpr WidthClass size_class_width(double width) {
    if (width >= kWidthExtraLarge) return WidthClass::ExtraLarge;
    if (width >= kWidthLarge) return WidthClass::Large;
    if (width >= kWidthExpanded) return WidthClass::Expanded;
    if (width >= kWidthMedium) return WidthClass::Medium;
    return WidthClass::Compact;
}

constexpr HeightClass size_class_height(double height) {
    if (height >= kHeightExpanded) return HeightClass::Expanded;
    if (height >= kHeightMedium) return HeightClass::Medium;
    return HeightClass::Compact;
}

constexpr SizeClass size_class_from_size(double width, double height) {
    return {size_class_width(width), size_class_height(height)};
}

std::string_view width_class_name(WidthClass width);
std::string_view height_class_name(HeightClass height);
// SizeClass { width: Expanded, height: Medium }
std::string size_class_debug(const SizeClass& size_class);

}  // namespace vuro
