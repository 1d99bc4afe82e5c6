/*
 * Checks that label runs are ascending, disjoint, inside the text and on UTF-8 character
 * boundaries. The first run that breaks a rule is described in the returned message; no value
 * means all passed.
 */
#include "vuro/spec/label_run.hpp"

#include <fmt/format.h>

namespace vuro {
namespace {

bool continues_character(std::string_view text, std::uint64_t at) {
    // The end of the text is a boundary, with no byte there to read.
    if (at == 0 || at >= text.size()) return false;
    return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
}

}  // namespace

std::optional<std::string> spec_label_runs_check(std::string_view text, const std::vector<LabelRun>& runs) {
    std::uint64_t previous_end = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const LabelRun& run = runs[i];
        // Touching runs pass, as 0..3 then 3..5.
        if (run.start < previous_end)
            return fmt::format(
                "run {} starts at {} but the previous run ends at {} \u2014 runs must be ascending and "
                "non-overlapping",
                i, run.start, previous_end);
        if (run.end > text.size())
            return fmt::format("run {} ends at {} but the text is {} bytes", i, run.end, text.size());
        if (run.start > run.end) return fmt::format("run {} has an inverted range {}..{}", i, run.start, run.end);
        // In "é", bytes C3 A9, a run 0..1 fails because A9 & C0 is 80.
        if (continues_character(text, run.start) || continues_character(text, run.end))
            return fmt::format("run {} range {}..{} splits a multi-byte character", i, run.start, run.end);
        previous_end = run.end;
    }
    return std::nullopt;
}

}  // namespace vuro
