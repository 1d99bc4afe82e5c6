// The properties of a "vuro.image" node and the updates that change it in
// place. The image pieces create the node; the toolkit reads the same record
// to make the native element, so there is one definition of each.
// The source is always resolved: a node never holds a dynamic source.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include "vuro/spec/color.hpp"
#include "vuro/spec/image_source.hpp"

namespace vuro {

struct ImageProps {
    std::optional<double> aspect_ratio;  // width divided by height
    std::optional<Color> tint;
    ImageSource source;
    std::uint8_t first_byte = 0;  // carried for the piece, not read by the toolkit
    std::uint8_t symbol = 0;      // 1: the name is a symbol's, painted in the theme's text colour
    std::uint8_t fit = 0;         // 0 fit, 1 fill, 2 stretch
};

struct ImageUpdate {
    struct NoTint {};
    struct Tint {
        Color color;
    };
    struct Source {
        ImageSource source;
    };
    std::variant<NoTint, Tint, Source> value;
};

// The native paint mode: the symbol flag above the bit that says a tint is present.
inline std::int32_t image_paint_mode(const ImageProps& props) { return (props.symbol << 1) | (props.tint ? 1 : 0); }

}  // namespace vuro
