/*
 * Turns width and height size classes into fixed names and combines the two into a debug string
 * for a whole size class.
 */
#include "vuro/core/size_class.hpp"

#include "vuro/base/format.hpp"

namespace vuro {

std::string_view width_class_name(WidthClass width) {
    switch (width) {
        case WidthClass::Compact: return "Compact";
        case WidthClass::Medium: return "Medium";
        case WidthClass::Expanded: return "Expanded";
        case WidthClass::Large: return "Large";
        case WidthClass::ExtraLarge: return "ExtraLarge";
    }
    // Reached only by a value outside the enumerators. Leaving out a default case lets the
    // compiler warn when a new enumerator has no name here.
    return "Compact";
}

std::string_view height_class_name(HeightClass height) {
    switch (height) {
        case HeightClass::Compact: return "Compact";
        case HeightClass::Medium: return "Medium";
        case HeightClass::Expanded: return "Expanded";
    }
    return "Compact";
}

std::string size_class_debug(const SizeClass& size_class) {
    return debug_struct(
        "SizeClass", {{"width", width_class_name(size_class.width)}, {"height", height_class_name(size_class.height)}});
}

}  // namespace vuro
