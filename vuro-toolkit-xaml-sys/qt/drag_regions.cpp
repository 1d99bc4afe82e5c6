// Drag regions, the title strip of windows whose content draws the title
// bar, and the edges of frameless windows. Qt answers the desktop's hit test
// itself, so the layer acts on the press instead: a left press on a drag
// region, or on the title strip of a mode-1 window, that is not on an
// enabled control moves the window (a double click on the strip maximises
// or restores it); a left press on the edge band of a resizable frameless
// window (modes 1 and 2) resizes it.

#include <algorithm>
#include <vector>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>

#include "common/contain.hpp"
#include "common/hit_test.hpp"
#include "elements.hpp"
#include "top_level.hpp"
#include "vuro/xaml/windows.h"

namespace vuro::xaml::qt {

namespace {

constexpr double edge_band = 6;

std::vector<QPointer<QWidget>>& drag_regions() {
    static std::vector<QPointer<QWidget>> regions;
    return regions;
}

bool is_drag_region(const QWidget* widget) {
    const auto& regions = drag_regions();
    return std::any_of(regions.begin(), regions.end(), [&](const QPointer<QWidget>& r) { return r == widget; });
}

// The first element under the point, top-most first, that decides: a drag
// region moves, an enabled control is clicked. On the title strip anything
// but a control moves.
bool press_moves_window(QWidget* pressed, bool on_title_strip) {
    for (QWidget* widget = pressed; widget != nullptr && !widget->isWindow(); widget = widget->parentWidget()) {
        if (is_drag_region(widget)) return widget->isVisible();
        if (element_kind(widget) == ElementKind::Control && widget->isEnabled()) return false;
    }
    return on_title_strip;
}

bool on_title_strip(QWidget* pressed, QPointF global) {
    QWidget* top = pressed->window();
    const double strip = title_bar_height(top);
    return strip > 0 && top->mapFromGlobal(global).y() < strip;
}

Qt::Edges edges_of(std::int32_t code) {
    switch (code) {
        case 10: return Qt::LeftEdge;
        case 11: return Qt::RightEdge;
        case 12: return Qt::TopEdge;
        case 13: return Qt::TopEdge | Qt::LeftEdge;
        case 14: return Qt::TopEdge | Qt::RightEdge;
        case 15: return Qt::BottomEdge;
        case 16: return Qt::BottomEdge | Qt::LeftEdge;
        case 17: return Qt::BottomEdge | Qt::RightEdge;
        default: return {};
    }
}

class PressFilter final : public QObject {
protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        const auto type = event->type();
        if ((type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick) || !target->isWidgetType())
            return false;
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() != Qt::LeftButton) return false;
        auto* widget = static_cast<QWidget*>(target);
        QWidget* top = widget->window();
        QWindow* handle = top->windowHandle();
        if (handle == nullptr) return false;
        const WindowPress action = window_press(widget, press->globalPosition());
        if (action.resize) return handle->startSystemResize(action.resize);
        if (!action.move) return false;
        if (type == QEvent::MouseButtonDblClick) {
            if (!on_title_strip(widget, press->globalPosition())) return false;
            top->isMaximized() ? top->showNormal() : top->showMaximized();
            return true;
        }
        return handle->startSystemMove();
    }
};

}  // namespace

void install_window_press_filter() {
    static PressFilter* filter = [] {
        auto* created = new PressFilter();
        QCoreApplication::instance()->installEventFilter(created);
        return created;
    }();
    (void)filter;
}

WindowPress window_press(QWidget* pressed, QPointF global) {
    QWidget* top = pressed->window();
    const WindowFrameState* state = frame_state_of(top);
    if (state != nullptr && state->mode != 0) {
        const QRect outer = top->frameGeometry();
        const EdgeProbe probe{double(outer.left()),
                              double(outer.top()),
                              double(outer.left() + outer.width()),
                              double(outer.top() + outer.height()),
                              global.x(),
                              global.y(),
                              edge_band,
                              edge_band,
                              state->resizable,
                              top->isMaximized() || top->isFullScreen()};
        if (const Qt::Edges edges = edges_of(frameless_edge(probe))) return {false, edges};
    }
    return {press_moves_window(pressed, on_title_strip(pressed, global)), {}};
}

std::size_t drag_region_count() {
    auto& regions = drag_regions();
    std::erase_if(regions, [](const QPointer<QWidget>& r) { return r.isNull(); });
    return regions.size();
}

}  // namespace vuro::xaml::qt

extern "C" {

void vuro_xaml_track_element(VuroXamlHandle handle, int32_t flag) {
    vuro::xaml::entry_void("vuro_xaml_track_element", [&] {
        using namespace vuro::xaml::qt;
        QWidget* element = widget_of(handle);
        auto& regions = drag_regions();
        std::erase_if(regions, [&](const QPointer<QWidget>& r) { return r.isNull() || r == element; });
        if (flag == 0) return;
        regions.emplace_back(element);
        install_window_press_filter();
    });
}

}  // extern "C"
