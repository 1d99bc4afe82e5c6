// Sizes and rectangles of layout, in device-independent pixels as 64-bit
// floats, and the size a parent proposes to a child (an absent dimension is
// unconstrained).
#pragma once

#include <optional>

namespace vuro {

struct ProposedSize {
    std::optional<double> width;
    std::optional<double> height;
    friend bool operator==(const ProposedSize&, const ProposedSize&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace vuro
