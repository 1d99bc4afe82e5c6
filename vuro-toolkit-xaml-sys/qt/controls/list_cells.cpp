/*
 * Gives rows a widget to live in and takes it back when they leave. A cell moves between free and
 * taken through take() and release(), while renew() keeps the row and only makes its earlier work
 * stale. All three move the token and the latter two drop the actions, so whoever kept the old
 * token can tell that the cell has moved on. The selection mark sits in a dynamic property that
 * set_selected() writes and paintEvent() reads.
 */
#include "list_cells.hpp"

#include <algorithm>

#include <QPainter>
#include <QPalette>

#include "elements.hpp"
#include "vuro/xaml/elements.h"

namespace vuro::xaml::qt {

namespace {
constexpr const char* selected_property = "vuro_selected";
}

bool CellContainer::set_selected(bool selected) {
    if (property(selected_property).toBool() == selected) return false;
    setProperty(selected_property, selected);
    update();
    return true;
}

void CellContainer::paintEvent(QPaintEvent*) {
    if (!property(selected_property).toBool()) return;
    // The accent under the row's own texts: darkened where they are light
    // (the dark theme); where they are dark, a tint of it on the list's
    // background, pale enough for a grey secondary line to stay readable.
    const QColor accent = palette().color(QPalette::Highlight);
    const bool light_text = palette().color(QPalette::WindowText).lightness() > 128;
    QPainter painter(this);
    if (light_text) {
        painter.fillRect(rect(), accent.darker(250));
        return;
    }
    constexpr double kTint = 0.2;
    const QColor base = palette().color(QPalette::Base);
    // A fifth of the way from base to accent: a channel of 1.0 under an accent of 0.5 gives 1.0 +
    // (0.5 - 1.0) * 0.2 = 0.9.
    const auto mix = [&](double under, double over) { return under + (over - under) * kTint; };
    painter.fillRect(rect(), QColor::fromRgbF(static_cast<float>(mix(base.redF(), accent.redF())),
                                              static_cast<float>(mix(base.greenF(), accent.greenF())),
                                              static_cast<float>(mix(base.blueF(), accent.blueF()))));
}

ListCell* ListCellPool::showing(std::int32_t row) {
    // Free cells hold row -1, so without this a search for -1 would find one of them.
    if (row < 0) return nullptr;
    for (ListCell& cell : cells_) {
        if (cell.row == row) return &cell;
    }
    return nullptr;
}

ListCell* ListCellPool::hosting(VuroXamlHandle host) {
    for (ListCell& cell : cells_) {
        if (cell.handle == host) return &cell;
    }
    return nullptr;
}

bool ListCellPool::realised(std::int32_t row) const {
    return std::any_of(cells_.begin(), cells_.end(), [row](const ListCell& cell) { return cell.row == row; });
}

ListCell& ListCellPool::take(QWidget* viewport, std::int32_t row, int width, int height) {
    auto free = std::find_if(cells_.begin(), cells_.end(), [](const ListCell& cell) { return cell.row < 0; });
    if (free == cells_.end()) {
        auto* container = new CellContainer(viewport);
        auto* host = new CanvasWidget(container);
        host->show();
        // Growing the vector can move the cells, so a ListCell reference or pointer kept across
        // take() may dangle; an index stays good.
        cells_.push_back(ListCell{container, host, new_handle(host), -1, 0, {}});
        free = std::prev(cells_.end());
    }
    ListCell& cell = *free;
    cell.row = row;
    ++cell.token;
    cell.host->resize(width, height);
    return cell;
}

void ListCellPool::release(ListCell& cell) {
    if (cell.row < 0) return;
    cell.row = -1;
    ++cell.token;
    cell.actions.drop();
    cell.container->hide();
}

void ListCellPool::renew(ListCell& cell) {
    if (cell.row < 0) return;
    ++cell.token;
    cell.actions.drop();
}

void ListCellPool::destroy_handles() {
    for (ListCell& cell : cells_) {
        // The handle is cleared once destroyed, so a second call passes over the cell.
        if (cell.handle != nullptr) vuro_xaml_destroy(cell.handle);
        cell.handle = nullptr;
    }
}

}  // namespace vuro::xaml::qt
