// Vector icon texts: a size line "V w h" and path lines "P fill even_odd
// stroke width cap join", a tab, then path data of M, L, C and Z/z commands
// with absolute coordinates. Lines split at line feeds only; malformed lines
// are skipped. Path data that does not read gives no figures at all.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vuro::xaml {

struct VectorPath {
    std::string data;
    std::uint32_t fill = 0;  // 0: no fill
    bool even_odd = false;
    std::uint32_t stroke = 0;  // 0: no stroke
    double stroke_width = 0;
    std::string cap;   // "Round", "Square", anything else flat
    std::string join;  // "Round", "Bevel", anything else mitre
};

struct VectorText {
    double width = 0;
    double height = 0;
    std::vector<VectorPath> paths;

    bool has_size() const { return width > 0 && height > 0; }
};

struct PathPoint {
    double x = 0;
    double y = 0;
};

struct PathSegment {
    bool cubic = false;
    PathPoint c1;  // cubic control points
    PathPoint c2;
    PathPoint to;
};

struct PathFigure {
    PathPoint start;
    std::vector<PathSegment> segments;
    bool closed = false;
};

// A null text reads as no size and no paths.
VectorText parse_vector_text(const char* text);

// None for a segment before any M, an unknown byte, or no figure at all.
std::optional<std::vector<PathFigure>> parse_path_data(std::string_view data);

// Undoes the escapes of a vector text carried inside another text: 0x1F
// back to a line feed, 0x1E back to a tab.
std::string unescape_vector_text(std::string_view text);

}  // namespace vuro::xaml
