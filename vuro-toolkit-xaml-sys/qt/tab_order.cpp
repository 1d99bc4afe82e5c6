/*
 * Links the Tab stops of one element into its window's focus chain. They are collected in tree
 * order, the nearest stop before the element is sought through earlier siblings and then outward
 * through the parents, and each stop is chained after the one before. Both walks share the child
 * list and the two predicates, so they agree on which stops hide their contents.
 */
#include "tab_order.hpp"

#include <algorithm>
#include <iterator>
#include <vector>

#include <QWidget>

#include "canvas_widget.hpp"

namespace vuro::xaml::qt {

namespace {

bool is_tab_stop(const QWidget* widget) { return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus; }

// A Tab stop whose own Tab stops inside follow the tree after it.
bool opens_inside(const QWidget* widget) { return widget->property(tab_stop_panel_property).toBool(); }

// The widget's children that share its window.
std::vector<QWidget*> inner_widgets(const QWidget* widget) {
    std::vector<QWidget*> children = child_widgets(widget);
    std::erase_if(children, [](const QWidget* child) { return child->isWindow(); });
    return children;
}

void collect_tab_stops(QWidget* widget, std::vector<QWidget*>& stops) {
    if (is_tab_stop(widget)) {
        stops.push_back(widget);
        if (!opens_inside(widget)) return;
    }
    for (QWidget* child : inner_widgets(widget)) collect_tab_stops(child, stops);
}

QWidget* last_tab_stop_in(QWidget* widget) {
    if (is_tab_stop(widget) && !opens_inside(widget)) return widget;
    const std::vector<QWidget*> children = inner_widgets(widget);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (QWidget* found = last_tab_stop_in(*it)) return found;
    }
    // A panel that opens inside precedes its inner stops, so it is the last one only when they are
    // absent.
    return is_tab_stop(widget) ? widget : nullptr;
}

QWidget* tab_stop_before(QWidget* element) {
    for (QWidget* node = element; !node->isWindow(); node = node->parentWidget()) {
        const std::vector<QWidget*> siblings = inner_widgets(node->parentWidget());
        const auto at = std::find(siblings.begin(), siblings.end(), node);
        // Starts just before the node and goes backwards: for C among A, B, C it tries B, then A.
        for (auto it = std::make_reverse_iterator(at); it != siblings.rend(); ++it) {
            if (QWidget* found = last_tab_stop_in(*it)) return found;
        }
        QWidget* around = node->parentWidget();
        if (opens_inside(around) && is_tab_stop(around)) return around;
    }
    return nullptr;
}

bool inside_tab_stop(const QWidget* element) {
    for (const QWidget* around = element; !around->isWindow();) {
        around = around->parentWidget();
        if (is_tab_stop(around) && !opens_inside(around)) return true;
    }
    return false;
}

}  // namespace

void follow_tree_in_tab_order(QWidget* element) {
    if (inside_tab_stop(element)) return;
    std::vector<QWidget*> stops;
    collect_tab_stops(element, stops);
    if (stops.empty()) return;
    QWidget* previous = tab_stop_before(element);
    if (previous == nullptr) {
        // The ring has no start of its own: after the window's last stop, Tab wraps to the first.
        QWidget* last = last_tab_stop_in(element->window());
        // A last stop within the element itself cannot be its predecessor, so then the stops are
        // only chained to each other.
        if (last != nullptr && last != element && !element->isAncestorOf(last)) previous = last;
    }
    for (QWidget* stop : stops) {
        // Each link builds on the one before: P with stops A and B gives P to A, then A to B.
        if (previous != nullptr) QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
}

}  // namespace vuro::xaml::qt
