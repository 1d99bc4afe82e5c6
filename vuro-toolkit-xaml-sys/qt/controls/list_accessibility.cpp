/*
 * Lets a screen reader walk a list as items, although only the rows currently realised have
 * widgets behind them. A factory answers Qt's requests for an interface: a row container gets one
 * that describes the row, a widget implementing AccessibleRows gets one whose children are those
 * containers. Neither interface stores row data; they ask the list again on each call, so they
 * follow containers as these come and go. The functions at the end work the other way and raise
 * events when the keyboard row, its name or its selection changes, and only while accessibility is
 * active.
 */
#include "list_accessibility.hpp"

#include <algorithm>
#include <optional>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QStringList>

#include "accessibility.hpp"
#include "list_cells.hpp"

namespace vuro::xaml::qt {

namespace {

// The list a row container belongs to: the container sits on the list's viewport.
QWidget* list_of_row(const QWidget* container) {
    QWidget* viewport = container->parentWidget();
    return viewport == nullptr ? nullptr : viewport->parentWidget();
}

// A cross-cast from the widget to the row interface its class may also implement. It gives null
// for a null list and for a widget without that interface, so callers must test the result.
const AccessibleRows* rows_of(const QWidget* list) { return dynamic_cast<const AccessibleRows*>(list); }

// Texts a screen reader reads for a row: a piece given a name reads as that
// name, a label as its text; controls in the row (a remove button) and its
// progress bar, named by what it is for (a download's file, the row's own
// title), are items of their own and add nothing, nor does a piece hidden
// from it.
void collect_texts(const QWidget* widget, QStringList& texts) {
    for (const QObject* object : widget->children()) {
        const auto* child = qobject_cast<const QWidget*>(object);
        // Visibility is judged relative to the starting widget, so a row keeps its name while the
        // whole list is hidden.
        if (child == nullptr || child->isWindow() || !child->isVisibleTo(widget)) continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(child));
        // Shown, yet invisible to a screen reader: hidden from it on purpose.
        if (accessible != nullptr && accessible->state().invisible && child->isVisible()) continue;
        const QAccessible::Role role = accessible == nullptr ? QAccessible::NoRole : accessible->role();
        const bool text = role == QAccessible::StaticText || role == QAccessible::Heading;
        // Skipping here drops the whole subtree, so a button's inner label is not read either.
        // Static text and headings are kept even if they can take focus.
        if (!text && ((child->focusPolicy() & Qt::TabFocus) != 0 || role == QAccessible::ProgressBar)) continue;
        // A piece that has spoken for itself is not searched further, even when its name trims to
        // nothing, so its inner labels are not read a second time.
        if (accessible != nullptr && (text || !child->accessibleName().isEmpty())) {
            const QString name = accessible->text(QAccessible::Name).trimmed();
            if (!name.isEmpty()) texts.append(name);
            continue;
        }
        // A plain wrapper adds its contents in place: a label "report.pdf" followed by a wrapper
        // holding the label "2 MB" gives "report.pdf, 2 MB".
        collect_texts(child, texts);
    }
}

class ListAccessible final : public QAccessibleWidget {
public:
    explicit ListAccessible(QWidget* list) : QAccessibleWidget(list, QAccessible::List) {}

    int childCount() const override { return static_cast<int>(rows().size()); }

    // The index is a position among the realised rows, not Row::index: with rows 40 to 49
    // realised, child 0 is row 40. childCount and indexOfChild count the same way and must stay in
    // step with this.
    QAccessibleInterface* child(int index) const override {
        const auto shown = rows();
        if (index < 0 || index >= static_cast<int>(shown.size())) return nullptr;
        return QAccessible::queryAccessibleInterface(shown[static_cast<std::size_t>(index)].container);
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr) return -1;
        const auto shown = rows();
        const auto found = std::find_if(shown.begin(), shown.end(), [&](const AccessibleRows::Row& row) {
            return row.container == child->object();
        });
        return found == shown.end() ? -1 : static_cast<int>(found - shown.begin());
    }

    // Gives null when the keyboard row has no container at the moment, since there is no widget to
    // describe it.
    QAccessibleInterface* focusChild() const override {
        const AccessibleRows* list = rows_of(widget());
        const std::int32_t at = list == nullptr ? -1 : list->keyboard_row();
        for (const AccessibleRows::Row& row : rows()) {
            if (row.index == at) return QAccessible::queryAccessibleInterface(row.container);
        }
        return nullptr;
    }

