// Drag reorder of a list's rows: the drag remembers the cell it started
// from and that cell's token, so a drag whose cell was recycled meanwhile
// (the row scrolled away or the list reloaded) drops nowhere. Where a row
// may land is the binding's answer, asked by the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <QPoint>

#include "list_cells.hpp"

class QMimeData;

namespace vuro::xaml::qt {

// Whether a press that moved so far starts a row drag of a reorderable list.
bool is_row_drag(QPoint moved);

// What a row drag carries.
std::unique_ptr<QMimeData> row_drag_data();

class RowDrag {
public:
    void start(const ListCellPool& cells, const ListCell& from) {
        source_ = static_cast<std::int32_t>(cells.index_of(from));
        token_ = from.token;
    }
    void stop() { source_ = -1; }
    // The dragged row while its cell still shows it, else -1.
    std::int32_t live_source(const ListCellPool& cells) const;

private:
    std::int32_t source_ = -1;  // index into the cells
    std::uint64_t token_ = 0;
};

}  // namespace vuro::xaml::qt
