// Operations that apply to any element: size, measurement, enabled state,
// cursor, automation id, page background and scroll viewers.

#include <algorithm>
#include <cmath>
#include <limits>

#include <QApplication>
#include <QLayout>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include "canvas_widget.hpp"
#include "common/contain.hpp"
#include "controls/control_support.hpp"
#include "element_utilities.hpp"
#include "elements.hpp"
#include "text.hpp"
#include "theme.hpp"
#include "vuro/xaml/element_utilities.h"

namespace vuro::xaml::qt {

namespace {

constexpr int scroll_animation_ms = 200;

bool g_measuring_layout = false;

Qt::CursorShape cursor_shape(std::int32_t kind) {
    switch (kind) {
        case 2: return Qt::IBeamCursor;
        case 3: return Qt::WaitCursor;
        case 4: return Qt::CrossCursor;
        case 5: return Qt::UpArrowCursor;
        case 6: return Qt::SizeFDiagCursor;
        case 7: return Qt::SizeBDiagCursor;
        case 8: return Qt::SizeHorCursor;
        case 9: return Qt::SizeVerCursor;
        case 10: return Qt::SizeAllCursor;
        case 11: return Qt::ForbiddenCursor;
        case 12: return Qt::PointingHandCursor;
        case 13: return Qt::BusyCursor;
        case 14: return Qt::WhatsThisCursor;
        case 17: return Qt::BlankCursor;
        default: return Qt::ArrowCursor;  // the desktop has no pin or person pointer
    }
}

// The natural size within the available size, as a layout pass sees it.
QSizeF natural_size(QWidget* widget, double available_width, double available_height) {
    widget->ensurePolished();
    const QSize hint = widget->sizeHint().expandedTo(QSize(0, 0));
    double width = std::min<double>(hint.width(), available_width);
    double height = hint.height();
    if (widget->hasHeightForWidth() && std::isfinite(available_width))
        height = std::max(0, widget->heightForWidth(static_cast<int>(width)));
    return {width, std::min(height, available_height)};
}

}  // namespace

QSizeF measure_element(QWidget* widget, double available_width, double available_height) {
    constexpr double unlimited = std::numeric_limits<double>::infinity();
    const double width_limit = available_width < 0 ? unlimited : available_width;
    const double height_limit = available_height < 0 ? unlimited : available_height;
    QSizeF size = natural_size(widget, width_limit, height_limit);
    if ((size.width() == 0 || size.height() == 0) && !g_measuring_layout) {
        // A control that has not been laid out yet may only know its size afterwards.
        g_measuring_layout = true;
        if (QLayout* layout = widget->layout()) layout->activate();
        widget->updateGeometry();
        g_measuring_layout = false;
        size = natural_size(widget, width_limit, height_limit);
    }
    const QSize minimum = widget->minimumSize();
    return {std::max<double>(size.width(), minimum.width()), std::max<double>(size.height(), minimum.height())};
}

namespace {

// A row that scrolls sideways. A scroll bar here would take its height from
// the row (a strip of tabs a bar's height taller than its content is cut
// off), so it shows none, and the wheel scrolls it sideways instead.
class RowScrollArea final : public QScrollArea {
protected:
    void wheelEvent(QWheelEvent* event) override {
        const QPoint delta = event->angleDelta();
        const int along = delta.x() != 0 ? delta.x() : delta.y();
        if (along == 0) return QScrollArea::wheelEvent(event);
        QScrollBar* bar = horizontalScrollBar();
        const int before = bar->value();
        bar->setValue(before - along * bar->singleStep() / 40);
        event->setAccepted(bar->value() != before);
    }
};

// Marks the layer's scroll viewers among Qt's scroll areas.
constexpr char viewer_property[] = "vuro_scroll_viewer";

template <class F>
void for_each_viewer_around(QWidget* widget, F&& visit) {
    for (QWidget* inner = widget; !inner->isWindow();) {
        QWidget* around = inner->parentWidget();
        if (around == nullptr) return;
        auto* viewer = qobject_cast<QScrollArea*>(around);
        if (viewer != nullptr && viewer->property(viewer_property).toBool()) visit(*viewer);
        inner = around;
    }
}

// Whether the column shows the widget from top to bottom (or, taller than
// the view, some of it).
bool shown_in(const QScrollArea& viewer, const QWidget& widget) {
    const int height = viewer.viewport()->height();
    const int top = widget.mapTo(viewer.viewport(), QPoint(0, 0)).y();
    const int bottom = top + widget.height();
    return widget.height() > height ? top < height && bottom > 0 : top >= 0 && bottom <= height;
}

// The control with the keyboard that a viewer shows, kept in view while the
// content around it changes: a row added above a field pushed the field, and
// the message under it, out of the view while the user was typing there.
// Scrolled away by the user, it is left where the user put it.
class FocusKeeper final : public QObject {
public:
    explicit FocusKeeper(QScrollArea* viewer) : QObject(viewer), viewer_(viewer) {
        QObject::connect(viewer->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { note(); });
    }

