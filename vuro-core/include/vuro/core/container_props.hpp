// The properties of a "vuro.container" node: an optional background colour,
// a corner radius with the flag that says the radius applies, and a style.
// Containers and the container modifiers create nodes with ContainerProps;
// a dynamic background is changed later with a ContainerBackground update,
// which carries the background alone.
#pragma once

#include <cstdint>

#include "vuro/spec/color.hpp"

namespace vuro {

// 0 card, 1 page background, 255 no style.
enum class ContainerStyle : std::uint8_t { Card = 0, PageBackground = 1, None = 255 };

struct ContainerProps {
    std::uint64_t has_background = 0;  // 0 none, 1 set
    Color background{0, 0, 0, 0};
    double corner_radius = 0;
    std::uint8_t corner_set = 0;
    ContainerStyle style = ContainerStyle::None;
    friend bool operator==(const ContainerProps&, const ContainerProps&) = default;
};

struct ContainerBackground {
    std::uint64_t present = 1;
    Color color;
    friend bool operator==(const ContainerBackground&, const ContainerBackground&) = default;
};

}  // namespace vuro
