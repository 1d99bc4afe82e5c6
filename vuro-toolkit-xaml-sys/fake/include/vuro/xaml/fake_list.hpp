// The recording layer's virtualised list realises no cells of its own; a
// test places the cells (and the pinned header) the real list would have
// realised, and vuro_winui_list_cells / vuro_winui_list_pinned_header
// answer them until the next placement.
#pragma once

#include <cstdint>
#include <vector>

#include "vuro/xaml/list.h"

namespace vuro::xaml::fake {

void set_list_cells(VuroXamlHandle list, std::vector<VuroListCellInfo> cells);
// A row of -1 shows no pinned header.
void set_pinned_header(VuroXamlHandle list, std::int32_t row, VuroXamlHandle host, double width);

}  // namespace vuro::xaml::fake
