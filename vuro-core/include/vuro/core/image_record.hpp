// What the toolkit knows of an image in its image table.
#pragma once

#include <cstdint>

namespace vuro {

struct ImageRecord {
    double width = 0;
    double height = 0;
    double scale = 1.0;
    std::uint8_t format = 0;
    bool has_alpha = false;
    friend bool operator==(const ImageRecord&, const ImageRecord&) = default;
};

}  // namespace vuro
