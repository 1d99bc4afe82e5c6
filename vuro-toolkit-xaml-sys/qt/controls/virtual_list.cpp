// The virtualised list on a QAbstractScrollArea. Only rows within the
// viewport and half a viewport above and below have cells; leaving cells
// go free and are reused before new ones are made. The list composes its
// parts: the row geometry (list_geometry), the cell pool (list_cells), each
// row's actions and swipe strip (list_row_actions) and drag reorder
// (list_row_drag); here are the scrolling layout, the pinned section
// header, reveals, the keyboard and the binding's callbacks.
//
// A reveal stays asked for until a check, run after the binding's next pass
// from the loop, finds the row where it belongs (at the top below a pinned
// header, at the bottom for the end, in view for the keyboard): rows the
// binding measures at another height than estimated move it on, and the
// next layout reveals again.

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDrag>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>

#include "canvas_widget.hpp"
#include "common/contain.hpp"
#include "control_support.hpp"
#include "focus_news.hpp"
#include "key_filter.hpp"
#include "list_accessibility.hpp"
#include "list_cells.hpp"
#include "list_geometry.hpp"
#include "list_row_actions.hpp"
#include "list_row_drag.hpp"
#include "menu_bar.hpp"
#include "vuro/xaml/elements.h"
#include "vuro/xaml/list.h"

namespace vuro::xaml::qt {

namespace {

struct ListCallbacks {
    VuroListSyncCallback sync = nullptr;
    VuroListRowEventCallback row_event = nullptr;
    VuroListRowActionsCallback row_actions = nullptr;
    VuroListRowActionCallback row_action = nullptr;
    VuroListDropIndexCallback drop_index = nullptr;
    VuroListMoveRowCallback move_row = nullptr;
};

// The ring over the row the keyboard is on, above the row's own content, as
// the platform's row draws its focus visual; it takes no input.
class RowFocusRing final : public QWidget {
public:
    explicit RowFocusRing(QWidget* parent) : QWidget(parent) {
        setObjectName("vuro_list_focus_ring");
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        draw_focus_ring(painter, QRectF(rect()).adjusted(1, 1, -1, -1), palette().color(QPalette::WindowText));
    }
};

class ListView final : public QAbstractScrollArea, public AccessibleRows {
public:
    ListView(double row_height, bool selectable, bool activatable, bool reorderable, ListCallbacks callbacks)
        : geometry_(row_height),
          selectable_(selectable),
          activatable_(activatable),
          reorderable_(reorderable),
          callbacks_(callbacks) {
        setProperty(control_property, true);
        // Rows that can be neither selected nor activated are no Tab stops, as
        // the platform's: a press on one leaves the keyboard where it was
        // (in the address field, whose suggestion the press taps).
        setFocusPolicy(selectable || activatable ? Qt::StrongFocus : Qt::NoFocus);
        setProperty(keyless_rows_property, !selectable && !activatable);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // The wheel scrolls by the bar's step, three of them a notch: a row
        // each, not the pixel Qt starts a bar with.
        verticalScrollBar()->setSingleStep(static_cast<int>(std::lround(geometry_.row_height())));
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { relayout(); });
        viewport()->setAcceptDrops(reorderable);
        // The list fills its own background (paintEvent), so it can follow a rounded sheet's corners.
        viewport()->setAutoFillBackground(false);
        ring_ = new RowFocusRing(viewport());
        // A reader hears the row the keyboard is on take it, not the nameless list.
        set_focus_news(this, FocusNews::focused_part);
    }

    ~ListView() override { release_cells(); }

    void set_handle(VuroXamlHandle handle) { handle_ = handle; }

