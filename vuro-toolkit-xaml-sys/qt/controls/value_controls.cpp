// The small value controls: a painted on/off switch, a slider over an
// integer scale, a progress bar in thousandths, a painted progress ring and
// a one-pixel divider.

#include <cmath>

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainter>
#include <QProgressBar>
#include <QSlider>
#include <QTimer>

#include "common/contain.hpp"
#include "common/theme_state.hpp"
#include "control_support.hpp"
#include "device_pixels.hpp"
#include "element_utilities.hpp"
#include "theme.hpp"
#include "vuro/xaml/controls.h"

namespace vuro::xaml::qt {

namespace {

// Small Qt value controls and the C functions that create and update them. Each constructor
// function wraps a new widget in a handle, and the setters look the widget up by that handle and
// do nothing when the lookup gives null. The switch and the slider send changes back through the
// callback given at creation, including changes made through their setters. The progress bar, ring
// and divider only display. Callbacks and entry points run inside run_callback and entry wrappers.
constexpr QRgb divider_fallback = qRgba(0x80, 0x80, 0x80, 0x33);
// The platform's step when none is given.
constexpr double default_step = 1.0;
// More positions than this would make the integer scale meaningless.
constexpr double max_positions = 1'000'000;

// A checkable button that draws its own track and knob. The initial state is set before toggled is
// connected, so creating a switch that is on calls nobody; every later change of state does,
// whether by a person or by setChecked.
class ToggleSwitch final : public QAbstractButton {
public:
    ToggleSwitch(bool on, VuroCtx ctx, VuroXamlIntCallback callback) {
        setCheckable(true);
        setChecked(on);
        connect(this, &QAbstractButton::toggled, this, [ctx, callback](bool now) {
            if (callback != nullptr) run_callback("toggle callback", [&] { callback(ctx, now ? 1 : 0); });
        });
    }

