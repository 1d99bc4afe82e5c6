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

}  // namespace vuro
