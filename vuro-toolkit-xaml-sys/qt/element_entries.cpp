// The entry points that apply to any element: release, visibility, the
// Loaded callback, the text baseline, placement and panel membership.

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

#include "accessibility.hpp"
#include "animations.hpp"
#include "canvas_widget.hpp"
#include "common/contain.hpp"
#include "common/easing.hpp"
#include "elements.hpp"
#include "first_focus.hpp"
#include "focus_news.hpp"
#include "host_window.hpp"
#include "tab_order.hpp"
#include "vuro/xaml/elements.h"

namespace vuro::xaml::qt {

namespace {

// Calls back each time the control is loaded: on the first show after it
// was created or moved to another parent.
class LoadedWatcher final : public QObject {
public:
    LoadedWatcher(QWidget* control, VuroCtx ctx, VuroXamlCtxCallback callback)
        : QObject(control), ctx_(ctx), callback_(callback), pending_(!control->isVisible()) {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ParentChange) pending_ = true;
        if (event->type() == QEvent::Show && pending_) {
            pending_ = false;
            run_callback("loaded callback", [&] { callback_(ctx_); });
        }
        return false;
    }

private:
    VuroCtx ctx_;
    VuroXamlCtxCallback callback_;
    bool pending_;
};

double font_pixel_size(const QWidget* widget) {
    const QFont& font = widget->font();
    if (font.pixelSize() > 0) return font.pixelSize();
    return font.pointSizeF() * widget->logicalDpiY() / 72.0;
}

double baseline_of(const QWidget* widget, double available_height) {
    if (const auto* label = dynamic_cast<const QLabel*>(widget))
        return label->contentsRect().top() + label->margin() + QFontMetricsF(label->font()).ascent();
    if (element_kind(widget) != ElementKind::Control) return -1;
    const QMargins insets = widget->contentsMargins();
    return control_baseline(insets.top(), insets.bottom(), available_height, font_pixel_size(widget));
}

// The panel's child elements other than `element`, in order: the widgets
// that handles hold, which leaves out the panel's own background and chrome.
std::vector<QWidget*> other_elements(const QWidget* panel, const QWidget* element) {
    std::vector<QWidget*> elements = child_widgets(panel);
    std::erase_if(elements, [&](const QWidget* child) { return child == element || !is_held(child); });
    return elements;
}

// Qt tells a widget that the pointer entered it only as the pointer moves, so
// one that layout brings under a resting pointer (the next tab of a strip,
// sliding into the place of one closed by its close button) would show no
// hover until the user nudged the mouse. Once the frames of a turn are set,
// a move where the pointer rests lets Qt tell the widget now under it.
void renew_hover_under_pointer() {
    if (QGuiApplication::mouseButtons() != Qt::NoButton || QApplication::activePopupWidget() != nullptr) return;
    const QPoint global = QCursor::pos();
    QWidget* under = QApplication::widgetAt(global);
    if (under == nullptr || under->underMouse()) return;
    QWindow* window = under->window()->windowHandle();
    if (window == nullptr) return;
    QMouseEvent move(QEvent::MouseMove, window->mapFromGlobal(QPointF(global)), QPointF(global), Qt::NoButton,
                     Qt::NoButton, QGuiApplication::keyboardModifiers());
    QCoreApplication::sendEvent(window, &move);
}

void renew_hover_after_layout(QWidget* moved) {
    static bool pending = false;
    if (pending || !moved->isVisible() || !moved->window()->underMouse()) return;
    pending = true;
    QTimer::singleShot(0, qApp, [] {
        pending = false;
        renew_hover_under_pointer();
    });
}

// Qt's child order is what accessibility reads and the drawing order.
void join_panel(QWidget* panel, QWidget* element, std::size_t index) {
    const bool moving = element->parentWidget() == panel;
    if (!moving) element->setParent(panel);
    const std::vector<QWidget*> others = other_elements(panel, element);
    if (index < others.size()) {
        element->stackUnder(others[index]);
    } else if (moving) {
        element->raise();
    }
    apply_visibility(element);
    follow_tree_in_tab_order(element);
    first_focus_content_changed(element);
}

// A control placed out of sight while it holds the keyboard (a tile of a
// start page whose tab is left for another) would take keys that press what
// no one sees. Once the layout has settled, unless a control in sight took
// the keyboard meanwhile, it goes nowhere, as from a control that gives it
// up; a page does so itself, and hands it on to the page shown after it.
void keep_keyboard_in_sight(QWidget* widget) {
    HostWindow* main = main_window();
    const QWidget* focused = widget->window()->focusWidget();
    if (main == nullptr || main->window != widget->window() || (focused != widget && !widget->isAncestorOf(focused)))
        return;
    QTimer::singleShot(0, widget->window(), [] {
        HostWindow* window = main_window();
        if (window == nullptr || window->window == nullptr) return;
        const QWidget* focused = window->window->focusWidget();
        if (focused != nullptr && placed_out_of_sight(focused)) focus_nowhere(*window);
    });
}

}  // namespace

}  // namespace vuro::xaml::qt

