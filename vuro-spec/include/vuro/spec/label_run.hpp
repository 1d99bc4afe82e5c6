// Styled runs over byte ranges of a label's plain text, as inline markdown
// produces them and the toolkit draws them, with the check that guards them:
// runs ascending, not overlapping, inside the text and on character
// boundaries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/base/heap_optional.hpp"
#include "vuro/spec/color.hpp"
#include "vuro/spec/font_weight.hpp"

namespace vuro {

// The font value of a label: one of the text styles 0..10, a custom size
// (style 11), or a custom size with a font family applied by name (style 12).
struct LabelFont {
    std::uint8_t style = 6;  // 14 units, regular: the body text
    double size = 0;         // read for styles 11 and 12
    std::string family;      // read for style 12
    friend bool operator==(const LabelFont&, const LabelFont&) = default;
};

// A label's runs can number one per few bytes of its text, so the fields
// that few runs set are kept out of line.
struct LabelRun {
    HeapOptional<Color> color;
    HeapOptional<Color> background;
    LabelFont font;
    double scale = 1.0;
    bool italic = false;
    bool further = false;  // meaning decided by the label piece
    bool monospace = false;
    std::optional<FontWeight> weight;
    HeapOptional<std::string> link;
    std::uint64_t start = 0;  // byte offsets into the text, end exclusive
    std::uint64_t end = 0;
    bool strikethrough = false;
    bool underline = false;
    friend bool operator==(const LabelRun&, const LabelRun&) = default;
};

struct StyledText {
    std::string text;
    std::vector<LabelRun> runs;
};

// The first problem with the runs as a message, or none.
std::optional<std::string> spec_label_runs_check(std::string_view text, const std::vector<LabelRun>& runs);

}  // namespace vuro