    void reload(std::int32_t rows) {
        // A row still there keeps its cell shown, under a new token: hiding
        // it would throw the keyboard out of a control in the row. It keeps
        // its height too until the binding measures it again: back at the
        // estimate, rows measured shorter showed a scroll bar for a moment,
        // and every row was laid out at the narrower width and then again.
        std::set<std::int32_t> kept;
        for (ListCell& cell : cells_.all()) {
            if (cell.row >= 0 && cell.row < rows) {
                cells_.renew(cell);
                kept.insert(cell.row);
            } else {
                cells_.release(cell);
            }
        }
        geometry_.reset(rows, kept);
        drag_.stop();
        keyboard_on_choice_ = selected_.contains(focus_row_);
        focus_row_ = std::clamp(focus_row_, 0, std::max(rows - 1, 0));
        relayout();
        if (!kept.empty()) sync();
        // Nothing is left to act on in a list emptied under the keyboard: it
        // goes back to the control before the list (the search that the last
        // row matched), within a cover that holds it.
        if (rows == 0 && hasFocus()) focus_previous_control(this);
        // Nor is an empty list a Tab stop: the keyboard would rest where no
        // ring can show, and the next Tab seemed to do nothing.
        if (selectable_ || activatable_) setFocusPolicy(rows == 0 ? Qt::NoFocus : Qt::StrongFocus);
    }

    std::int32_t row_count() const { return geometry_.row_count(); }

    void layout_now() {
        relayout();
        reveal_step();
    }

    void reveal(std::int32_t row, bool with_focus = false) {
        reveal_row_ = row;
        reveal_focus_ = with_focus;
        reveal_step();
    }

    std::int32_t cells(VuroListCellInfo* out, std::int32_t capacity) const {
        std::int32_t count = 0;
        for (const ListCell& cell : cells_.all()) {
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
        ListCell* cell = cells_.hosting(host);
        if (cell == nullptr || cell->token != token || cell->row < 0) return;
        cell->host->resize(static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height)));
        if (!geometry_.measured(cell->row, height)) return;
        relayout();
        sync();
    }

    double content_height() { return geometry_.content_height(); }

    void select(const int32_t* rows, std::int32_t count) {
        selected_.clear();
        for (std::int32_t i = 0; rows != nullptr && i < count; ++i) {
            if (rows[i] >= 0 && rows[i] < row_count()) selected_.insert(rows[i]);
        }
        // Rows given anew may move the chosen row (a search hid rows above
        // it); the keyboard, on it before, goes with it, or Enter would open
        // the row that took its old place.
        if (std::exchange(keyboard_on_choice_, false) && !selected_.empty() && !selected_.contains(focus_row_)) {
            focus_row_ = *selected_.begin();
            place_ring();
        }
        for (ListCell& cell : cells_.all()) {
            if (mark(cell)) notify_row_selection(cell.container);
        }
    }

    void destroy() {
        handle_ = nullptr;
        release_cells();
    }