    // The point is in screen coordinates, so each container's box is mapped to them first. A
    // hidden container keeps its geometry and has to be ruled out separately.
    QAccessibleInterface* childAt(int x, int y) const override {
        for (const AccessibleRows::Row& row : rows()) {
            const QRect box(row.container->mapToGlobal(QPoint(0, 0)), row.container->size());
            if (row.container->isVisible() && box.contains(x, y))
                return QAccessible::queryAccessibleInterface(row.container);
        }
        return nullptr;
    }

private:
    std::vector<AccessibleRows::Row> rows() const {
        const AccessibleRows* list = rows_of(widget());
        return list == nullptr ? std::vector<AccessibleRows::Row>{} : list->realised_rows();
    }
};

class RowAccessible final : public QAccessibleWidget {
public:
    explicit RowAccessible(CellContainer* container) : QAccessibleWidget(container, QAccessible::ListItem) {}

    // The tree view's rows are its items. A section's header is no row to
    // choose but the heading of the rows after it.
    QAccessible::Role role() const override {
        QWidget* list = list_of_row(widget());
        const AccessibleRows* rows = list == nullptr ? nullptr : rows_of(list);
        if (rows != nullptr) {
            const std::optional<AccessibleRows::Row> row = shown_row(*rows);
            if (row && row->header) return QAccessible::Heading;
        }
        QAccessibleInterface* outer = list == nullptr ? nullptr : QAccessible::queryAccessibleInterface(list);
        return outer != nullptr && outer->role() == QAccessible::Tree ? QAccessible::TreeItem : QAccessible::ListItem;
    }

    // Steps over the viewport, which the default would name as parent, so that going up from a row
    // reaches the same list that offers it as a child.
    QAccessibleInterface* parent() const override {
        QWidget* list = list_of_row(widget());
        return list == nullptr ? QAccessibleWidget::parent() : QAccessible::queryAccessibleInterface(list);
    }

    // A row whose content presents itself as a list item (the address
    // suggestions) reads as that item: one item, not one inside another.
    int childCount() const override {
        // The three child methods and interface_cast all switch to the content's item together. If
        // one of them stayed with the container, a count from one could be used with indexes from
        // the other.
        QAccessibleInterface* item = content_item();
        return item != nullptr ? item->childCount() : QAccessibleWidget::childCount();
    }
    QAccessibleInterface* child(int index) const override {
        QAccessibleInterface* item = content_item();
        return item != nullptr ? item->child(index) : QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        QAccessibleInterface* item = content_item();
        return item != nullptr ? item->indexOfChild(child) : QAccessibleWidget::indexOfChild(child);
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        QAccessibleInterface* item = content_item();
        return item != nullptr ? item->interface_cast(type) : QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text type) const override {
        if (type != QAccessible::Name) return QAccessibleWidget::text(type);
        if (QAccessibleInterface* item = content_item()) return item->text(type);
        QStringList texts;
        collect_texts(widget(), texts);
        return texts.join(QStringLiteral(", "));
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        const QWidget* list_widget = list_of_row(widget());
        const AccessibleRows* list = list_widget == nullptr ? nullptr : rows_of(list_widget);
        if (list == nullptr) return state;
        const std::optional<AccessibleRows::Row> row = shown_row(*list);
        // A header, or a container showing no row, keeps the plain widget state and is never
        // offered as selectable.
        if (!row || row->header) return state;
        QAccessibleInterface* item = content_item();
        const bool item_selected = item != nullptr && item->state().selected;
        // Selection may be kept by the list or by the item inside the row. Either is enough, so a
        // list without selectable rows can still report a chosen one.
        state.selectable = list->rows_selectable() || item_selected;
        state.selected = (list->rows_selectable() && list->row_selected(row->index)) || item_selected;
        state.focusable = true;
        // Real focus stays on the list widget, so the row's focus is taken from the list's
        // keyboard row.
        state.focused = list->keyboard_row() == row->index;
        // 0 means the row does not expand, 1 collapsed, 2 expanded; a value of 1 sets expandable
        // and collapsed and clears expanded.
        const int expansion = content_expansion();
        state.expandable = expansion != 0;
        state.expanded = expansion == 2;
        state.collapsed = expansion == 1;
        return state;
    }

private:
    // The first descendant that carries the property decides, at any depth.
    int content_expansion() const {
        for (const QWidget* child : widget()->findChildren<QWidget*>()) {
            const QVariant expansion = child->property(row_expansion_property);
            if (expansion.isValid()) return expansion.toInt();
        }
        return 0;
    }

