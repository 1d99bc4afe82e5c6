// The virtualised list's cell pool: a cell is a container for one row, with
// the host the binding draws into and the row's actions. A cell shows one
// row or is free (row -1); each new row bumps its token, so a late bind or
// action meant for the row it showed before finds nothing. Cells live as
// long as the list: free ones are reused before a new one is made, and the
// index of a cell never changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <QWidget>

#include "canvas_widget.hpp"
#include "list_row_actions.hpp"
#include "vuro/xaml/types.h"

namespace vuro::xaml::qt {

// A row's container: it draws the selection mark under the host panel.
class CellContainer final : public QWidget {
public:
    using QWidget::QWidget;
    // Answers whether the mark changed.
    bool set_selected(bool selected);

protected:
    void paintEvent(QPaintEvent*) override;
};

struct ListCell {
    CellContainer* container = nullptr;
    CanvasWidget* host = nullptr;
    VuroXamlHandle handle = nullptr;
    std::int32_t row = -1;
    std::uint64_t token = 0;
    RowActions actions;
};

class ListCellPool {
public:
    std::vector<ListCell>& all() { return cells_; }
    const std::vector<ListCell>& all() const { return cells_; }
    std::size_t size() const { return cells_.size(); }
    std::size_t index_of(const ListCell& cell) const { return static_cast<std::size_t>(&cell - cells_.data()); }

    ListCell* showing(std::int32_t row);
    ListCell* hosting(VuroXamlHandle host);
    bool realised(std::int32_t row) const;

    // A cell for `row`: a free one, else a new one on the viewport; its
    // host fills the row until the binding sizes it.
    ListCell& take(QWidget* viewport, std::int32_t row, int width, int height);
    // The cell goes free: hidden, its actions dropped.
    void release(ListCell& cell);
    // The cell keeps its row, shown, for a record bound anew: a new token,
    // its actions dropped.
    void renew(ListCell& cell);
    // The hosts' handles go (the list is being destroyed).
    void destroy_handles();

private:
    std::vector<ListCell> cells_;
};

}  // namespace vuro::xaml::qt