    void note() {
        QWidget* focus = QApplication::focusWidget();
        kept_ = focus != nullptr && viewer_->widget() != nullptr && viewer_->widget()->isAncestorOf(focus) &&
                        shown_in(*viewer_, *focus)
                    ? focus
                    : nullptr;
    }

protected:
    // Told after the layout pass that resized the content, when its
    // controls are all in their new places.
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() == QEvent::Resize && target == viewer_->widget() && kept_ != nullptr)
            QTimer::singleShot(0, this, [this] { keep(); });
        return false;
    }

private:
    void keep() {
        if (kept_ == nullptr || kept_ != QApplication::focusWidget()) return;
        if (!shown_in(*viewer_, *kept_)) viewer_->ensureWidgetVisible(kept_);
    }

    QScrollArea* viewer_;
    QPointer<QWidget> kept_;
};

// As the platform's scroll viewer, every viewer around a control that takes
// the keyboard brings it into view. Qt's scroll area does so only when Tab
// moves within it, so a control reached from outside it (Tab from a section
// list, Shift+Tab from below) stayed scrolled away. A click leaves the view
// as it is: it would move the control from under the pointer.
void reveal_focused(QWidget* now) {
    if (now == nullptr) return;
    const bool by_keyboard = QGuiApplication::mouseButtons() == Qt::NoButton;
    for_each_viewer_around(now, [&](QScrollArea& viewer) {
        if (by_keyboard) viewer.ensureWidgetVisible(now);
        for (QObject* child : viewer.children())
            if (auto* keeper = dynamic_cast<FocusKeeper*>(child)) keeper->note();
    });
}

void install_focus_reveal() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) { reveal_focused(now); });
}

}  // namespace

QScrollArea* new_scroll_viewer(CanvasWidget*& content, bool horizontal) {
    install_focus_reveal();
    auto* viewer = horizontal ? new RowScrollArea() : new QScrollArea();
    viewer->setProperty(viewer_property, true);
    viewer->setFrameShape(QFrame::NoFrame);
    // Never the keyboard's, as the platform's scroll viewer: no Tab stop,
    // and a click on its empty part leaves the keyboard where it was. The
    // controls inside take it, and the keys that scroll reach it from them.
    viewer->setFocusPolicy(Qt::NoFocus);
    viewer->setWidgetResizable(false);
    viewer->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    viewer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewer->setVerticalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    content = new CanvasWidget();
    viewer->setWidget(content);
    if (!horizontal) content->installEventFilter(new FocusKeeper(viewer));
    if (!horizontal) {
        // A column never scrolls sideways, as the platform's viewer with that
        // scrolling disabled: Qt would shift it to give a focused control at
        // its right edge a margin.
        QScrollBar* sideways = viewer->horizontalScrollBar();
        QObject::connect(sideways, &QScrollBar::valueChanged, viewer, [sideways](int value) {
            if (value != 0) sideways->setValue(0);
        });
    }
    return viewer;
}

std::optional<int> reveal_offset(int offset, int viewport, int top, int height) {
    if (top < offset) return top;
    if (top + height > offset + viewport) return top + height - viewport;
    return std::nullopt;
}