    // Searches the visible content depth first for a piece whose role is ListItem. The container
    // itself is passed over: it usually has that role too, and finding it would make childCount
    // and the others call themselves without end.
    QAccessibleInterface* content_item() const {
        std::vector<QWidget*> stack{widget()};
        while (!stack.empty()) {
            QWidget* at = stack.back();
            stack.pop_back();
            if (at != widget()) {
                QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(at);
                if (accessible != nullptr && accessible->role() == QAccessible::ListItem) return accessible;
            }
            const QObjectList& children = at->children();
            // Pushed in reverse so that the first child is popped first: for children A and B, A
            // and everything in it is searched before B.
            for (auto it = children.rbegin(); it != children.rend(); ++it) {
                auto* child = qobject_cast<QWidget*>(*it);
                if (child != nullptr && !child->isWindow() && child->isVisibleTo(widget())) stack.push_back(child);
            }
        }
        return nullptr;
    }

    // The row this container shows, while it shows one.
    std::optional<AccessibleRows::Row> shown_row(const AccessibleRows& list) const {
        for (const AccessibleRows::Row& row : list.realised_rows()) {
            if (row.container == widget()) return row;
        }
        return std::nullopt;
    }
};

// Qt takes ownership of the returned interface and keeps it for later queries on the same object.
// Null leaves the widget to other factories and Qt's own defaults.
QAccessibleInterface* list_accessible_factory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr) return nullptr;
    if (auto* container = dynamic_cast<CellContainer*>(widget)) return new RowAccessible(container);
    if (dynamic_cast<AccessibleRows*>(widget) != nullptr) return new ListAccessible(widget);
    return nullptr;
}

}  // namespace

void install_list_accessibility() { QAccessible::installFactory(list_accessible_factory); }

void notify_row_focus(QWidget* list, CellContainer* row) {
    // Without the focus test, a row change in the background would pull the reader away from the
    // widget the user is in.
    if (!QAccessible::isActive() || row == nullptr || list == nullptr || !list->hasFocus()) return;
    QAccessibleEvent event(row, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

namespace {

// Asks through the row's interface, so the name compared in check is the one a reader would get.
QString row_name(CellContainer* row) {
    const QAccessibleInterface* read = QAccessible::queryAccessibleInterface(row);
    return read == nullptr ? QString() : read->text(QAccessible::Name);
}

bool shows_progress(const QWidget* row) {
    for (QWidget* part : row->findChildren<QWidget*>()) {
        if (!part->isVisibleTo(row)) continue;
        const QAccessibleInterface* read = QAccessible::queryAccessibleInterface(part);
        if (read != nullptr && read->role() == QAccessible::ProgressBar) return true;
    }
    return false;
}

}  // namespace

// Records the row and its current name as the baseline without raising an event.
void KeyboardRowNews::told(CellContainer* row) {
    row_ = row;
    name_ = row == nullptr ? QString() : row_name(row);
}

void KeyboardRowNews::check(CellContainer* row) {
    if (!QAccessible::isActive()) return;
    // A different row only sets a new baseline, because a name change means something only for the
    // row already recorded.
    if (row == nullptr || row != row_) return told(row);
    const QString name = row_name(row);
    // The old name is kept while a progress bar shows. A row recorded as "a.zip, 10%" stays silent
    // at "a.zip, 60%", and once the bar is gone "a.zip, done" is announced.
    if (name == name_ || shows_progress(row)) return;
    name_ = name;
    QAccessibleEvent event(row, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void notify_row_selection(CellContainer* row) {
    if (!QAccessible::isActive() || row == nullptr) return;
    const QAccessibleInterface* read = QAccessible::queryAccessibleInterface(row);
    // Selection is read back from the row's interface, so the event agrees with the state a reader
    // finds when it asks.
    notify_selected(row, read != nullptr && read->state().selected);
}

}  // namespace vuro::xaml::qt
