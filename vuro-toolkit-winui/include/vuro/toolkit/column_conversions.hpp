// Per-item conversions for native entries that take their data as columns
// (one text per column, the items' values joined with LINE FEED), and the
// text helpers those columns share. A value never contains the column's
// separators, so the columns of one item stay aligned.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/core/geometry.hpp"
#include "vuro/xaml/windows.h"

namespace vuro {

// A copy with every TAB and LINE FEED replaced by a space.
std::string tk_field_text(std::string_view text);
std::string tk_join_texts(const std::vector<std::string>& texts, std::string_view separator);

// Red + 256 green + 65536 blue + 16777216 alpha, each component clamped to
// [0, 1], scaled by 255 and truncated; "0" without a colour.
std::vector<std::string> tk_colour_column_values(const std::vector<std::optional<std::array<double, 4>>>& colours);

// The content of the vector markup file for an icon name, under
// $VURO_VECTOR_XAML_ROOT or "vectors/xaml"; none when the name leaves its
// root or the file cannot be read.
std::optional<std::string> tk_vector_markup(std::string_view name);

// One text per item: its icon's markup with LINE FEED turned into U+001F;
// empty without a name or a file.
std::vector<std::string> tk_markup_column_values(const std::vector<std::optional<std::string>>& icon_names);

struct MonitorRecord {
    std::string id;
    std::string name;
    Rect frame;
    Rect work_area;
    double scale = 1.0;
    bool primary = false;
};

// Reads the native monitor records; a text field without its NUL ends at
// the field's end, and a scale the native side left unset reads as 1.
std::vector<MonitorRecord> tk_monitor_records(const VuroXamlMonitor* records, std::size_t count);

}  // namespace vuro