namespace {

// `start` is where the span begins in the content as placed. A viewer laid
// out right to left shows the content's right end at the bar's value 0, so
// there the bar counts back from its maximum.
void reveal_along(QScrollBar* bar, int viewport, int start, int length, bool animated, bool from_right = false) {
    const int shown = from_right ? bar->maximum() - bar->value() : bar->value();
    auto offset = reveal_offset(shown, viewport, start, length);
    if (!offset) return;
    if (from_right) offset = bar->maximum() - *offset;
    if (!animated) {
        bar->setValue(*offset);
        return;
    }
    auto* animation = new QPropertyAnimation(bar, "value", bar);
    animation->setDuration(scroll_animation_ms);
    animation->setEndValue(*offset);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace

}  // namespace vuro::xaml::qt

using namespace vuro::xaml;
using namespace vuro::xaml::qt;

extern "C" {

void vuro_xaml_set_size(VuroXamlHandle handle, int32_t width, int32_t height) {
    entry_void("vuro_xaml_set_size", [&] {
        QWidget* widget = widget_of(handle);
        widget->resize(std::max(width, 0), std::max(height, 0));
        if (auto* canvas = dynamic_cast<CanvasWidget*>(widget)) canvas->fit_to_size(widget->size());
    });
}

void vuro_xaml_element_size(VuroXamlHandle handle, double* width, double* height) {
    *width = 0;
    *height = 0;
    entry_void("vuro_xaml_element_size", [&] {
        const QWidget* widget = widget_of(handle);
        *width = widget->width();
        *height = widget->height();
    });
}

void vuro_xaml_measure(VuroXamlHandle handle, double available_width, double available_height, double* width,
                       double* height) {
    if (width != nullptr) *width = 0;
    if (height != nullptr) *height = 0;
    entry_void("vuro_xaml_measure", [&] {
        const auto image = image_view_natural_size(handle);
        const QSizeF size = image ? *image : measure_element(widget_of(handle), available_width, available_height);
        if (width != nullptr) *width = size.width();
        if (height != nullptr) *height = size.height();
    });
}

int32_t vuro_xaml_probe_interface(VuroXamlHandle handle) {
    return entry("vuro_xaml_probe_interface", 0, [&]() -> int32_t {
        if (handle == nullptr || !handle->element || handle->element->widget() == nullptr) return 0;
        return handle->element->widget()->property(progress_ring_property).toBool() ? 1 : 0;
    });
}

VuroXamlHandle vuro_xaml_scroll_new(VuroXamlHandle* content, int32_t horizontal) {
    return entry<VuroXamlHandle>("vuro_xaml_scroll_new", nullptr, [&] {
        CanvasWidget* canvas = nullptr;
        QScrollArea* viewer = new_scroll_viewer(canvas, horizontal != 0);
        VuroXamlHandle viewer_handle = new_handle(viewer);
        if (content != nullptr) *content = new_handle(canvas);
        return viewer_handle;
    });
}

void vuro_xaml_scroll_to(VuroXamlHandle scroll, int32_t top, int32_t height, int32_t animated) {
    entry_void("vuro_xaml_scroll_to", [&] {
        auto* viewer = dynamic_cast<QScrollArea*>(widget_of(scroll));
        if (viewer == nullptr) return;
        reveal_along(viewer->verticalScrollBar(), viewer->viewport()->height(), top, height, animated != 0);
    });
}

void vuro_xaml_scroll_to_horizontal(VuroXamlHandle scroll, int32_t left, int32_t width, int32_t animated) {
    entry_void("vuro_xaml_scroll_to_horizontal", [&] {
        auto* viewer = dynamic_cast<RowScrollArea*>(widget_of(scroll));
        if (viewer == nullptr) return;
        reveal_along(viewer->horizontalScrollBar(), viewer->viewport()->width(), left, width, animated != 0,
                     viewer->isRightToLeft());
    });
}

void vuro_xaml_set_enabled(VuroXamlHandle handle, int32_t enabled) {
    entry_void("vuro_xaml_set_enabled", [&] {
        QWidget* widget = widget_of(handle);
        if (element_kind(widget) == ElementKind::Control) widget->setEnabled(enabled != 0);
    });
}

void vuro_xaml_set_cursor(VuroXamlHandle handle, int32_t kind) {
    entry_void("vuro_xaml_set_cursor", [&] {
        QWidget* widget = widget_of(handle);
        if (kind == 0) {
            widget->unsetCursor();
            return;
        }
        widget->setCursor(cursor_shape(kind));
    });
}

void vuro_xaml_set_automation_id(VuroXamlHandle handle, const char* id) {
    entry_void("vuro_xaml_set_automation_id",
               [&] { widget_of(handle)->setProperty(automation_id_property, shell_utf8_to_qstring(id)); });
}

void vuro_xaml_set_page_background(VuroXamlHandle container) {
    entry_void("vuro_xaml_set_page_background", [&] {
        auto* canvas = dynamic_cast<CanvasWidget*>(widget_of(container));
        if (canvas == nullptr) return;
        // Resolved at each paint for the window's theme, so it follows changes.
        canvas->ensure_background()->set_theme_fill(std::string(page_background_resource));
    });
}

}  // extern "C"
