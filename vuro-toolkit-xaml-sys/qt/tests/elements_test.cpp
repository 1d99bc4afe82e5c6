// Elements on Qt: placement and visibility read back from the widgets,
// ownership, the release order of the registries, containment, baselines,
// the Loaded callback and animations.
#include <QCursor>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVariantAnimation>

#include "animations.hpp"
#include "canvas_widget.hpp"
#include "elements.hpp"
#include "support.hpp"
#include "vuro/base/log.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/xaml/controls.h"

namespace elements_test {
namespace {

using namespace vuro::xaml;
using xaml_test::pump_pending;
using xaml_test::pump_until;

// The pointer is borrowed from the handle, so tests that go on looking at a widget after releasing
// handles keep it in a QPointer instead.
QWidget* widget(VuroXamlHandle handle) { return qt::widget_of(handle); }

using Elements = xaml_test::QtLayer;

// The frame and the visible flag are set while the container has no parent, and the checks after
// insertion show that both settings survive it.
TEST_F(Elements, FramesAndVisibilityReadBackFromTheWidgets) {
    VuroXamlWindow* window = open_window();
    VuroXamlHandle root = vuro_xaml_window_root(window);
    VuroXamlHandle container = vuro_xaml_container_new();
    vuro_xaml_set_frame(container, 10, 20, 120, 40);
    vuro_xaml_set_visible(container, 1);
    EXPECT_FALSE(widget(container)->isVisible());  // no parent: never a window of its own
    vuro_xaml_add_child(root, container);
    EXPECT_EQ(widget(container)->parentWidget(), widget(root));
    EXPECT_EQ(widget(container)->geometry(), QRect(10, 20, 120, 40));
    EXPECT_TRUE(widget(container)->isVisible());
    vuro_xaml_set_visible(container, 0);
    EXPECT_FALSE(widget(container)->isVisible());
    vuro_xaml_set_visible(container, 2);  // any non-zero value shows
    EXPECT_TRUE(widget(container)->isVisible());
    // A negative position is kept as it is, but a negative size becomes zero: x stays -5 while the
    // width of -3 reads back as 0.
    vuro_xaml_set_frame(container, -5, 0, -3, 7);
    EXPECT_EQ(widget(container)->geometry(), QRect(-5, 0, 0, 7));

    // Hidden before insertion stays hidden after it.
    VuroXamlHandle hidden = vuro_xaml_container_new();
    // isHidden() reads the widget's own state and not that of its ancestors, so the check below
    // cannot pass merely because a parent is out of sight.
    vuro_xaml_set_visible(hidden, 0);
    vuro_xaml_add_child(container, hidden);
    EXPECT_TRUE(widget(hidden)->isHidden());
    for (auto handle : {hidden, container, root}) vuro_xaml_destroy(handle);
}

// Adding to something that is not a panel, or removing from something that is not the parent,
// leaves the tree as it was. The test reads the parent back after such calls, since they return
// nothing to check.
TEST_F(Elements, ChildrenAppendInOrderAndOnlyPanelsTakeThem) {
    VuroXamlHandle panel = vuro_xaml_container_new();
    VuroXamlHandle first = vuro_xaml_container_new();
    VuroXamlHandle second = vuro_xaml_container_new();
    auto* button = new QPushButton("not a panel");
    VuroXamlHandle control = qt::new_handle(button);
    vuro_xaml_add_child(panel, first);
    vuro_xaml_add_child(panel, second);
    EXPECT_EQ(qt::child_widgets(widget(panel)), (std::vector<QWidget*>{widget(first), widget(second)}));
    // The button behind this handle takes no children, so the call must not detach the child from
    // its present panel either.
    vuro_xaml_add_child(control, first);
    EXPECT_EQ(widget(first)->parentWidget(), widget(panel));
    vuro_xaml_remove_child(control, first);
    vuro_xaml_remove_child(second, first);  // not its parent
    EXPECT_EQ(widget(first)->parentWidget(), widget(panel));
    vuro_xaml_remove_child(panel, first);
    EXPECT_EQ(widget(first)->parentWidget(), nullptr);
    // The child comes first here and the new parent second, the reverse of vuro_xaml_add_child.
    // The child is still in the first panel at this point and moves without a separate removal.
    vuro_xaml_reparent(second, first);
    EXPECT_EQ(widget(second)->parentWidget(), widget(first));
    for (auto handle : {control, second, first, panel}) vuro_xaml_destroy(handle);
}

// Two things keep a widget alive, a handle and a parent, and it is deleted when both are gone. The
// test sets up one child with a handle and one without, so that deleting their parent shows both
// outcomes.
TEST_F(Elements, AWidgetGoesOnlyWhenNoHandleAndNoParentHoldIt) {
    VuroXamlHandle outer = vuro_xaml_container_new();
    VuroXamlHandle kept = vuro_xaml_container_new();
    VuroXamlHandle dropped = vuro_xaml_container_new();
    vuro_xaml_add_child(outer, kept);
    vuro_xaml_add_child(outer, dropped);
    // A QPointer turns null when its widget is deleted, which lets the checks below ask whether
    // the widget still exists without touching freed memory.
    QPointer<QWidget> outer_widget = widget(outer);
    QPointer<QWidget> kept_widget = widget(kept);
    QPointer<QWidget> dropped_widget = widget(dropped);

    VuroXamlHandle second_outer = qt::new_handle(outer_widget);  // another handle of the same element
    vuro_xaml_destroy(dropped);
    vuro_xaml_destroy(outer);
    // Pending events run before the checks, so a deletion put off to the event loop would show
    // here as well.
    pump_pending();
    EXPECT_TRUE(dropped_widget);  // held by its parent
    EXPECT_TRUE(outer_widget);    // held by the other handle

    vuro_xaml_destroy(second_outer);
    pump_pending();
    EXPECT_FALSE(outer_widget);
    EXPECT_FALSE(dropped_widget);
    ASSERT_TRUE(kept_widget);  // taken out of the deleted parent: its handle still holds it
    EXPECT_EQ(kept_widget->parentWidget(), nullptr);
    EXPECT_FALSE(kept_widget->isVisible());
    vuro_xaml_destroy(kept);
    pump_pending();
    EXPECT_FALSE(kept_widget);
}

// Handles have to be compared through their widgets: two calls for the root give different handles
// of one canvas. Each of them is released separately, and releasing one leaves the canvas in place
// for the other.
TEST_F(Elements, WindowEntriesHandOutNewHandlesOfTheSameCanvas) {
    VuroXamlWindow* window = open_window(300, 200);
    VuroXamlHandle root_a = vuro_xaml_window_root(window);
    VuroXamlHandle root_b = vuro_xaml_window_root(window);
    VuroXamlHandle layer = vuro_xaml_window_layer(window);
    EXPECT_NE(root_a, root_b);
    EXPECT_EQ(widget(root_a), widget(root_b));
    EXPECT_EQ(widget(root_a)->parentWidget(), widget(layer));
    EXPECT_EQ(widget(layer)->size(), QSize(300, 200));
    EXPECT_EQ(widget(root_a)->size(), QSize(300, 200));
    vuro_xaml_destroy(root_a);
    pump_pending();
    EXPECT_TRUE(widget(root_b)->isVisible());

    QPointer<QWidget> content = widget(root_b);
    // The window goes while handles to its canvases are still held, which is the order under test;
    // those handles are released only afterwards.
    vuro_xaml_destroy_window();
    pump_pending();
    EXPECT_EQ(vuro_xaml_host_hwnd(), nullptr);
    EXPECT_TRUE(content);  // the record and the handle keep the canvases
    vuro_xaml_destroy(root_b);
    vuro_xaml_destroy(layer);
}

TEST_F(Elements, ReleasingAHandleVisitsTheRegistriesInOrder) {
    VuroXamlHandle container = vuro_xaml_container_new();
    vuro_xaml_container_set_corner(container, 6);
    // The erasers below read a count of exactly 1 as "corner kept", so an entry left over from
    // elsewhere would falsify their notes; the test stops here in that case.
    ASSERT_EQ(qt::corner_clip_count(), 1u);
    std::vector<std::string> visited;
    // Each eraser owns a copy of its name but refers to the local list, so it must not stay
    // installed once the test returns.
    auto note = [&](std::string name) {
        return ElementRegistries::Eraser([&visited, name](VuroXamlHandle) {
            visited.push_back(name + (qt::corner_clip_count() == 1 ? " (corner kept)" : " (corner gone)"));
        });
    };
    auto& registries = qt::element_registries();
    registries.install(ElementRegistry::Transfer, note("transfer"));
    registries.install(ElementRegistry::Canvases, note("canvases"));
    registries.install(ElementRegistry::Images, note("images"));
    vuro_xaml_destroy(container);
    // Installing an empty function takes the eraser out again, before the list it writes to goes
    // out of scope.
    registries.install(ElementRegistry::Transfer, {});
    registries.install(ElementRegistry::Canvases, {});
    registries.install(ElementRegistry::Images, {});
    // The corner entry is itself dropped during the release, after the canvases and before the
    // images, so the last note already finds the count at 0.
    EXPECT_EQ(visited,
              (std::vector<std::string>{"transfer (corner kept)", "canvases (corner kept)", "images (corner gone)"}));
    EXPECT_EQ(qt::corner_clip_count(), 0u);
}

// A failing call does not let its error out to the caller: it logs the message under the
// function's name and returns a fixed value, -1 for a baseline and null for a handle. Calls
// without a result simply return.
TEST_F(Elements, FailingBodiesAnswerTheZeroValue) {
    vuro::LogCapture capture;
    EXPECT_EQ(vuro_xaml_baseline(nullptr, 30), -1);
    EXPECT_EQ(vuro_xaml_window_root(nullptr), nullptr);
    vuro_xaml_set_frame(nullptr, 0, 0, 1, 1);
    vuro_xaml_container_set_background(nullptr, 0xFF000000);
    vuro_xaml_on_control_loaded(nullptr, 1, nullptr);  // a null handle is accepted
    vuro_xaml_destroy(nullptr);
    EXPECT_TRUE(capture.contains("vuro_xaml_baseline: null element handle"));
    EXPECT_TRUE(capture.contains("vuro_xaml_window_root: not the main window record"));

    ElementRegistries::Eraser throwing = [](VuroXamlHandle) { vuro::panic("eraser failed"); };
    qt::element_registries().install(ElementRegistry::Pickers, throwing);
    VuroXamlHandle container = vuro_xaml_container_new();
    QPointer<QWidget> released = widget(container);
    vuro_xaml_destroy(container);  // the record is still freed and the element released
    // The throwing eraser is removed at once, or later releases of handles would run into it too.
    qt::element_registries().install(ElementRegistry::Pickers, {});
    pump_pending();
    EXPECT_FALSE(released);
    EXPECT_TRUE(capture.contains("eraser failed"));
}

TEST_F(Elements, BaselineByElementKind) {
    auto* button = new QPushButton();
    // Pixel size and margins are fixed here because the expected numbers depend on them; the
    // defaults could differ with the style and the screen.
    QFont font = button->font();
    font.setPixelSize(14);
    button->setFont(font);
    button->setContentsMargins(0, 0, 0, 0);
    VuroXamlHandle control = qt::new_handle(button);
    EXPECT_NEAR(vuro_xaml_baseline(control, 32), 18.73, 0.005);
    // The height is 22 less than above, yet the baseline is only 6.69 higher, not the 11 that
    // plain centring would give. At 12.04 it even lies below the height of 10 passed in.
    EXPECT_NEAR(vuro_xaml_baseline(control, 10), 12.04, 0.005);

    auto* label = new QLabel("Text");
    VuroXamlHandle text = qt::new_handle(label);
    // For a label the height passed in plays no part: the baseline is the font's ascent, even with
    // 100 given.
    EXPECT_NEAR(vuro_xaml_baseline(text, 100), QFontMetricsF(label->font()).ascent(), 0.001);

    VuroXamlHandle panel = vuro_xaml_container_new();
    // A container has no baseline of its own and answers -1, the same value as a failed call.
    EXPECT_EQ(vuro_xaml_baseline(panel, 32), -1);
    for (auto handle : {control, text, panel}) vuro_xaml_destroy(handle);
}

// The callback is a plain function that cannot capture anything, so the contexts it receives are
// collected in a global, which the test clears first.
std::vector<VuroCtx> g_loaded;
void record_loaded(VuroCtx ctx) { g_loaded.push_back(ctx); }

TEST_F(Elements, LoadedCallsBackForControlsEachTimeTheyAreAdded) {
    g_loaded.clear();
    VuroXamlWindow* window = open_window();
    VuroXamlHandle root = vuro_xaml_window_root(window);
    VuroXamlHandle panel = vuro_xaml_container_new();
    VuroXamlHandle label = qt::new_handle(new QLabel("text"));
    VuroXamlHandle button = qt::new_handle(new QPushButton("go"));
    vuro_xaml_on_control_loaded(panel, 1, &record_loaded);
    vuro_xaml_on_control_loaded(label, 2, &record_loaded);
    vuro_xaml_on_control_loaded(button, 3, &record_loaded);
    vuro_xaml_add_child(root, panel);
    vuro_xaml_add_child(root, label);
    vuro_xaml_add_child(root, button);
    // Of the three contexts only the button's 3 arrives; the panel and the label are no controls
    // in this sense. No events are pumped before the check, so the callback has to run during the
    // insertion.
    EXPECT_EQ(g_loaded, (std::vector<VuroCtx>{3}));
    vuro_xaml_set_visible(button, 0);
    vuro_xaml_set_visible(button, 1);  // showing again is not a new load
    vuro_xaml_remove_child(root, button);
    vuro_xaml_add_child(root, button);
    EXPECT_EQ(g_loaded, (std::vector<VuroCtx>{3, 3}));
    for (auto handle : {button, label, panel, root}) vuro_xaml_destroy(handle);
}

std::vector<std::pair<VuroCtx, std::int32_t>> g_hovers;

// Moves (phase 11) are left out because their number is not fixed, while the test compares the
// whole list. In its expected result 12 is the leave and 10 the enter.
void record_hover(VuroCtx ctx, std::int32_t phase, double, double, double, double) {
    if (phase != 11) g_hovers.emplace_back(ctx, phase);  // moves aside
}

// Layout moves a widget under a pointer at rest, as the next tab of a strip
// takes the place of one closed by its close button: the widget hears the
// pointer enter, and the one that went from under it hears it leave, though
// the pointer never moved.
TEST_F(Elements, AWidgetLayoutBringsUnderARestingPointerHearsItEnter) {
    VuroXamlWindow* window = open_window();
    VuroXamlHandle root = vuro_xaml_window_root(window);
    VuroXamlHandle first = vuro_xaml_container_new();
    VuroXamlHandle second = vuro_xaml_container_new();
    vuro_xaml_set_frame(first, 0, 0, 100, 40);
    vuro_xaml_set_frame(second, 100, 0, 100, 40);
    vuro_xaml_add_child(root, first);
    vuro_xaml_add_child(root, second);
    vuro_xaml_enable_gesture(first, 1, 3, &record_hover);
    vuro_xaml_enable_gesture(second, 2, 3, &record_hover);
    widget(root)->window()->show();
    QCursor::setPos(widget(first)->mapToGlobal(QPoint(50, 20)));
    ASSERT_TRUE(pump_until([&] { return widget(first)->underMouse(); }));
    // Reaching the first widget causes an enter of its own; it is let through and discarded here
    // so that only what the layout change causes is counted.
    pump_pending();
    g_hovers.clear();
    // The pointer rests at x = 50 of the root. The first widget moves from 0..100 to 200..300 and
    // the second takes its place, so the same point now lies in the second.
    vuro_xaml_set_frame(first, 200, 0, 100, 40);
    vuro_xaml_set_frame(second, 0, 0, 100, 40);
    // The result of the wait is not checked, since the comparison that follows fails on a missing
    // entry and prints what was heard. It also fixes the order: leave first, then enter.
    pump_until([] { return g_hovers.size() >= 2; });
    EXPECT_EQ(g_hovers, (std::vector<std::pair<VuroCtx, std::int32_t>>{{1, 12}, {2, 10}}));
    EXPECT_TRUE(widget(second)->underMouse());
    for (auto handle : {second, first, root}) vuro_xaml_destroy(handle);
}

TEST_F(Elements, DirectSetStopsTheRunningAnimation) {
    VuroXamlHandle container = vuro_xaml_container_new();
    vuro_xaml_animate_opacity(container, 0.3, 200, 1);
    auto* effect = qt::element_effect(widget(container));
    // Running animations are found by handle and property name together, so one element can have
    // several at once.
    QPointer<QVariantAnimation> running = qt::animations().find({container, "Opacity"});
    ASSERT_TRUE(running);
    EXPECT_EQ(running->state(), QAbstractAnimation::Running);
    // With a duration of 0 the value is written at once and no animation is registered in place of
    // the stopped one.
    vuro_xaml_animate_opacity(container, 0.8, 0, 0);
    EXPECT_EQ(effect->opacity(), 0.8);
    EXPECT_EQ(qt::animations().find({container, "Opacity"}), nullptr);
    // The condition is never true, so the full 250 pass, longer than the 200 the stopped animation
    // would have run.
    pump_until([] { return false; }, 250);  // the stopped animation never writes again
    EXPECT_EQ(effect->opacity(), 0.8);
    vuro_xaml_destroy(container);
    EXPECT_EQ(qt::animations().size(), 0u);
}

TEST_F(Elements, TransformAnimationsKeepOneEntryPerProperty) {
    VuroXamlHandle container = vuro_xaml_container_new();
    vuro_xaml_animate_transform(container, 10, 0, 1, 1, 0, 100, 2);
    QPointer<QVariantAnimation> first = qt::animations().find({container, "TranslateX"});
    vuro_xaml_animate_transform(container, 20, 5, 2, 2, 45, 60, 4);
    // A transform is split into five animations: two for translation, two for scale and one for
    // rotation. The second call replaces those of the first, so there are 5 entries and not 10.
    EXPECT_EQ(qt::animations().size(), 5u);
    // The replaced animation may already be deleted, which leaves the QPointer null; that counts
    // as stopped as well.
    EXPECT_EQ(first ? first->state() : QAbstractAnimation::Stopped, QAbstractAnimation::Stopped);
    auto* effect = qt::element_effect(widget(container));
    ASSERT_TRUE(pump_until([&] { return effect->transform().rotation == 45; }));
    EXPECT_EQ(effect->transform().translate_x, 20);
    EXPECT_EQ(effect->transform().scale_y, 2);
    EXPECT_TRUE(effect->isEnabled());
    EXPECT_TRUE(pump_until([] { return qt::animations().size() == 0; }));  // finished ones leave the registry
    // Translation 0, scale 1 and rotation 0 change nothing in the drawing, and the duration of 0
    // applies them at once, so the effect can be checked without waiting.
    vuro_xaml_animate_transform(container, 0, 0, 1, 1, 0, 0, 0);
    EXPECT_FALSE(effect->isEnabled());  // neutral again: drawn without the effect
    vuro_xaml_destroy(container);
}

}  // namespace
}  // namespace elements_test