    // The track, with room around it for the focus ring.
    QSize sizeHint() const override { return {40 + 2 * ring, 20 + 2 * ring}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-unit inset puts the middle of a one-unit line on half coordinates: the left
        // edge at 3.5 is stroked from 3 to 4, so the border fills whole units instead of blurring
        // over two.
        const QRectF track = QRectF(ring + 0.5, ring + 0.5, 40 - 1, 20 - 1);
        const QColor accent =
            widget_theme_color(this, "AccentFillColorDefaultBrush").value_or(QColor(0x00, 0x5F, 0xB8));
        const QColor ink = palette().color(QPalette::WindowText);
        if (isChecked()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(accent);
            painter.drawRoundedRect(track, 10, 10);
        } else if (const auto outline = outline_on_device_pixels(painter, track, 10, 1)) {
            painter.strokePath(outline->path, QPen(ink, outline->width));
        } else {
            painter.setPen(QPen(ink, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(track, 10, 10);
        }
        const double knob = 12;
        // On is at the end the switch reads toward: the left, right to left.
        const bool at_right = isChecked() != isRightToLeft();
        // Right to left swaps the ends. With the track from 3.5 to 42.5, the knob starts at 42.5 -
        // 4 - 12 = 26.5 on the right and at 7.5 on the left.
        const double x = at_right ? track.right() - 4 - knob : track.left() + 4;
        painter.setPen(Qt::NoPen);
        painter.setBrush(isChecked() ? QColor(Qt::white) : ink);
        painter.drawEllipse(QRectF(x, track.center().y() - knob / 2, knob, knob));
        // Where the keyboard is, as the style frames the other controls.
        if (shows_keyboard_focus(*this))
            draw_focus_ring(painter, track.adjusted(-ring + 1, -ring + 1, ring - 1, ring - 1), ink, 12);
    }

private:
    // Margin on each side of the 40 by 20 track, making the size hint 46 by 26. The focus ring is
    // drawn in this margin, so a smaller value would cut it off.
    static constexpr int ring = 3;
};

// The slider keeps its value as a double; the QSlider underneath moves over
// whole steps between the minimum and the maximum.
class SliderWidget final : public QSlider {
public:
    SliderWidget(double value, double minimum, double maximum, double step, VuroCtx ctx,
                 VuroXamlSliderCallback callback)
        : QSlider(Qt::Horizontal),
          minimum_(minimum),
          maximum_(std::max(minimum, maximum)),
          ctx_(ctx),
          callback_(callback) {
        const double span = maximum_ - minimum_;
        // A zero, negative or NaN step fails the comparison and becomes the default, so the
        // divisions below never see it.
        step_ = step > 0 ? step : default_step;
        // A span of 10,000,000 with step 1 would need ten million positions; the step grows to 10
        // and leaves one million.
        if (span / step_ > max_positions) step_ = span / max_positions;
        // Rounding up keeps the maximum reachable when the step does not divide the span. From 0
        // to 1 by 0.3 gives 4 positions; the last would be 1.2 and is cut to 1 when the value is
        // worked out.
        setRange(0, static_cast<int>(std::ceil(span / step_)));
        set_value(value, false);
        connect(this, &QSlider::valueChanged, this, [this](int position) {
            // Without this check a value set by set_value would be overwritten here by the nearest
            // whole step.
            if (syncing_) return;
            value_ = std::min(minimum_ + position * step_, maximum_);
            setProperty(slider_value_property, value_);
            report(0);
        });
        // Phase 1 marks the end of a drag, while phase 0 accompanies each change of value.
        connect(this, &QSlider::sliderReleased, this, [this] { report(1); });
    }

    // The exact value, which may lie between two positions of the slider.
    double value() const { return value_; }

    // Takes a value from the program, clamped to the range, with NaN read as the minimum. The
    // handle moves to the nearest step but the value stays exact: with step 0.3 from 0, a wanted
    // 0.5 puts the handle at position 2 (0.6) and value_ stays 0.5.
    void set_value(double wanted, bool reported) {
        value_ = std::isnan(wanted) ? minimum_ : std::clamp(wanted, minimum_, maximum_);
        setProperty(slider_value_property, value_);
        syncing_ = true;
        setValue(static_cast<int>(std::lround((value_ - minimum_) / step_)));
        syncing_ = false;
        if (reported) report(0);
    }

protected:
    void keyReleaseEvent(QKeyEvent* event) override {
        QSlider::keyReleaseEvent(event);
        // A held key sends auto-repeat releases; skipping them leaves one final report, when the
        // key really comes up.
        if (!event->isAutoRepeat()) report(1);
    }

private:
    void report(int phase) {
        if (callback_ != nullptr) run_callback("slider callback", [&] { callback_(ctx_, value_, phase); });
    }

    double minimum_;
    double maximum_;
    double step_ = default_step;
    double value_ = 0;
    // True only while set_value moves the handle; valueChanged arrives inside that setValue call,
    // so a plain flag is enough.
    bool syncing_ = false;
    VuroCtx ctx_;
    VuroXamlSliderCallback callback_;
};

// A spinning arc driven by its own timer. When inactive it stops the timer and paints nothing, but
// keeps its place in the layout.
class ProgressRing final : public QWidget {
public:
    ProgressRing(int minimum_side, bool fixed, bool active) {
        setProperty(control_property, true);
        setProperty(progress_ring_property, true);
        setMinimumSize(minimum_side, minimum_side);
        // A fixed ring cannot grow with its layout; otherwise the side is only the lower limit.
        if (fixed) setFixedSize(minimum_side, minimum_side);
        connect(&timer_, &QTimer::timeout, this, [this] {
            // Twelve degrees every 33 ms is 30 ticks a turn, about one second.
            angle_ = (angle_ + 12) % 360;
            update();
        });
        set_active(active);
    }

    bool active() const { return active_; }
    void set_active(bool active) {
        active_ = active;
        if (active) {
            timer_.start(33);
        } else {
            timer_.stop();
        }
        // Repaints at once, since a stopped timer would otherwise leave the last arc on screen.
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!active_) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double side = std::min(width(), height());
        const double pen = std::max(2.0, side / 10);
        // The stroke is centred on the box edge, so the box is smaller by one pen width. At side
        // 48 the pen is 4.8 and the box 43.2, and the arc stays inside the widget.
        QRectF box(0, 0, side - pen, side - pen);
        box.moveCenter(QRectF(rect()).center());
        painter.setPen(QPen(widget_theme_color(this, "AccentFillColorDefaultBrush").value_or(Qt::blue), pen,
                            Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, counterclockwise; the minus sign makes
        // the 100 degree arc turn clockwise.
        painter.drawArc(box, -angle_ * 16, 100 * 16);
    }

private:
    QTimer timer_;
    int angle_ = 0;
    bool active_ = false;
};

// A line one unit thick that stretches in the other direction. Its colour is chosen once, at
// construction, and later paints reuse it.
class Divider final : public QWidget {
public:
    explicit Divider(bool vertical) {
        if (vertical) {
            setFixedWidth(1);
        } else {
            setFixedHeight(1);
        }
        // While theme_in_force() holds, the themed brush is not asked for and the translucent grey
        // is used.
        const std::optional<QColor> themed =
            theme_state().theme_in_force() ? std::nullopt : widget_theme_color(this, "DividerStrokeColorDefaultBrush");
        // fromRgba keeps the alpha of 0x33, about 20 percent; the plain QRgb constructor would
        // make the line opaque.
        color_ = themed.value_or(QColor::fromRgba(divider_fallback));
    }
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color_); }

private:
    QColor color_;
};

}  // namespace

}  // namespace vuro::xaml::qt

using namespace vuro::xaml;
using namespace vuro::xaml::qt;

extern "C" {

VuroXamlHandle vuro_xaml_toggle_new(int32_t on, VuroCtx ctx, VuroXamlIntCallback callback) {
    return entry<VuroXamlHandle>("vuro_xaml_toggle_new", nullptr,
                                 [&] { return new_handle(new ToggleSwitch(on != 0, ctx, callback)); });
}

void vuro_xaml_toggle_set_on(VuroXamlHandle handle, int32_t on) {
    entry_void("vuro_xaml_toggle_set_on", [&] {
        auto* toggle = control_of<ToggleSwitch>(handle);
        if (toggle != nullptr && toggle->isChecked() != (on != 0)) toggle->setChecked(on != 0);
    });
}

VuroXamlHandle vuro_xaml_slider_new(double value, double minimum, double maximum, double step, VuroCtx ctx,
                                    VuroXamlSliderCallback callback) {
    return entry<VuroXamlHandle>("vuro_xaml_slider_new", nullptr, [&] {
        return new_handle(new SliderWidget(value, minimum, maximum, step, ctx, callback));
    });
}

void vuro_xaml_slider_set_value(VuroXamlHandle handle, double value) {
    entry_void("vuro_xaml_slider_set_value", [&] {
        auto* slider = control_of<SliderWidget>(handle);
        if (slider == nullptr) return;
        // An unchanged value is not reported again, so a callback that writes back the value it
        // was given ends here. NaN never counts as equal and goes on to become the minimum.
        if (!std::isnan(value) && !std::isnan(slider->value()) && slider->value() == value) return;
        slider->set_value(value, true);
    });
}

VuroXamlHandle vuro_xaml_progress_new(int32_t determinate, int32_t value) {
    return entry<VuroXamlHandle>("vuro_xaml_progress_new", nullptr, [&] {
        // Without a known amount the value is ignored and a running ring, at least 20 a side,
        // stands in for the bar.
        if (determinate == 0) return new_handle(new ProgressRing(20, false, true));
        auto* bar = new QProgressBar;
        bar->setRange(0, 1000);
        bar->setTextVisible(false);
        // The value is in thousandths: 250 is a quarter, and 1200 is held at 1000.
        bar->setValue(std::clamp(value, 0, 1000));
        return new_handle(bar);
    });
}

void vuro_xaml_progress_set_value(VuroXamlHandle handle, int32_t value) {
    entry_void("vuro_xaml_progress_set_value", [&] {
        auto* bar = control_of<QProgressBar>(handle);
        if (bar != nullptr && bar->value() != value) bar->setValue(std::clamp(value, 0, 1000));
    });
}

VuroXamlHandle vuro_xaml_progress_ring_new(int32_t large, int32_t active) {
    return entry<VuroXamlHandle>("vuro_xaml_progress_ring_new", nullptr, [&] {
        // The large ring is fixed at 48; the other starts at 32 and may grow.
        return new_handle(large != 0 ? new ProgressRing(48, true, active != 0)
                                     : new ProgressRing(32, false, active != 0));
    });
}

void vuro_xaml_progress_ring_set_active(VuroXamlHandle handle, int32_t active) {
    entry_void("vuro_xaml_progress_ring_set_active", [&] {
        if (auto* ring = control_of<ProgressRing>(handle)) ring->set_active(active != 0);
    });
}

VuroXamlHandle vuro_xaml_divider_new(int32_t vertical) {
    return entry<VuroXamlHandle>("vuro_xaml_divider_new", nullptr,
                                 [&] { return new_handle(new Divider(vertical != 0)); });
}

}  // extern "C"
