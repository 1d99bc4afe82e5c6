// The virtualised list on a QAbstractScrollArea. Row heights start at the
// list's row height and follow what the binding gives each bound row; row
// tops are prefix sums rebuilt when a height changes. Only rows within the
// viewport and half a viewport above and below have cells; leaving cells
// go free and are reused before new ones are made.

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

#include "canvas_widget.hpp"
#include "common/contain.hpp"
#include "control_support.hpp"
#include "vuro/xaml/elements.h"
#include "vuro/xaml/list.h"

namespace vuro::xaml::qt {

namespace {

constexpr double height_tolerance = 0.25;
constexpr const char* selected_property = "vuro_selected";

struct ListCallbacks {
    VuroListSyncCallback sync = nullptr;
    VuroListRowEventCallback row_event = nullptr;
    VuroListRowActionsCallback row_actions = nullptr;
    VuroListRowActionCallback row_action = nullptr;
    VuroListDropIndexCallback drop_index = nullptr;
    VuroListMoveRowCallback move_row = nullptr;
};

// A row's container: it draws the selection mark under the host panel.
class CellContainer final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!property(selected_property).toBool()) return;
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Highlight).lighter(170));
    }
};

struct Cell {
    CellContainer* container = nullptr;
    CanvasWidget* host = nullptr;
    VuroXamlHandle handle = nullptr;
    std::int32_t row = -1;
    std::uint64_t token = 0;
};

