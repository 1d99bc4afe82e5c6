// Focus, keys and gestures attached to any element. Each enable call adds
// one more watcher object (a child of the widget), so enabling twice reports
// twice, and the watcher goes with its widget.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include <QApplication>
#include <QChildEvent>
#include <QClipboard>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>

#include "accessibility.hpp"
#include "canvas_widget.hpp"
#include "common/callback_registry.hpp"
#include "common/contain.hpp"
#include "control_support.hpp"
#include "element_utilities.hpp"
#include "focus_news.hpp"
#include "host_window.hpp"
#include "key_filter.hpp"
#include "tab_order.hpp"
#include "text_fields.hpp"
#include "vuro/xaml/controls.h"

namespace vuro::xaml::qt {

namespace {

constexpr double wheel_notch = 120.0;
constexpr double pixels_per_notch = 40.0;
constexpr int hold_ms = 500;
constexpr const char* tap_watcher_name = "vuro_tap_watcher";

// Shift 1, Ctrl 2, Alt 4: the order of the key callback.
std::int32_t key_modifiers(Qt::KeyboardModifiers modifiers) {
    std::int32_t bits = 0;
    if (modifiers & Qt::ShiftModifier) bits |= 1;
    if (modifiers & Qt::ControlModifier) bits |= 2;
    if (modifiers & Qt::AltModifier) bits |= 4;
    return bits;
}

const char* preview_key_name(int key) {
    switch (key) {
        case Qt::Key_Escape: return "Escape";
        case Qt::Key_Up: return "ArrowUp";
        case Qt::Key_Down: return "ArrowDown";
        // Asked before Qt moves the focus on: a field whose suggestions
        // show may keep it. Backtab is Shift+Tab.
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return "Tab";
        default: return nullptr;
    }
}

// Whether `element` holds its window's keyboard focus: the focus it has, or
// gets back when the window is active again, whatever popup has it now.
bool holds_window_focus(const QWidget* element) {
    const QWidget* focused = element->window()->focusWidget();
    return focused != nullptr && (focused == element || element->isAncestorOf(focused));
}

// Focus that a popup or the menu bar takes for a moment, or that leaves and
// returns with the window's activation (a window manager moves it), is not
// the user's: the element keeps its focus state meanwhile, as on the
// platform, where a deactivated window keeps its focused element.
bool passing_focus_reason(Qt::FocusReason reason) {
    return reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason || reason == Qt::ActiveWindowFocusReason;
}

// Reports changes of the element's focus state only: the callback always
// heard the state last reported, `focused_`.
class FocusWatcher final : public QObject {
public:
    FocusWatcher(QWidget* element, VuroCtx ctx, VuroXamlFocusCallback callback, std::shared_ptr<bool> active)
        : QObject(element),
          element_(element),
          ctx_(ctx),
          callback_(callback),
          active_(std::move(active)),
          text_box_(dynamic_cast<QLineEdit*>(element) != nullptr),
          focused_(holds_window_focus(element)),
          through_inner_(element->focusPolicy() == Qt::NoFocus && element->property(picker_property).toBool()) {
        element->installEventFilter(this);
        if (through_inner_) {
            for (QWidget* inner : element->findChildren<QWidget*>()) inner->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (active_ && !*active_) return false;
        // A row of choices takes the keyboard on its choices, which it
        // makes anew as its options change: the keyboard moving between
        // them stays on the row.
        if (watched != element_) {
            switch (event->type()) {
                case QEvent::FocusIn: report_focus(true); return false;
                case QEvent::FocusOut:
                    if (!passing_focus_reason(static_cast<QFocusEvent&>(*event).reason()))
                        report_focus(holds_window_focus(element_));
                    return false;
                default: return false;
            }
        }
        switch (event->type()) {
            case QEvent::ChildAdded:
                if (through_inner_) {
                    if (auto* inner = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
                        inner->installEventFilter(this);
                }
                return false;
            case QEvent::FocusIn: report_focus(true); return false;
            case QEvent::FocusOut:
                if (!passing_focus_reason(static_cast<QFocusEvent&>(*event).reason())) report_focus(false);
                return false;
            // Focus moved while the window was inactive sent no events.
            case QEvent::WindowActivate: report_focus(holds_window_focus(element_)); return false;
            case QEvent::KeyPress: return text_box_ && on_key(static_cast<QKeyEvent&>(*event));
            default: return false;
        }
    }

private:
    bool on_key(const QKeyEvent& key) {
        if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
            const bool shift = (key.modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier;
            report(shift ? 3 : 2);
            return false;
        }
        const char* name = preview_key_name(key.key());
        if (name == nullptr) return false;
        const std::int32_t modifiers = key_modifiers(key.modifiers()) | (key.key() == Qt::Key_Backtab ? 1 : 0);
        std::int32_t handled = 0;
        if (VuroXamlKeyCallback callback = window_callbacks().key; callback != nullptr)
            run_callback("key callback", [&] { handled = callback(ctx_, name, modifiers); });
        if (handled != 0) return true;
        return is_tab(key) && leave_before_tab();
    }

    static bool is_tab(const QKeyEvent& key) {
        return (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) &&
               (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0;
    }

    // Tab takes the keyboard on from the field: the field is told it lost it
    // before Qt picks the next stop, so what stands in its row only while it
    // has the keyboard (the address field's clear button, which Reload
    // replaces) has given way, and Tab lands where Shift+Tab from the other
    // side does. Answers whether the key is spent: the field went, and with it
    // the keyboard, as the field lost it.
    bool leave_before_tab() {
        const QPointer<QWidget> field = element_;
        report_focus(false);
        if (field == nullptr || !field->isVisible() || !holds_window_focus(field)) return true;
        // Where Tab finds no other stop, the field keeps the keyboard after all.
        QTimer::singleShot(0, this, [this] {
            if (holds_window_focus(element_)) report_focus(true);
        });
        return false;
    }

    void report_focus(bool focused) {
        if (std::exchange(focused_, focused) != focused) report(focused ? 1 : 0);
    }

    void report(std::int32_t state) {
        if (callback_ != nullptr) run_callback("focus callback", [&] { callback_(ctx_, state); });
    }

    QWidget* element_;
    VuroCtx ctx_;
    VuroXamlFocusCallback callback_;
    std::shared_ptr<bool> active_;
    bool text_box_;
    bool focused_;
    bool through_inner_;
};

// Takes the release of a middle press that pasted into a field from beneath
// the element pressed, wherever Qt sends it, so that the field does not
// paste it again.
class MiddleReleaseTaker final : public QObject {
public:
    explicit MiddleReleaseTaker(QObject* owner) : QObject(owner) { QApplication::instance()->installEventFilter(this); }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        const bool release = event->type() == QEvent::MouseButtonRelease;
        if (!release && !is_press(*event)) return false;
        // The widget's, not its window's, which hands it on. Told apart as
        // the rest of the layer does it: the engine's page widget is built
        // without type information, which a plain member call trips on.
        if (qobject_cast<QWidget*>(receiver) == nullptr) return false;
        if (!release) return finish(false);
        return static_cast<const QMouseEvent&>(*event).button() == Qt::MiddleButton && finish(true);
    }

private:
    bool finish(bool taken) {
        QApplication::instance()->removeEventFilter(this);
        deleteLater();
        return taken;
    }
};

class GestureWatcher final : public QObject {
public:
    GestureWatcher(QWidget* element, VuroCtx ctx, std::int32_t kind, VuroXamlGestureCallback callback)
        : QObject(element), element_(element), ctx_(ctx), kind_(kind), callback_(callback) {
        if (is_tap()) setObjectName(QLatin1String(tap_watcher_name));
        want_pointer(*element);
        if (kind_ == 3) element->setMouseTracking(true);
        if (kind_ == 1) {
            hold_.setSingleShot(true);
            hold_.setInterval(hold_ms);
            connect(&hold_, &QTimer::timeout, this, [this] { report(4, press_, 0, 0); });
        }
        element->installEventFilter(this);
    }

    bool is_tap() const { return kind_ < 1 || kind_ > 7; }
    void tap_at_centre() { report(0, QPointF(element_->width() / 2.0, element_->height() / 2.0), 0, 0); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (kind_) {
            case 1: return on_hold(*event);
            case 2: return on_pan(*event);
            case 3: return on_hover(*event);
            case 4: return on_pinch(*event);
            case 5:
            case 6: return on_wheel(*event);
            case 7: return on_rotate(*event);
            default: return on_tap(*event);
        }
    }

private:
    void report(std::int32_t phase, QPointF at, double a, double b) {
        if (callback_ != nullptr)
            run_callback("gesture callback", [&] { callback_(ctx_, phase, at.x(), at.y(), a, b); });
    }

    static QPointF position_of(const QEvent& event) { return static_cast<const QSinglePointEvent&>(event).position(); }

    // A tap is the primary button's: the other buttons ask for menus.
    bool on_tap(const QEvent& event) {
        if (!is_press(event) && event.type() != QEvent::MouseButtonRelease) return false;
        const Qt::MouseButton button = static_cast<const QMouseEvent&>(event).button();
        if (button == Qt::MiddleButton) return pass_to_field_beneath(static_cast<const QMouseEvent&>(event));
        if (button != Qt::LeftButton) return false;
        if (is_press(event)) press_ = position_of(event);
        if (event.type() != QEvent::MouseButtonRelease) return false;
        // A press slid off the element before its release is taken back, as
        // off a button, even when it moved less than a drag.
        const QPointF at = position_of(event);
        if ((at - press_).manhattanLength() < QApplication::startDragDistance() &&
            QRectF(element_->rect()).contains(at)) {
            report(0, at, 0, 0);
        }
        return false;
    }

    // An element that stands over a text field, as the resting address lies
    // over its field, hands the middle button on to the field: a middle
    // click there brings the keyboard in and pastes the selection over the
    // text, as it does in the field itself. The paste comes with the press,
    // as Qt may deliver the release nowhere once this element is gone.
    bool pass_to_field_beneath(const QMouseEvent& mouse) {
        if (!is_press(mouse)) return false;
        QPointer<FieldWidget> field = field_beneath(mouse.globalPosition().toPoint());
        if (field == nullptr) return false;
        if ((field->focusPolicy() & Qt::ClickFocus) != 0) field->setFocus(Qt::MouseFocusReason);
        // The focus may take this element away; the field stays.
        if (field != nullptr && field->hasFocus() && QGuiApplication::clipboard()->supportsSelection()) {
            // An empty field takes the selection at its caret, as Qt's own release would put it.
            if (!field->paste_selection_over_text())
                field->insert(QGuiApplication::clipboard()->text(QClipboard::Selection));
            new MiddleReleaseTaker(field);
        }
        return true;
    }

    FieldWidget* field_beneath(QPoint global) const {
        QWidget* window = element_->window();
        const bool transparent = element_->testAttribute(Qt::WA_TransparentForMouseEvents);
        element_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        QWidget* under = window->childAt(window->mapFromGlobal(global));
        element_->setAttribute(Qt::WA_TransparentForMouseEvents, transparent);
        for (; under != nullptr && under != window; under = under->parentWidget()) {
            // Qt's cast first, as the engine's page widget has no type
            // information for a dynamic_cast to read.
            auto* line = qobject_cast<QLineEdit*>(under);
            if (auto* field = line != nullptr ? dynamic_cast<FieldWidget*>(line) : nullptr) {
                return field->isEnabled() && !field->isReadOnly() ? field : nullptr;
            }
        }
        return nullptr;
    }

    bool on_hold(const QEvent& event) {
        if (is_press(event)) {
            press_ = position_of(event);
            hold_.start();
        } else if (event.type() == QEvent::MouseButtonRelease ||
                   (event.type() == QEvent::MouseMove &&
                    (position_of(event) - press_).manhattanLength() >= QApplication::startDragDistance())) {
            hold_.stop();
        }
        return false;
    }

    // A mouse drag stands in for a one-finger manipulation.
    bool on_pan(const QEvent& event) {
        switch (event.type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                press_ = position_of(event);
                pressed_ = true;
                panning_ = false;
                return false;
            case QEvent::MouseMove: {
                if (!pressed_) return false;
                const QPointF at = position_of(event);
                const QPointF moved = at - press_;
                if (!panning_) {
                    if (moved.manhattanLength() < QApplication::startDragDistance()) return false;
                    panning_ = true;
                    report(1, press_, 0, 0);
                }
                report(2, at, moved.x(), moved.y());
                return true;
            }
            case QEvent::MouseButtonRelease: {
                pressed_ = false;
                if (!panning_) return false;
                panning_ = false;
                const QPointF at = position_of(event);
                report(3, at, at.x() - press_.x(), at.y() - press_.y());
                return true;
            }
            default: return false;
        }
    }

    bool on_hover(const QEvent& event) {
        switch (event.type()) {
            case QEvent::Enter:
                last_ = static_cast<const QEnterEvent&>(event).position();
                report(10, last_, 0, 0);
                return false;
            case QEvent::MouseMove:
                last_ = position_of(event);
                report(11, last_, 0, 0);
                return false;
            case QEvent::Leave: report(12, last_, 0, 0); return false;
            default: return false;
        }
    }

    // Touchpad zoom gestures, and Ctrl with the wheel.
    bool on_pinch(const QEvent& event) {
        if (event.type() == QEvent::Wheel) {
            const auto& wheel = static_cast<const QWheelEvent&>(event);
            if (!(wheel.modifiers() & Qt::ControlModifier)) return false;
            report(6, wheel.position(), std::exp(wheel.angleDelta().y() / 1200.0), 0);
            return true;
        }
        if (event.type() != QEvent::NativeGesture) return false;
        const auto& gesture = static_cast<const QNativeGestureEvent&>(event);
        if (gesture.gestureType() == Qt::BeginNativeGesture) {
            active_ = false;
            scale_ = 1;
        } else if (gesture.gestureType() == Qt::ZoomNativeGesture) {
            scale_ *= 1 + gesture.value();
            if (!active_ && std::abs(scale_ - 1) > 0.0001) {
                active_ = true;
                report(5, gesture.position(), 1.0, 0);
            }
            if (active_) report(6, gesture.position(), scale_, 0);
        } else if (gesture.gestureType() == Qt::EndNativeGesture && active_) {
            active_ = false;
            report(7, gesture.position(), scale_, 0);
        }
        return true;
    }

    bool on_rotate(const QEvent& event) {
        if (event.type() != QEvent::NativeGesture) return false;
        const auto& gesture = static_cast<const QNativeGestureEvent&>(event);
        if (gesture.gestureType() == Qt::BeginNativeGesture) {
            active_ = false;
            rotation_ = 0;
        } else if (gesture.gestureType() == Qt::RotateNativeGesture) {
            rotation_ += gesture.value();
            if (!active_ && std::abs(rotation_) > 0.001) {
                active_ = true;
                report(13, gesture.position(), 0, 0);
            }
            if (active_) report(14, gesture.position(), rotation_ * std::numbers::pi / 180, 0);
        } else if (gesture.gestureType() == Qt::EndNativeGesture && active_) {
            active_ = false;
            report(15, gesture.position(), rotation_ * std::numbers::pi / 180, 0);
        }
        return true;
    }

    bool on_wheel(const QEvent& event) {
        if (event.type() != QEvent::Wheel) return false;
        const auto& wheel = static_cast<const QWheelEvent&>(event);
        if (wheel.modifiers() & Qt::ControlModifier) return false;
        const QPoint delta = wheel.angleDelta();
        if (delta.x() != 0 && delta.y() == 0) {
            report(8, wheel.position(), -delta.x() / wheel_notch * pixels_per_notch, 0);
            return true;
        }
        const double amount = delta.y() / wheel_notch * pixels_per_notch;
        if (wheel.modifiers() & Qt::ShiftModifier) {
            report(8, wheel.position(), amount, 0);
            return true;
        }
        if (kind_ == 6) return false;
        report(8, wheel.position(), 0, amount);
        return true;
    }

    QWidget* element_;
    VuroCtx ctx_;
    std::int32_t kind_;
    VuroXamlGestureCallback callback_;
    QTimer hold_;
    QPointF press_;
    QPointF last_;
    bool pressed_ = false;
    bool panning_ = false;
    bool active_ = false;
    double scale_ = 1;
    double rotation_ = 0;
};

GestureWatcher* tap_watcher(const QWidget* widget) {
    return widget->findChild<GestureWatcher*>(QLatin1String(tap_watcher_name), Qt::FindDirectChildrenOnly);
}

}  // namespace

bool element_has_tap(const QWidget* widget) { return tap_watcher(widget) != nullptr; }

void press_tap_element(QWidget* widget) {
    if (GestureWatcher* watcher = tap_watcher(widget)) watcher->tap_at_centre();
}

namespace {

// Each corner of the ring rounds as the panel does, or else as the rounded
// content lying in that corner (a card's picture at its top), which a ring
// of another radius would cut across.
std::array<double, 4> ring_radii(const QWidget& panel) {  // clockwise from the top left
    constexpr double plain = 4;
    if (const auto* canvas = dynamic_cast<const CanvasWidget*>(&panel); canvas != nullptr && canvas->corner_clip()) {
        const double own = canvas->corner_clip()->radius;
        return {own, own, own, own};
    }
    std::array<std::optional<double>, 4> found;
    const QRect whole = panel.rect();
    for (const QWidget* widget : panel.findChildren<const QWidget*>()) {
        const auto* inner = dynamic_cast<const CanvasWidget*>(widget);  // not a QObject type of its own
        if (inner == nullptr || !inner->corner_clip() || !inner->isVisibleTo(&panel)) continue;
        const QRect at(inner->mapTo(&panel, QPoint()), inner->size());
        const bool in_corner[] = {at.topLeft() == whole.topLeft(), at.topRight() == whole.topRight(),
                                  at.bottomRight() == whole.bottomRight(), at.bottomLeft() == whole.bottomLeft()};
        for (std::size_t corner = 0; corner < found.size(); ++corner) {
            if (in_corner[corner] && !found[corner]) found[corner] = inner->corner_clip()->radius;
        }
    }
    std::array<double, 4> radii{};
    for (std::size_t corner = 0; corner < radii.size(); ++corner) radii[corner] = found[corner].value_or(plain);
    return radii;
}

QPainterPath rounded_outline(const QRectF& box, const std::array<double, 4>& radii) {
    const auto [top_left, top_right, bottom_right, bottom_left] = radii;
    QPainterPath path;
    path.moveTo(box.left() + top_left, box.top());
    path.arcTo(QRectF(box.right() - 2 * top_right, box.top(), 2 * top_right, 2 * top_right), 90, -90);
    path.arcTo(
        QRectF(box.right() - 2 * bottom_right, box.bottom() - 2 * bottom_right, 2 * bottom_right, 2 * bottom_right), 0,
        -90);
    path.arcTo(QRectF(box.left(), box.bottom() - 2 * bottom_left, 2 * bottom_left, 2 * bottom_left), 270, -90);
    path.arcTo(QRectF(box.left(), box.top(), 2 * top_left, 2 * top_left), 180, -90);
    path.closeSubpath();
    return path;
}

// The ring over a panel the keyboard is on, above the panel's content (a
// card's picture fills it); it takes no input and reads as nothing.
class PanelFocusRing final : public QWidget {
public:
    explicit PanelFocusRing(QWidget* panel) : QWidget(panel) {
        setObjectName("vuro_focus_ring");
        setAttribute(Qt::WA_TransparentForMouseEvents);
        set_accessible_hidden(this);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!shows_keyboard_focus(*parentWidget())) return;
        QPainter painter(this);
        draw_focus_ring(painter, rounded_outline(QRectF(rect()).adjusted(1, 1, -1, -1), ring_radii(*parentWidget())),
                        palette().color(QPalette::WindowText));
    }
};

bool is_press_key(const QKeyEvent& key) {
    const bool pressing = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter || key.key() == Qt::Key_Space;
    return pressing && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Left and Right to the tab beside, Home and End to the row's first and last.
bool is_step_key(const QKeyEvent& key) {
    const int code = key.key();
    const bool stepping = code == Qt::Key_Left || code == Qt::Key_Right || code == Qt::Key_Home || code == Qt::Key_End;
    return stepping && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

constexpr const char* row_tab_property = "vuro_row_tab";

bool is_row_tab(const QWidget* widget) { return widget->property(row_tab_property).toBool(); }

// The tabs of the row `tab` is one of: those within the nearest panel
// around it that holds others.
std::vector<QWidget*> row_of(QWidget* tab) {
    for (QWidget* around = tab->parentWidget(); around != nullptr; around = around->parentWidget()) {
        std::vector<QWidget*> row;
        for (QWidget* widget : around->findChildren<QWidget*>()) {
            if (is_row_tab(widget)) row.push_back(widget);
        }
        if (row.size() > 1 || around->isWindow()) return row;
    }
    return {tab};
}

int centre_on_screen(const QWidget* widget) { return widget->mapToGlobal(QPoint(widget->width() / 2, 0)).x(); }

// The shown tab of the row nearest `tab` on the screen to its right (or
// left), whichever way the row reads; null at that end of the row.
QWidget* tab_beside(QWidget* tab, bool rightwards) {
    const int from = centre_on_screen(tab);
    QWidget* nearest = nullptr;
    int nearest_distance = 0;
    for (QWidget* other : row_of(tab)) {
        if (other == tab || !other->isVisible()) continue;
        const int distance = rightwards ? centre_on_screen(other) - from : from - centre_on_screen(other);
        if (distance <= 0 || (nearest != nullptr && distance >= nearest_distance)) continue;
        nearest = other;
        nearest_distance = distance;
    }
    return nearest;
}

// The shown tab of the row farthest to the right (or left) on the screen;
// null when that is `tab` itself.
QWidget* tab_at_end(QWidget* tab, bool rightwards) {
    QWidget* farthest = tab;
    for (QWidget* other : row_of(tab)) {
        if (!other->isVisible()) continue;
        const int beyond = centre_on_screen(other) - centre_on_screen(farthest);
        if (rightwards ? beyond > 0 : beyond < 0) farthest = other;
    }
    return farthest == tab ? nullptr : farthest;
}

// A row's selected tab is its one Tab stop, and it takes the keyboard from
// a tab of its row that had it: the keyboard stays on the selection, which
// an arrow key moved or a click on another tab.
void follow_row_selection(QWidget* tab) {
    const bool selected = accessible_state(tab).value_or(false);
    tab->setFocusPolicy(selected ? Qt::TabFocus : Qt::NoFocus);
    if (!selected) return;
    follow_tree_in_tab_order(tab);
    QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr || focused == tab || !is_row_tab(focused)) return;
    const std::vector<QWidget*> row = row_of(tab);
    if (std::find(row.begin(), row.end(), focused) != row.end()) tab->setFocus(Qt::OtherFocusReason);
}

// A panel made a Tab stop: a ring shows while the keyboard is on it, and
// Enter and Space tap it, as they press a button, before any shortcut of
// the window may take them. On a row's tab Left and Right move the
// keyboard to the tab beside it, and Home and End to the row's first and
// last tab as it reads, and tap that one, so the selection follows.
class PanelTabStop final : public QObject {
public:
    explicit PanelTabStop(QWidget* panel) : QObject(panel), panel_(panel), ring_(new PanelFocusRing(panel)) {
        panel->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::FocusIn:
            case QEvent::FocusOut: follow_focus(); return false;
            case QEvent::Resize: ring_->setGeometry(panel_->rect()); return false;
            case QEvent::DynamicPropertyChange:
                if (is_row_tab(panel_) && is_accessible_state_change(*event)) follow_row_selection(panel_);
                return false;
            case QEvent::ShortcutOverride:
                if (!taps(static_cast<const QKeyEvent&>(*event)) && !steps(static_cast<const QKeyEvent&>(*event)))
                    return false;
                event->accept();
                return true;
            case QEvent::KeyPress: {
                const auto& key = static_cast<const QKeyEvent&>(*event);
                if (steps(key)) {
                    step(key.key());
                    return true;
                }
                if (!taps(key)) return false;
                // The tap may take the panel, and this with it, away.
                if (!key.isAutoRepeat()) press_tap_element(panel_);
                return true;
            }
            default: return false;
        }
    }

private:
    bool taps(const QKeyEvent& key) const { return is_press_key(key) && element_has_tap(panel_); }
    bool steps(const QKeyEvent& key) const { return is_step_key(key) && is_row_tab(panel_); }

    // At the end of the row the key goes towards, it does nothing.
    void step(int key) {
        const bool first_is_right = panel_->isRightToLeft();
        QWidget* next = key == Qt::Key_Home  ? tab_at_end(panel_, first_is_right)
                        : key == Qt::Key_End ? tab_at_end(panel_, !first_is_right)
                                             : tab_beside(panel_, key == Qt::Key_Right);
        if (next == nullptr) return;
        next->setFocus(Qt::TabFocusReason);
        press_tap_element(next);
    }

    void follow_focus() {
        ring_->setGeometry(panel_->rect());
        ring_->setVisible(panel_->hasFocus());
        ring_->raise();
    }

    QWidget* panel_;
    PanelFocusRing* ring_;
};

}  // namespace

}  // namespace vuro::xaml::qt

using namespace vuro::xaml;
using namespace vuro::xaml::qt;

extern "C" {

void vuro_xaml_set_focused(VuroXamlHandle handle, int32_t focused) {
    entry_void("vuro_xaml_set_focused", [&] {
        QWidget* widget = widget_of(handle);
        if (focused != 0) {
            // Behind a cover that holds the keyboard (the fresh tab's
            // field under the library), taking it now would send the keys
            // to what no one sees.
            if (focus_after_covers(widget)) return;
            // A control asked to take the keyboard it holds takes it for
            // something new (the address field a new tab comes to): a reader
            // is told so, where Qt tells nothing of a focus that stays.
            if (element_kind(widget) == ElementKind::Control && widget->hasFocus()) return tell_focus_again(widget);
            // A hosted widget that takes focus (a web view) counts as a control.
            if (element_kind(widget) == ElementKind::Control || widget->focusPolicy() != Qt::NoFocus)
                widget->setFocus(Qt::OtherFocusReason);
            return;
        }
        withdraw_focus_after_covers(widget);
        HostWindow* window = main_window();
        if (window != nullptr && holds_window_focus(widget)) focus_nowhere(*window, widget->window()->focusWidget());
    });
}

void vuro_xaml_enable_focus(VuroXamlHandle handle, VuroCtx ctx, VuroXamlFocusCallback callback) {
    entry_void("vuro_xaml_enable_focus", [&] {
        if (handle == nullptr) return;
        new FocusWatcher(widget_of(handle), ctx, callback, field_active_flag(handle));
    });
}

void vuro_xaml_enable_gesture(VuroXamlHandle handle, VuroCtx ctx, int32_t kind, VuroXamlGestureCallback callback) {
    entry_void("vuro_xaml_enable_gesture", [&] { new GestureWatcher(widget_of(handle), ctx, kind, callback); });
}

void vuro_xaml_set_tab_stop(VuroXamlHandle handle, int32_t tab_stop, VuroCtx ctx, VuroXamlFocusCallback callback) {
    entry_void("vuro_xaml_set_tab_stop", [&] {
        QWidget* panel = widget_of(handle);
        const bool row_tab = tab_stop == 2;
        if (!is_panel(panel)) return;
        if (panel->property(tab_stop_panel_property).toBool() == (tab_stop != 0) && is_row_tab(panel) == row_tab)
            return;
        panel->setProperty(tab_stop_panel_property, tab_stop != 0);
        panel->setProperty(row_tab_property, row_tab);
        if (tab_stop == 0) {
            panel->setFocusPolicy(Qt::NoFocus);
            if (panel->hasFocus()) focus_previous_control(panel);
            return;
        }
        const QObjectList& children = panel->children();
        if (std::none_of(children.begin(), children.end(),
                         [](QObject* child) { return dynamic_cast<PanelTabStop*>(child) != nullptr; })) {
            new PanelTabStop(panel);
            new FocusWatcher(panel, ctx, callback, nullptr);
        }
        if (row_tab) return follow_row_selection(panel);
        panel->setFocusPolicy(Qt::StrongFocus);
        follow_tree_in_tab_order(panel);
    });
}

}  // extern "C"
