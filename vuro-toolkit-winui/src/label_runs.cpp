/*
 * Draws a label's text either as one plain string or as a row of native runs. A walk over the
 * styled runs keeps a byte position, fills the gaps between runs with plain text and adds what is
 * left at the end. Runs that are out of range, split a character or overlap an earlier one are
 * skipped, and their text comes out plain.
 */
#include "vuro/toolkit/label_runs.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "vuro/spec/label_run.hpp"
#include "vuro/toolkit/native_conversions.hpp"
#include "vuro/xaml/controls.h"

namespace vuro {
namespace {

bool is_boundary(std::string_view text, std::uint64_t at) {
    if (at > text.size()) return false;
    // The end of the text counts as a boundary, which also keeps the next line from reading past
    // it.
    if (at == text.size()) return true;
    // UTF-8 continuation bytes have the form 10xxxxxx: in a two-byte character C3 A9, position 1
    // gives A9 & C0 = 80 and is refused.
    return (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

void add_plain(VuroXamlHandle label, std::string_view text) {
    vuro_xaml_label_runs_add(label, tk_c_text(text).c_str(), 0, 0, 0, 1000, "");
}

std::int32_t run_size(double scale) {
    if (std::isnan(scale)) return 0;
    // Thousandths: a scale of 1.25 becomes 1250, and plain text uses 1000. The limits are tested
    // before the cast because converting an out-of-range double is undefined.
    const double size = std::round(scale * 1000);
    if (size <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (size >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(size);
}

void add_styled(VuroXamlHandle label, std::string_view text, const LabelRun& run) {
    std::int32_t flags = 0;
    if (run.weight && static_cast<std::uint8_t>(*run.weight) >= static_cast<std::uint8_t>(FontWeight::Semibold))
        flags |= 1;
    if (run.italic) flags |= 2;
    if (run.monospace) flags |= 4;
    if (run.strikethrough) flags |= 8;
    if (run.color) flags |= 16;
    if (run.background) flags |= 32;
    if (run.underline) flags |= 64;
    vuro_xaml_label_runs_add(label, tk_c_text(text).c_str(), flags, tk_pack_optional_color(run.color),
                             tk_pack_optional_color(run.background), run_size(run.scale),
                             tk_c_text(run.link.value_or(std::string())).c_str());
}

}  // namespace

void tk_label_set_runs(VuroXamlHandle label, PackedNode node, std::string_view text, const SharedLabelRuns& runs) {
    if (!runs) {
        vuro_xaml_label_set_text(label, tk_c_text(text).c_str());
        return;
    }
    vuro_xaml_label_runs_clear(label, node);
    std::uint64_t at = 0;
    for (const LabelRun& run : *runs) {
        if (run.end < run.start || run.end > text.size()) continue;
        if (!is_boundary(text, run.start) || !is_boundary(text, run.end)) continue;
        if (run.start < at) continue;  // overlaps what is already drawn
        if (at < run.start) add_plain(label, text.substr(at, run.start - at));
        add_styled(label, text.substr(run.start, run.end - run.start), run);
        at = run.end;
    }
    add_plain(label, text.substr(at));
}

}  // namespace vuro