class ListView final : public QAbstractScrollArea {
public:
    ListView(double row_height, bool selectable, bool activatable, ListCallbacks callbacks)
        : row_height_(row_height > 0 ? row_height : 44.0), selectable_(selectable), activatable_(activatable),
          callbacks_(callbacks) {
        setProperty(control_property, true);
        setFocusPolicy(Qt::StrongFocus);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { relayout(); });
    }

    ~ListView() override { release_cells(); }

    void set_handle(VuroXamlHandle handle) { handle_ = handle; }

    void reload(std::int32_t rows) {
        heights_.assign(static_cast<std::size_t>(std::max(rows, 0)), row_height_);
        for (std::int32_t row : header_rows_) {
            if (row >= 0 && row < rows) heights_[static_cast<std::size_t>(row)] = header_height_;
        }
        tops_dirty_ = true;
        for (Cell& cell : cells_) free_cell(cell);
        focus_row_ = std::clamp(focus_row_, 0, std::max(rows - 1, 0));
        relayout();
    }

    std::int32_t row_count() const { return static_cast<std::int32_t>(heights_.size()); }

    void layout_now() {
        relayout();
        reveal_step();
    }

    void reveal(std::int32_t row) {
        reveal_row_ = row;
        reveal_step();
    }

    std::int32_t cells(VuroListCellInfo* out, std::int32_t capacity) const {
        std::int32_t count = 0;
        for (const Cell& cell : cells_) {
            if (cell.row < 0) continue;
            if (out != nullptr && count < capacity) {
                const QRect box = cell.container->geometry();
                const bool visible = box.bottom() + 1 > 0 && box.top() < view_height();
                out[count] = VuroListCellInfo{cell.handle, cell.row, cell.token, static_cast<double>(box.width()),
                                              static_cast<std::uint8_t>(visible ? 1 : 0)};
            }
            ++count;
        }
        return count;
    }

    void bind(VuroXamlHandle host, std::uint64_t token, double width, double height) {
        auto it = std::find_if(cells_.begin(), cells_.end(), [&](const Cell& cell) { return cell.handle == host; });
        if (it == cells_.end() || it->token != token || it->row < 0) return;
        it->host->resize(static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height)));
        if (header_rows_.contains(it->row)) header_height_ = height;
        double& current = heights_[static_cast<std::size_t>(it->row)];
        if (std::abs(current - height) <= height_tolerance) return;
        current = height;
        tops_dirty_ = true;
        relayout();
        sync();
    }

    void select(const int32_t* rows, std::int32_t count) {
        selected_.clear();
        for (std::int32_t i = 0; rows != nullptr && i < count; ++i) {
            if (rows[i] >= 0 && rows[i] < row_count()) selected_.insert(rows[i]);
        }
        for (Cell& cell : cells_) mark(cell);
    }

    void destroy() {
        handle_ = nullptr;
        release_cells();
    }

    void set_headers(const int32_t* rows, std::int32_t count) {
        header_rows_.clear();
        for (std::int32_t i = 0; rows != nullptr && i < count; ++i) header_rows_.insert(rows[i]);
        for (std::size_t row = 0; row < heights_.size(); ++row) {
            const bool header = header_rows_.contains(static_cast<std::int32_t>(row));
            if (header && heights_[row] == row_height_) heights_[row] = header_height_;
        }
        tops_dirty_ = true;
        if (pin_ == nullptr) make_overlay();
        relayout();
    }

    std::int32_t pinned_header(VuroXamlHandle* host, double* width) {
        if (pin_ == nullptr) return -1;
        update_pin();
        if (host != nullptr) *host = pin_handle_;
        if (width != nullptr) *width = view_width();
        return pinned_row_;
    }

    void place_pinned_header(std::int32_t row, double width, double height) {
        if (pin_ == nullptr) return;
        pin_host_->resize(static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height)));
        pin_content_row_ = row;
        pin_height_ = height;
        update_pin();
    }

    bool pin_shown() const { return pin_ != nullptr && pin_->isVisibleTo(viewport()); }
    int pin_top() const { return pin_ == nullptr ? 0 : pin_->y(); }

    std::size_t cell_count() const { return cells_.size(); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QAbstractScrollArea::resizeEvent(event);
        relayout();
        sync();
    }

    void mousePressEvent(QMouseEvent* event) override {
        setFocus(Qt::MouseFocusReason);
        const std::int32_t row = row_at(event->position().y());
        if (row < 0 || !selectable_) return;
        std::int32_t flags = 0;
        if (event->modifiers() & Qt::ControlModifier) flags |= 1;
        if (event->modifiers() & Qt::ShiftModifier) flags |= 2;
        focus_row_ = row;
        row_event(row, flags);
    }

    // Keys reach the list before anything focused inside a row only when the
    // list itself has focus; a control in a row keeps its own keys.
    void keyPressEvent(QKeyEvent* event) override {
        event->ignore();
        if (handle_ == nullptr || row_count() == 0) return;
        const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
        const std::int32_t bits = (ctrl ? 1 : 0) | ((event->modifiers() & Qt::ShiftModifier) ? 2 : 0);
        const int key = event->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (!activatable_) return;
            event->accept();
            return row_event(focus_row_, 4);
        }
        if (key == Qt::Key_A && ctrl) {
            if (!selectable_) return;
            event->accept();
            return row_event(focus_row_, 16);
        }
        const auto page = static_cast<std::int32_t>(view_height() / row_height_);
        const std::int32_t step = page > 1 ? page : 1;
        std::int32_t target = 0;
        switch (key) {
            case Qt::Key_Up: target = focus_row_ - 1; break;
            case Qt::Key_Down: target = focus_row_ + 1; break;
            case Qt::Key_Home: target = 0; break;
            case Qt::Key_End: target = row_count() - 1; break;
            case Qt::Key_PageUp: target = focus_row_ - step; break;
            case Qt::Key_PageDown: target = focus_row_ + step; break;
            case Qt::Key_Space:
                if (!selectable_) return;
                target = focus_row_;
                break;
            default: return;
        }
        event->accept();
        focus_row_ = std::clamp(target, 0, row_count() - 1);
        bring_into_view(focus_row_);
        if (selectable_ && (!ctrl || key == Qt::Key_Space)) row_event(focus_row_, bits);
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override {
        const std::int32_t row = row_at(event->position().y());
        if (row >= 0 && activatable_) row_event(row, 4);
    }

