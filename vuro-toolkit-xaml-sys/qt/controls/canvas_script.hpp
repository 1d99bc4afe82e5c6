// Drawing scripts and their interpreter. A script is records of nine
// doubles (operation code, a1 to a8) plus a list of strings taken in record
// order; one run draws it with QPainter and keeps nothing afterwards. Clip
// layers are painter save/restore pairs, closed at a restore or at the end.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QImage>

class QPainter;

namespace vuro::xaml::qt {

struct DrawingScript {
    std::vector<double> values;
    std::vector<std::string> strings;
};

// Copies `count` values (none for a null pointer or a count below 1) and
// splits the strings at every 0x1F (null and "" give one empty string).
DrawingScript parse_script(const double* values, std::int32_t count, const char* strings);

// The decoded bitmap of an image id for operation 22; a null image when there is none.
using BitmapSource = std::function<QImage(std::uint64_t image_id)>;

void run_script(QPainter& painter, const DrawingScript& script, double scale, const BitmapSource& bitmaps);

}  // namespace vuro::xaml::qt
