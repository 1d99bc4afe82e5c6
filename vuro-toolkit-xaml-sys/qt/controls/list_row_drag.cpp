/*
 * Tells a mostly vertical press from other moves and turns the drag's remembered cell back into a
 * row.
 */
#include "list_row_drag.hpp"

#include <cstdlib>

#include <QApplication>
#include <QMimeData>

namespace vuro::xaml::qt {

bool is_row_drag(QPoint moved) {
    if (moved.manhattanLength() < QApplication::startDragDistance()) return false;
    return std::abs(moved.y()) >= std::abs(moved.x());
}

std::unique_ptr<QMimeData> row_drag_data() {
    auto data = std::make_unique<QMimeData>();
    data->setText(QStringLiteral("Vuro list row"));
    return data;
}

std::int32_t RowDrag::live_source(const ListCellPool& cells) const {
    if (source_ < 0) return -1;
    const ListCell& cell = cells.all()[static_cast<std::size_t>(source_)];
    // A recycled or renewed cell has another token, so its present row is not mistaken for the
    // dragged one.
    return cell.token == token_ && cell.row >= 0 ? cell.row : -1;
}

}  // namespace vuro::xaml::qt
