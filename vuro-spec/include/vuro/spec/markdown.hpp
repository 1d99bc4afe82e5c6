// Inline markdown for labels: **bold**, *italic* (also with underscores),
// `code`, ~~strikethrough~~, [links](target) and backslash escapes of ASCII
// punctuation. No block syntax; whatever does not complete stays as typed,
// and so does a link whose text does not end at the first ']' after its '['.
// Runs come out ascending and non-overlapping, over byte offsets of the
// plain text; link runs are underlined and carry the link colour. Work and
// memory grow linearly with the source's length, whatever it holds.
#pragma once

#include <string_view>

#include "vuro/spec/label_run.hpp"

namespace vuro {

inline constexpr Color kMarkdownLinkColor{0.0, 0.478, 1.0, 1.0};

StyledText spec_markdown_to_runs(std::string_view source, const LabelFont& base_font);

}  // namespace vuro