    void set_headers(const int32_t* rows, std::int32_t count) {
        geometry_.set_headers(rows, count);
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

    void actions_begin(VuroXamlHandle host) {
        if (ListCell* cell = row_cell_of(host)) cell->actions.begin();
    }

    void action_add(VuroXamlHandle host, std::uint64_t key, std::int32_t side, std::int32_t index, const char* title,
                    const char* glyph, std::int32_t style, const double* color) {
        ListCell* cell = row_cell_of(host);
        if (cell == nullptr || cell->row < 0) return;
        const std::int32_t side_index = side == 0 ? 0 : 1;
        auto invoke = [list = QPointer<ListView>(this), cell_index = cells_.index_of(*cell), token = cell->token,
                       row = cell->row, key, side_index, index] {
            if (list) list->invoke_action(cell_index, token, row, key, side_index, index);
        };
        cell->actions.add(cell->container, QString::fromUtf8(title == nullptr ? "" : title), glyph,
                          palette().color(QPalette::WindowText), row_action_background(color, style), side_index,
                          invoke);
    }

    void actions_end(VuroXamlHandle host) {
        if (ListCell* cell = row_cell_of(host)) cell->actions.install(layoutDirection() == Qt::RightToLeft);
    }

    // The installed actions of the cell showing `row`.
    std::optional<RowActionsView> row_actions(std::int32_t row) {
        for (ListCell& cell : cells_.all()) {
            if (cell.row == row) return cell.actions.view();
        }
        return std::nullopt;
    }

    // The strip of buttons the swipe uncovered on a row, if any.
    QWidget* swipe_strip(std::int32_t row) {
        for (ListCell& cell : cells_.all()) {
            if (cell.row == row) return cell.actions.swipe;
        }
        return nullptr;
    }

    // Starts a row drag: the data it carries, or null when the binding
    // refuses to move the row.
    std::unique_ptr<QMimeData> begin_row_drag(std::int32_t row) {
        ListCell* cell = cells_.showing(row);
        if (cell == nullptr || handle_ == nullptr || drop_index(row, row) < 0) return nullptr;
        drag_.start(cells_, *cell);
        return row_drag_data();
    }

    void end_row_drag() { drag_.stop(); }

    std::vector<Row> realised_rows() const override {
        std::vector<Row> rows;
        for (const ListCell& cell : cells_.all()) {
            if (cell.row >= 0) rows.push_back(Row{cell.row, cell.container, geometry_.is_header(cell.row)});
        }
        std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.index < b.index; });
        return rows;
    }

    bool rows_selectable() const override { return selectable_; }
    bool row_selected(std::int32_t row) const override { return selected_.contains(row); }

    std::int32_t keyboard_row() const override {
        if (!hasFocus() || focus_row_ < 0 || focus_row_ >= row_count() || geometry_.is_header(focus_row_)) return -1;
        return focus_row_;
    }