using namespace vuro::xaml;
using namespace vuro::xaml::qt;

extern "C" {

void vuro_xaml_destroy(VuroXamlHandle handle) {
    entry_void("vuro_xaml_destroy", [&] {
        if (handle == nullptr) return;
        element_registries().erase_all(handle);
        animations().forget_handle(handle);
        delete handle;
    });
}

void vuro_xaml_on_control_loaded(VuroXamlHandle handle, VuroCtx ctx, VuroXamlCtxCallback callback) {
    entry_void("vuro_xaml_on_control_loaded", [&] {
        if (handle == nullptr || callback == nullptr) return;
        QWidget* widget = widget_of(handle);
        if (element_kind(widget) != ElementKind::Control) return;
        new LoadedWatcher(widget, ctx, callback);
    });
}

void vuro_xaml_set_visible(VuroXamlHandle handle, int32_t visible) {
    entry_void("vuro_xaml_set_visible", [&] { set_element_visible(widget_of(handle), visible != 0); });
}

double vuro_xaml_baseline(VuroXamlHandle handle, double available_height) {
    return entry("vuro_xaml_baseline", -1.0, [&] { return baseline_of(widget_of(handle), available_height); });
}

void vuro_xaml_set_frame(VuroXamlHandle handle, int32_t x, int32_t y, int32_t width, int32_t height) {
    entry_void("vuro_xaml_set_frame", [&] {
        QWidget* widget = widget_of(handle);
        const bool was_empty = widget->size().isEmpty();
        const QRect was = widget->geometry();
        widget->setGeometry(x, y, std::max(width, 0), std::max(height, 0));
        if (widget->geometry() != was) renew_hover_after_layout(widget);
        if (widget->size().isEmpty() != was_empty) notify_placed_out_of_sight(widget, !was_empty);
        if (!was_empty && widget->size().isEmpty()) keep_keyboard_in_sight(widget);
        if (auto* canvas = dynamic_cast<CanvasWidget*>(widget)) canvas->fit_to_size(widget->size());
    });
}

void vuro_xaml_add_child(VuroXamlHandle parent, VuroXamlHandle child) {
    entry_void("vuro_xaml_add_child", [&] {
        QWidget* panel = widget_of(parent);
        QWidget* element = widget_of(child);
        if (!is_panel(panel)) return;
        element->setParent(panel);
        apply_visibility(element);
        follow_tree_in_tab_order(element);
    });
}

void vuro_xaml_insert_child(VuroXamlHandle parent, VuroXamlHandle child, int32_t index) {
    entry_void("vuro_xaml_insert_child", [&] {
        QWidget* panel = widget_of(parent);
        QWidget* element = widget_of(child);
        if (!is_panel(panel)) return;
        join_panel(panel, element, static_cast<std::size_t>(std::max(index, 0)));
    });
}

void vuro_xaml_remove_child(VuroXamlHandle parent, VuroXamlHandle child) {
    entry_void("vuro_xaml_remove_child", [&] {
        QWidget* panel = widget_of(parent);
        QWidget* element = widget_of(child);
        if (!is_panel(panel) || element->parentWidget() != panel) return;
        const KeyboardTakenAway away(element);
        element->setParent(nullptr);
        if (!is_held(element)) dispose_widget(element);
    });
}

void vuro_xaml_reparent(VuroXamlHandle child, VuroXamlHandle new_parent) {
    entry_void("vuro_xaml_reparent", [&] {
        QWidget* element = widget_of(child);
        QWidget* panel = widget_of(new_parent);
        if (QWidget* old_parent = element->parentWidget(); old_parent != nullptr && is_panel(old_parent))
            element->setParent(nullptr);
        if (!is_panel(panel)) return;
        element->setParent(panel);
        apply_visibility(element);
    });
}

}  // extern "C"