private:
    // From the list's own size: Qt lays the viewport out only once the list is shown.
    int view_height() const { return std::max(0, height()); }
    int view_width() const {
        const bool scrolls = verticalScrollBar()->maximum() > 0;
        return std::max(0, width() - (scrolls ? verticalScrollBar()->sizeHint().width() : 0));
    }

    const std::vector<double>& tops() {
        if (!tops_dirty_) return tops_;
        tops_.resize(heights_.size() + 1);
        tops_[0] = 0;
        for (std::size_t i = 0; i < heights_.size(); ++i) tops_[i + 1] = tops_[i] + heights_[i];
        tops_dirty_ = false;
        return tops_;
    }

    std::int32_t row_at(double viewport_y) {
        const auto& top = tops();
        const double y = viewport_y + verticalScrollBar()->value();
        auto it = std::upper_bound(top.begin(), top.end(), y);
        const auto row = static_cast<std::int32_t>(it - top.begin()) - 1;
        return row >= 0 && row < row_count() ? row : -1;
    }

    void relayout() {
        const auto& top = tops();
        const int viewport_height = view_height();
        const double total = top.back();
        verticalScrollBar()->setPageStep(viewport_height);
        verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::ceil(total)) - viewport_height));
        const double offset = verticalScrollBar()->value();
        const double cache = viewport_height / 2.0;
        const double from = offset - cache;
        const double to = offset + viewport_height + cache;
        const auto first = static_cast<std::int32_t>(std::upper_bound(top.begin(), top.end(), from) - top.begin()) - 1;
        const auto last = static_cast<std::int32_t>(std::lower_bound(top.begin(), top.end(), to) - top.begin());
        const std::int32_t begin = std::max(first, 0);
        const std::int32_t end = viewport_height > 0 ? std::min(last, row_count()) : 0;
        bool changed = false;
        std::set<std::int32_t> shown;
        for (Cell& cell : cells_) {
            if (cell.row < 0) continue;
            if (cell.row < begin || cell.row >= end) {
                free_cell(cell);
                changed = true;
                continue;
            }
            shown.insert(cell.row);
        }
        for (std::int32_t row = begin; row < end; ++row) {
            if (shown.contains(row)) continue;
            Cell& cell = free_or_new_cell();
            cell.row = row;
            ++cell.token;
            // Until the binding sizes it, the host fills its row.
            cell.host->resize(view_width(), static_cast<int>(std::lround(heights_[static_cast<std::size_t>(row)])));
            mark(cell);
            cell.container->show();
            changed = true;
        }
        for (Cell& cell : cells_) {
            if (cell.row < 0) continue;
            const auto index = static_cast<std::size_t>(cell.row);
            const int height = static_cast<int>(std::lround(heights_[index]));
            cell.container->setGeometry(0, static_cast<int>(std::lround(top[index] - offset)), view_width(), height);
        }
        update_pin();
        if (changed) sync();
    }

    void make_overlay() {
        pin_ = new QWidget(viewport());
        pin_->setAutoFillBackground(true);
        pin_host_ = new CanvasWidget(pin_);
        pin_host_->show();
        pin_handle_ = new_handle(pin_host_);
        pin_->hide();
    }

    // Shows the copy of the current section's header while that header is
    // above the top, pushed up by the next header.
    void update_pin() {
        if (pin_ == nullptr) return;
        const auto& top = tops();
        const double offset = verticalScrollBar()->value();
        std::int32_t first = -1;
        for (const Cell& cell : cells_) {
            if (cell.row < 0) continue;
            const auto index = static_cast<std::size_t>(cell.row);
            const double y = top[index] - offset;
            if (heights_[index] > 0 && y + heights_[index] > 0.5 && y < view_height() && (first < 0 || cell.row < first))
                first = cell.row;
        }
        auto header = first < 0 ? header_rows_.end() : header_rows_.upper_bound(first);
        if (first < 0 || header == header_rows_.begin()) return pin_->hide();
        const std::int32_t section = *std::prev(header);
        if (section < 0 || section >= row_count() || top[static_cast<std::size_t>(section)] - offset >= -0.5)
            return pin_->hide();
        if (section != pinned_row_) {
            pinned_row_ = section;
            sync();
        }
        double shift = 0;
        if (header != header_rows_.end() && *header < row_count() && realised(*header))
            shift = std::min(top[static_cast<std::size_t>(*header)] - offset - pin_height_, 0.0);
        if (pin_content_row_ != section || pin_height_ <= 0 || shift <= -pin_height_) return pin_->hide();
        pin_->setPalette(palette());
        pin_->setGeometry(0, static_cast<int>(std::lround(shift)), view_width(),
                          static_cast<int>(std::lround(pin_height_)));
        pin_->raise();
        pin_->show();
    }

    bool realised(std::int32_t row) const {
        return std::any_of(cells_.begin(), cells_.end(), [row](const Cell& cell) { return cell.row == row; });
    }

    Cell& free_or_new_cell() {
        for (Cell& cell : cells_) {
            if (cell.row < 0) return cell;
        }
        auto* container = new CellContainer(viewport());
        auto* host = new CanvasWidget(container);
        host->show();
        cells_.push_back(Cell{container, host, new_handle(host), -1, 0});
        return cells_.back();
    }

    void free_cell(Cell& cell) {
        if (cell.row < 0) return;
        cell.row = -1;
        ++cell.token;
        cell.container->hide();
    }

    void mark(Cell& cell) {
        const bool selected = cell.row >= 0 && selected_.contains(cell.row);
        if (cell.container->property(selected_property).toBool() == selected) return;
        cell.container->setProperty(selected_property, selected);
        cell.container->update();
    }

    void reveal_step() {
        if (reveal_row_ == -2 || row_count() == 0 || view_height() <= 0) return;
        const std::int32_t target = reveal_row_ < 0 || reveal_row_ >= row_count() ? row_count() - 1 : reveal_row_;
        const auto& top = tops();
        const auto index = static_cast<std::size_t>(target);
        const double wanted = reveal_row_ < 0 ? top[index + 1] - view_height() : top[index];
        reveal_row_ = -2;
        verticalScrollBar()->setValue(static_cast<int>(std::lround(std::max(0.0, wanted))));
        relayout();
        sync();
    }

    // Scrolls as little as needed to show the whole row.
    void bring_into_view(std::int32_t row) {
        const auto& top = tops();
        const auto index = static_cast<std::size_t>(row);
        const double offset = verticalScrollBar()->value();
        if (top[index] < offset) {
            verticalScrollBar()->setValue(static_cast<int>(std::floor(top[index])));
        } else if (top[index + 1] > offset + view_height()) {
            verticalScrollBar()->setValue(static_cast<int>(std::ceil(top[index + 1] - view_height())));
        }
        relayout();
        sync();
    }

    void sync() {
        if (handle_ != nullptr && callbacks_.sync != nullptr)
            run_callback("list sync callback", [&] { callbacks_.sync(handle_); });
    }

    void row_event(std::int32_t row, std::int32_t flags) {
        if (handle_ != nullptr && callbacks_.row_event != nullptr)
            run_callback("list row callback", [&] { callbacks_.row_event(handle_, row, flags); });
    }

    void release_cells() {
        for (Cell& cell : cells_) {
            if (cell.handle != nullptr) vuro_xaml_destroy(cell.handle);
            cell.handle = nullptr;
        }
        if (pin_handle_ != nullptr) vuro_xaml_destroy(pin_handle_);
        pin_handle_ = nullptr;
    }

    double row_height_;
    bool selectable_;
    bool activatable_;
    ListCallbacks callbacks_;
    VuroXamlHandle handle_ = nullptr;
    std::vector<double> heights_;
    std::vector<double> tops_{0.0};
    bool tops_dirty_ = true;
    std::vector<Cell> cells_;
    std::set<std::int32_t> selected_;
    std::int32_t focus_row_ = 0;
    std::int32_t reveal_row_ = -2;
    std::set<std::int32_t> header_rows_;
    double header_height_ = 44.0;
    QWidget* pin_ = nullptr;
    CanvasWidget* pin_host_ = nullptr;
    VuroXamlHandle pin_handle_ = nullptr;
    std::int32_t pinned_row_ = -1;
    std::int32_t pin_content_row_ = -1;
    double pin_height_ = 0;
};