protected:
    // The background, cut to the curve of a rounded container whose corners
    // it reaches, antialiased: the container's clip alone cuts it in whole
    // unscaled pixels.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(viewport());
        QPainterPath shape;
        shape.addRect(QRectF(viewport()->rect()));
        if (const auto outline = rounded_outline_around(viewport())) {
            painter.setRenderHint(QPainter::Antialiasing);
            shape = shape.intersected(*outline);
        }
        painter.fillPath(shape, viewport()->palette().brush(viewport()->backgroundRole()));
    }

    // The rows' swipe sides are shown in the list's direction as it is now.
    void changeEvent(QEvent* event) override {
        QAbstractScrollArea::changeEvent(event);
        if (event->type() != QEvent::LayoutDirectionChange) return;
        for (ListCell& cell : cells_.all()) cell.actions.install(isRightToLeft());
    }

    void resizeEvent(QResizeEvent* event) override {
        QAbstractScrollArea::resizeEvent(event);
        geometry_.viewport_changed();
        relayout();
        sync();
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (focusPolicy() != Qt::NoFocus) setFocus(Qt::MouseFocusReason);
        const std::int32_t row = row_at(event->position().y());
        for (ListCell& cell : cells_.all()) {
            if (cell.row != row) cell.actions.close_swipe();
        }
        press_at_ = event->position().toPoint();
        press_row_ = row;
        // Header rows take no presses: no focus, no selection, no actions.
        if (row < 0 || geometry_.is_header(row)) return;
        actions_needed(row);
        if (!selectable_) return;
        std::int32_t flags = 0;
        if (event->modifiers() & Qt::ControlModifier) flags |= 1;
        if (event->modifiers() & Qt::ShiftModifier) flags |= 2;
        const bool moved = std::exchange(focus_row_, row) != row;
        place_ring();
        if (moved) announce_keyboard_row();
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
        const auto page = static_cast<std::int32_t>(view_height() / geometry_.row_height());
        const std::int32_t step = page > 1 ? page : 1;
        std::int32_t target = 0;
        std::int32_t direction = 0;
        switch (key) {
            case Qt::Key_Up: target = focus_row_ - 1, direction = -1; break;
            case Qt::Key_Down: target = focus_row_ + 1, direction = 1; break;
            case Qt::Key_Home: target = 0, direction = 1; break;
            case Qt::Key_End: target = row_count() - 1, direction = -1; break;
            case Qt::Key_PageUp: target = focus_row_ - step, direction = -1; break;
            case Qt::Key_PageDown: target = focus_row_ + step, direction = 1; break;
            case Qt::Key_Space:
                if (!selectable_) return;
                target = focus_row_;
                break;
            default: return;
        }
        event->accept();
        const std::int32_t from =
            std::exchange(focus_row_, past_headers(std::clamp(target, 0, row_count() - 1), direction));
        reveal(focus_row_, true);
        place_ring();
        if (focus_row_ != from) announce_keyboard_row();
        if (selectable_ && (!ctrl || key == Qt::Key_Space)) row_event(focus_row_, bits);
    }

    // Tab brings the keyboard to a row, never to a header.
    void focusInEvent(QFocusEvent* event) override {
        QAbstractScrollArea::focusInEvent(event);
        const bool by_keys = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
        if (by_keys && row_count() > 0) focus_row_ = past_headers(focus_row_, 1);
        place_ring();
        // A reader hears the row as it reads now; what changes in it later is followed.
        row_news_.told(keyboard_cell_container());
        if (QAccessible::isActive())
            content_news_.emplace(this, [this] { row_news_.check(keyboard_cell_container()); });
    }

    // Tab from the list goes into the row the keyboard is on, to its first
    // control: the focus chain led to the first row's, so a person on a
    // later download's row pressed another download's Cancel.
    bool focusNextPrevChild(bool next) override {
        if (next && hasFocus()) {
            CellContainer* row = keyboard_cell_container();
            QWidget* inside = row == nullptr ? nullptr : first_tab_stop(row);
            if (inside != nullptr && row->isAncestorOf(inside)) {
                inside->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
        return QAbstractScrollArea::focusNextPrevChild(next);
    }

    void focusOutEvent(QFocusEvent* event) override {
        QAbstractScrollArea::focusOutEvent(event);
        place_ring();
        content_news_.reset();
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        if (!(event->buttons() & Qt::LeftButton) || press_row_ < 0 || geometry_.is_header(press_row_)) return;
        const QPoint moved = event->position().toPoint() - press_at_;
        if (is_row_swipe(moved)) {
            reveal_swipe(press_row_, moved.x() > 0);
            press_row_ = -1;
            return;
        }
        if (!reorderable_ || !is_row_drag(moved)) return;
        const std::int32_t row = std::exchange(press_row_, -1);
        std::unique_ptr<QMimeData> data = begin_row_drag(row);
        if (!data) return;
        auto* drag = new QDrag(viewport());
        drag->setMimeData(data.release());
        drag->exec(Qt::MoveAction, Qt::MoveAction);
        end_row_drag();
    }

    void mouseReleaseEvent(QMouseEvent*) override { press_row_ = -1; }

    void contextMenuEvent(QContextMenuEvent* event) override {
        if (event->reason() == QContextMenuEvent::Keyboard && !asking_row_menu_) return ask_focused_row_menu();
        const std::int32_t row = row_at(event->pos().y());
        if (row < 0 || geometry_.is_header(row)) return;
        actions_needed(row);
        ListCell* cell = cells_.showing(row);
        if (cell == nullptr || !cell->actions.has_menu()) return;
        popup_menu(cell->actions.menu, event->globalPos(), event->reason() == QContextMenuEvent::Keyboard);
    }

    void dragEnterEvent(QDragEnterEvent* event) override { drag_over(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { drag_over(event); }

    void dropEvent(QDropEvent* event) override {
        const std::int32_t source = live_drag_source();
        drag_.stop();
        const std::int32_t row = drop_row_at(event->position().y());
        if (source < 0 || row < 0) return event->ignore();
        const std::int32_t target = drop_index(source, row);
        if (target >= 0 && target != source && callbacks_.move_row != nullptr) {
            // The keyboard goes on from the row where the moved one landed.
            if (focus_row_ == source) focus_row_ = target;
            run_callback("list move callback", [&] { callbacks_.move_row(handle_, source, target); });
        }
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override {
        const std::int32_t row = row_at(event->position().y());
        if (row >= 0 && activatable_ && !geometry_.is_header(row)) row_event(row, 4);
    }

private:
    // A realised cell by its host handle; header cells carry no actions.
    ListCell* row_cell_of(VuroXamlHandle host) {
        ListCell* cell = cells_.hosting(host);
        if (cell == nullptr) return nullptr;
        return cell->row >= 0 && geometry_.is_header(cell->row) ? nullptr : cell;
    }

    void actions_needed(std::int32_t row) {
        ListCell* cell = cells_.showing(row);
        if (cell == nullptr || handle_ == nullptr || callbacks_.row_actions == nullptr) return;
        VuroXamlHandle host = cell->handle;
        run_callback("list row actions callback", [&] { callbacks_.row_actions(handle_, host, row); });
    }

    void invoke_action(std::size_t cell_index, std::uint64_t token, std::int32_t row, std::uint64_t key,
                       std::int32_t side, std::int32_t index) {
        if (handle_ == nullptr || cell_index >= cells_.size() || callbacks_.row_action == nullptr) return;
        const ListCell& cell = cells_.all()[cell_index];
        if (cell.token != token || cell.row != row) return;
        run_callback("list row action callback", [&] { callbacks_.row_action(handle_, row, key, side, index); });
    }

    // The menu key names the focused row, not a point: the request goes to
    // the row's content there, as a right click would, so the content's own
    // menu opens at the row; content without one hands it back through the
    // viewport to the row's actions.
    void ask_focused_row_menu() {
        const std::int32_t row = past_headers(focus_row_, 1);
        ListCell* cell = row_count() == 0 || geometry_.is_header(row) ? nullptr : cells_.showing(row);
        if (cell == nullptr) return;
        const QPoint at(cell->container->width() / 2, cell->container->height() / 2);
        QWidget* target = cell->container->childAt(at);
        if (target == nullptr) target = cell->container;
        const QPoint local = target->mapFrom(cell->container, at);
        QContextMenuEvent request(QContextMenuEvent::Keyboard, local, target->mapToGlobal(local));
        const bool was_asking = std::exchange(asking_row_menu_, true);
        QCoreApplication::sendEvent(target, &request);
        asking_row_menu_ = was_asking;
    }

    void reveal_swipe(std::int32_t row, bool to_the_right) {
        ListCell* cell = cells_.showing(row);
        if (cell == nullptr) return;
        cell->actions.reveal_swipe(cell->container, to_the_right, [this, row] {
            if (ListCell* shown = cells_.showing(row)) shown->actions.close_swipe();
        });
    }

    std::int32_t drop_index(std::int32_t from, std::int32_t to) {
        if (handle_ == nullptr || callbacks_.drop_index == nullptr) return -1;
        std::int32_t answer = -1;
        run_callback("list drop index callback", [&] { answer = callbacks_.drop_index(handle_, from, to); });
        return answer;
    }

    // The dragged row while its cell still shows it, else -1.
    std::int32_t live_drag_source() const { return handle_ == nullptr ? -1 : drag_.live_source(cells_); }

    // A plain row under the pointer (headers take no drops).
    std::int32_t drop_row_at(double y) {
        const std::int32_t row = row_at(y);
        return row >= 0 && !geometry_.is_header(row) ? row : -1;
    }

    void drag_over(QDropEvent* event) {
        const std::int32_t source = live_drag_source();
        const std::int32_t row = drop_row_at(event->position().y());
        if (source < 0 || row < 0) return event->ignore();
        // Ignored, the drag shows no drop here.
        if (drop_index(source, row) < 0) return event->ignore();
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }

    // From the list's own size: Qt lays the viewport out only once the list is shown.
    int view_height() const { return std::max(0, height()); }
    int view_width() const {
        const bool scrolls = verticalScrollBar()->maximum() > 0;
        return std::max(0, width() - (scrolls ? verticalScrollBar()->sizeHint().width() : 0));
    }

    std::int32_t row_at(double viewport_y) { return geometry_.row_at(viewport_y + verticalScrollBar()->value()); }

    void update_scroll_range() {
        const int viewport_height = view_height();
        verticalScrollBar()->setPageStep(viewport_height);
        verticalScrollBar()->setRange(
            0, std::max(0, static_cast<int>(std::ceil(geometry_.content_height())) - viewport_height));
    }

    void relayout() {
        update_scroll_range();
        const int viewport_height = view_height();
        const double offset = verticalScrollBar()->value();
        const double cache = viewport_height / 2.0;
        const auto [begin, last] = geometry_.rows_within(offset - cache, offset + viewport_height + cache);
        const std::int32_t end = viewport_height > 0 ? last : 0;
        bool changed = false;
        std::set<std::int32_t> shown;
        for (ListCell& cell : cells_.all()) {
            if (cell.row < 0) continue;
            if (cell.row < begin || cell.row >= end) {
                cells_.release(cell);
                changed = true;
                continue;
            }
            shown.insert(cell.row);
        }
        for (std::int32_t row = begin; row < end; ++row) {
            if (shown.contains(row)) continue;
            ListCell& cell =
                cells_.take(viewport(), row, view_width(), static_cast<int>(std::lround(geometry_.height(row))));
            mark(cell);
            cell.container->show();
            changed = true;
        }
        const auto& top = geometry_.tops();
        for (ListCell& cell : cells_.all()) {
            if (cell.row < 0) continue;
            const auto index = static_cast<std::size_t>(cell.row);
            const int height = static_cast<int>(std::lround(geometry_.height(cell.row)));
            cell.container->setGeometry(0, static_cast<int>(std::lround(top[index] - offset)), view_width(), height);
        }
        update_pin();
        place_ring();
        if (changed) sync();
    }

    // The ring shows while the list has the keyboard and it came by keys.
    void place_ring() {
        if (!shows_keyboard_focus(*this) || focus_row_ < 0 || focus_row_ >= row_count() ||
            geometry_.is_header(focus_row_)) {
            ring_->hide();
            return;
        }
        const double top = geometry_.tops()[static_cast<std::size_t>(focus_row_)] - verticalScrollBar()->value();
        ring_->setGeometry(0, static_cast<int>(std::lround(top)), view_width(),
                           static_cast<int>(std::lround(geometry_.height(focus_row_))));
        ring_->raise();
        if (pin_ != nullptr) pin_->raise();
        ring_->show();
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
        const auto& top = geometry_.tops();
        const auto& headers = geometry_.headers();
        const double offset = verticalScrollBar()->value();
        std::int32_t first = -1;
        for (const ListCell& cell : cells_.all()) {
            if (cell.row < 0) continue;
            const auto index = static_cast<std::size_t>(cell.row);
            const double height = geometry_.height(cell.row);
            const double y = top[index] - offset;
            if (height > 0 && y + height > 0.5 && y < view_height() && (first < 0 || cell.row < first))
                first = cell.row;
        }
        auto header = first < 0 ? headers.end() : headers.upper_bound(first);
        if (first < 0 || header == headers.begin()) return pin_->hide();
        const std::int32_t section = *std::prev(header);
        if (section < 0 || section >= row_count() || top[static_cast<std::size_t>(section)] - offset >= -0.5)
            return pin_->hide();
        if (section != pinned_row_) {
            pinned_row_ = section;
            sync();
        }
        double shift = 0;
        if (header != headers.end() && *header < row_count() && cells_.realised(*header))
            shift = std::min(top[static_cast<std::size_t>(*header)] - offset - pin_height_, 0.0);
        if (pin_content_row_ != section || pin_height_ <= 0 || shift <= -pin_height_) return pin_->hide();
        pin_->setPalette(palette());
        pin_->setGeometry(0, static_cast<int>(std::lround(shift)), view_width(),
                          static_cast<int>(std::lround(pin_height_)));
        pin_->raise();
        pin_->show();
    }

    // Answers whether the row's selection mark changed.
    bool mark(ListCell& cell) { return cell.container->set_selected(cell.row >= 0 && selected_.contains(cell.row)); }

    void announce_keyboard_row() {
        CellContainer* row = keyboard_cell_container();
        if (row != nullptr) notify_row_focus(this, row);
        row_news_.told(row);
    }

    // The container of the row the keyboard is on, while the list has it.
    CellContainer* keyboard_cell_container() {
        const std::int32_t row = keyboard_row();
        ListCell* cell = row < 0 ? nullptr : cells_.showing(row);
        return cell == nullptr ? nullptr : cell->container;
    }

    // The row a reveal brings into view: the last one for the end or past it.
    std::int32_t reveal_target() const {
        return reveal_row_ < 0 || reveal_row_ >= row_count() ? row_count() - 1 : reveal_row_;
    }

    // What a pinned header covers above a row: nothing without the overlay or for a header row itself.
    double header_inset(std::int32_t row) const {
        if (pin_ == nullptr || geometry_.is_header(row)) return 0;
        return pin_height_ > 0 ? pin_height_ : geometry_.header_height();
    }

    // The span a reveal shows: the row and the inset above it.
    std::pair<double, double> reveal_span(std::int32_t row) {
        const auto& top = geometry_.tops();
        const auto index = static_cast<std::size_t>(row);
        return {top[index] - header_inset(row), top[index + 1]};
    }

    // Where the view starts once the span is revealed: in view as little
    // scrolled as can be for the keyboard, at the bottom for the end, else at the top.
    double reveal_offset(std::int32_t row) {
        const auto [from, to] = reveal_span(row);
        if (!reveal_focus_) return reveal_row_ < 0 ? to - view_height() : from;
        const double offset = verticalScrollBar()->value();
        if (from < offset || to - from > view_height()) return from;
        if (to > offset + view_height()) return to - view_height();
        return offset;
    }

    void reveal_step() {
        if (reveal_row_ == -2 || reveal_check_pending_ || row_count() == 0 || view_height() <= 0) return;
        const std::int32_t target = reveal_target();
        update_scroll_range();
        verticalScrollBar()->setValue(static_cast<int>(std::lround(std::max(0.0, reveal_offset(target)))));
        relayout();
        reveal_check_pending_ = true;
        // Posted, so the check runs after the binding's pass that this layout asks for.
        QMetaObject::invokeMethod(
            this,
            [this, row = reveal_row_, target, focus = reveal_focus_, version = geometry_.version()] {
                check_reveal(row, target, focus, version);
            },
            Qt::QueuedConnection);
        sync();
    }

    // Another pass is asked for when the reveal changed or rows moved since
    // its scroll; otherwise it would only repeat the same scroll, and the
    // reveal waits for the next layout.
    void check_reveal(std::int32_t row, std::int32_t target, bool focus, std::uint64_t version) {
        reveal_check_pending_ = false;
        const bool same = reveal_row_ == row && reveal_focus_ == focus && row_count() > 0 && reveal_target() == target;
        if (same && revealed_in_place(target)) reveal_row_ = -2;
        if (reveal_row_ != -2 && (!same || geometry_.version() != version)) sync();
    }

    bool revealed_in_place(std::int32_t row) {
        if (cells_.showing(row) == nullptr || geometry_.height(row) <= 0) return false;
        const auto [from, to] = reveal_span(row);
        const double offset = verticalScrollBar()->value();
        const double y = from - offset;
        const double h = to - from;
        const double view = view_height();
        if (reveal_focus_) return (y >= -0.5 && y + h <= view + 0.5) || (y <= 0 && y + h >= view);
        const double wanted_top = reveal_row_ < 0 ? view - h : 0;
        const double wanted =
            std::clamp(offset + y - wanted_top, 0.0, static_cast<double>(verticalScrollBar()->maximum()));
        return std::abs(wanted - offset) <= 0.5;
    }

    // A key that lands on a header row moves on in its direction to a plain
    // row, else back the other way; with none, it stays.
    std::int32_t past_headers(std::int32_t row, std::int32_t direction) const {
        if (direction == 0 || !geometry_.is_header(row)) return row;
        const auto plain_from = [&](std::int32_t from, std::int32_t step) -> std::optional<std::int32_t> {
            for (std::int32_t at = from; at >= 0 && at < row_count(); at += step) {
                if (!geometry_.is_header(at)) return at;
            }
            return std::nullopt;
        };
        if (const auto found = plain_from(row, direction)) return *found;
        return plain_from(row - direction, -direction).value_or(row);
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
        cells_.destroy_handles();
        if (pin_handle_ != nullptr) vuro_xaml_destroy(pin_handle_);
        pin_handle_ = nullptr;
    }

    ListGeometry geometry_;
    bool selectable_;
    bool activatable_;
    bool reorderable_;
    ListCallbacks callbacks_;
    VuroXamlHandle handle_ = nullptr;
    ListCellPool cells_;
    RowDrag drag_;
    std::set<std::int32_t> selected_;
    std::int32_t focus_row_ = 0;
    // The keyboard was on a chosen row when the rows were last given anew.
    bool keyboard_on_choice_ = false;
    KeyboardRowNews row_news_;
    std::optional<ContentNewsWatch> content_news_;
    RowFocusRing* ring_ = nullptr;
    std::int32_t reveal_row_ = -2;  // -2 none, -1 the last row
    bool reveal_focus_ = false;
    bool reveal_check_pending_ = false;
    QWidget* pin_ = nullptr;
    CanvasWidget* pin_host_ = nullptr;
    VuroXamlHandle pin_handle_ = nullptr;
    std::int32_t pinned_row_ = -1;
    std::int32_t pin_content_row_ = -1;
    double pin_height_ = 0;
    QPoint press_at_;
    std::int32_t press_row_ = -1;
    bool asking_row_menu_ = false;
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

std::optional<RowActionsView> list_row_actions(VuroXamlHandle list, std::int32_t row) {
    ListView* view = list_of(list);
    return view == nullptr ? std::nullopt : view->row_actions(row);
}

QWidget* list_swipe_strip(VuroXamlHandle list, std::int32_t row) {
    ListView* view = list_of(list);
    return view == nullptr ? nullptr : view->swipe_strip(row);
}

std::unique_ptr<QMimeData> list_begin_row_drag(VuroXamlHandle list, std::int32_t row) {
    ListView* view = list_of(list);
    return view == nullptr ? nullptr : view->begin_row_drag(row);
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
    return entry<VuroXamlHandle>("vuro_winui_list_new", nullptr, [&] {
        auto* view = new ListView(row_height, selectable != 0, activatable != 0, reorderable != 0,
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
            view->resize(static_cast<int>(std::lround(std::max(width, 0.0))),
                         static_cast<int>(std::lround(std::max(height, 0.0))));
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

double vuro_winui_list_content_height(VuroXamlHandle list) {
    return entry<double>("vuro_winui_list_content_height", 0.0, [&] {
        ListView* view = list_of(list);
        return view == nullptr ? 0.0 : view->content_height();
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

void vuro_winui_list_actions_begin(VuroXamlHandle list, VuroXamlHandle cell) {
    entry_void("vuro_winui_list_actions_begin", [&] {
        if (ListView* view = list_of(list)) view->actions_begin(cell);
    });
}

void vuro_winui_list_action_add(VuroXamlHandle list, VuroXamlHandle cell, uint64_t key, int32_t side, int32_t index,
                                const char* title, const char* glyph, int32_t style, const double* color) {
    entry_void("vuro_winui_list_action_add", [&] {
        if (ListView* view = list_of(list)) view->action_add(cell, key, side, index, title, glyph, style, color);
    });
}

void vuro_winui_list_actions_end(VuroXamlHandle list, VuroXamlHandle cell) {
    entry_void("vuro_winui_list_actions_end", [&] {
        if (ListView* view = list_of(list)) view->actions_end(cell);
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
