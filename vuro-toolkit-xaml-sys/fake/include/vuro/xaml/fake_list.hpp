// The recording layer's virtualised list realises no cells of its own; a
// test places the cells (and the pinned header) the real list would have
// realised, and vuro_winui_list_cells / vuro_winui_list_pinned_header
// answer them until the next placement.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vuro/xaml/list.h"

namespace vuro::xaml::fake {

void set_list_cells(VuroXamlHandle list, std::vector<VuroListCellInfo> cells);
// A row of -1 shows no pinned header.
void set_pinned_header(VuroXamlHandle list, std::int32_t row, VuroXamlHandle host, double width);

// The row actions installed on a placed cell, one text per action in the
// order given: "side index key title glyph style" plus " r,g,b,a" when a
// colour was given (side is 0 or 1).
std::vector<std::string> row_actions(VuroXamlHandle list, VuroXamlHandle cell);
// The user invokes the cell's action number `n` (in the order above): its
// row, key, side and index are reported, unless the cell is no longer
// placed or shows no row.
void invoke_row_action(VuroXamlHandle list, VuroXamlHandle cell, std::size_t n);
// The user drags row `from` onto row `to`, as the real list handles it:
// refused at the start when the drop index of (from, from) is negative;
// moved when the drop index of (from, to) is neither negative nor `from`.
void drag_row(VuroXamlHandle list, std::int32_t from, std::int32_t to);

}  // namespace vuro::xaml::fake