std::map<VuroXamlHandle, QPointer<ListView>>& lists() {
    static std::map<VuroXamlHandle, QPointer<ListView>> registry;
    return registry;
}

ListView* list_of(VuroXamlHandle handle) {
    auto it = lists().find(handle);
    return it == lists().end() ? nullptr : it->second.data();
}

}  // namespace

std::size_t list_cell_count(VuroXamlHandle list) {
    ListView* view = list_of(list);
    return view == nullptr ? 0 : view->cell_count();
}

std::optional<int> list_pin_top(VuroXamlHandle list) {
    ListView* view = list_of(list);
    if (view == nullptr || !view->pin_shown()) return std::nullopt;
    return view->pin_top();
}

}  // namespace vuro::xaml::qt

using namespace vuro::xaml;
using namespace vuro::xaml::qt;

extern "C" {

VuroXamlHandle vuro_winui_list_new(double row_height, int32_t selectable, int32_t activatable, int32_t reorderable,
                                   VuroListSyncCallback on_sync_needed, VuroListRowEventCallback on_row_event,
                                   VuroListRowActionsCallback on_row_actions_needed,
                                   VuroListRowActionCallback on_row_action, VuroListDropIndexCallback on_drop_index,
                                   VuroListMoveRowCallback on_move_row) {
    (void)reorderable;
    return entry<VuroXamlHandle>("vuro_winui_list_new", nullptr, [&] {
        auto* view = new ListView(row_height, selectable != 0, activatable != 0,
                                  ListCallbacks{on_sync_needed, on_row_event, on_row_actions_needed, on_row_action,
                                                on_drop_index, on_move_row});
        VuroXamlHandle handle = new_handle(view);
        view->set_handle(handle);
        lists()[handle] = view;
        return handle;
    });
}

void vuro_winui_list_reload(VuroXamlHandle list, int32_t row_count) {
    entry_void("vuro_winui_list_reload", [&] {
        if (ListView* view = list_of(list)) view->reload(row_count);
    });
}

void vuro_winui_list_frame(VuroXamlHandle list, double width, double height) {
    entry_void("vuro_winui_list_frame", [&] {
        if (ListView* view = list_of(list))
            view->resize(static_cast<int>(std::lround(std::max(width, 0.0))), static_cast<int>(std::lround(std::max(height, 0.0))));
    });
}

void vuro_winui_list_layout(VuroXamlHandle list) {
    entry_void("vuro_winui_list_layout", [&] {
        if (ListView* view = list_of(list)) view->layout_now();
    });
}

void vuro_winui_list_reveal(VuroXamlHandle list, int32_t row) {
    entry_void("vuro_winui_list_reveal", [&] {
        if (ListView* view = list_of(list)) view->reveal(row);
    });
}

int32_t vuro_winui_list_cells(VuroXamlHandle list, VuroListCellInfo* out, int32_t capacity) {
    return entry<int32_t>("vuro_winui_list_cells", 0, [&] {
        ListView* view = list_of(list);
        return view == nullptr ? 0 : view->cells(out, capacity);
    });
}

void vuro_winui_list_bind_cell(VuroXamlHandle list, VuroXamlHandle cell, uint64_t token, double width, double height) {
    entry_void("vuro_winui_list_bind_cell", [&] {
        if (ListView* view = list_of(list)) view->bind(cell, token, width, height);
    });
}

void vuro_winui_list_select(VuroXamlHandle list, const int32_t* rows, int32_t count) {
    entry_void("vuro_winui_list_select", [&] {
        if (ListView* view = list_of(list)) view->select(rows, count);
    });
}

void vuro_winui_list_headers(VuroXamlHandle list, const int32_t* rows, int32_t count) {
    entry_void("vuro_winui_list_headers", [&] {
        if (ListView* view = list_of(list)) view->set_headers(rows, count);
    });
}

int32_t vuro_winui_list_pinned_header(VuroXamlHandle list, VuroXamlHandle* host, double* width) {
    return entry<int32_t>("vuro_winui_list_pinned_header", -1, [&] {
        ListView* view = list_of(list);
        return view == nullptr ? -1 : view->pinned_header(host, width);
    });
}

void vuro_winui_list_place_pinned_header(VuroXamlHandle list, int32_t row, double width, double height) {
    entry_void("vuro_winui_list_place_pinned_header", [&] {
        if (ListView* view = list_of(list)) view->place_pinned_header(row, width, height);
    });
}

void vuro_winui_list_destroy(VuroXamlHandle list) {
    entry_void("vuro_winui_list_destroy", [&] {
        auto it = lists().find(list);
        if (it == lists().end()) return;
        if (ListView* view = it->second.data()) view->destroy();
        lists().erase(it);
    });
}

}  // extern "C"
