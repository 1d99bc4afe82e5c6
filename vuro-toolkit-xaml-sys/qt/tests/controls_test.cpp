// Controls on Qt: value callbacks, the secure field, key and focus routing,
// gestures, labels, buttons and icon glyphs.
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QRawFont>
#include <QSlider>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimeEdit>
#include <QToolBar>
#include <QWheelEvent>

#include "canvas_widget.hpp"
#include "controls/icons.hpp"
#include "elements.hpp"
#include "host_window.hpp"
#include "presentations.hpp"
#include "support.hpp"
#include "text_recorder.hpp"
#include "theme.hpp"
#include "toolbar.hpp"
#include "vuro/xaml/accessibility.h"
#include "vuro/xaml/controls.h"
#include "vuro/xaml/element_utilities.h"
#include "vuro/xaml/elements.h"
#include "vuro/xaml/presentations.h"
#include "vuro/xaml/shell.h"
#include "vuro/xaml/toolbar.h"

namespace controls_test {
namespace {

using namespace vuro::xaml;
using xaml_test::pump_pending;
using xaml_test::pump_until;

using Controls = xaml_test::QtLayer;

// Every report of any control, as text.
std::vector<std::string> g_reports;
void on_text(VuroCtx ctx, const char* text) { g_reports.push_back(std::to_string(ctx) + " text " + text); }
void on_int(VuroCtx ctx, std::int32_t value) {
    g_reports.push_back(std::to_string(ctx) + " int " + std::to_string(value));
}
void on_slider(VuroCtx, double value, std::int32_t phase) {
    g_reports.push_back("slide " + std::to_string(value) + " " + std::to_string(phase));
}
void on_focus(VuroCtx ctx, std::int32_t state) {
    g_reports.push_back(std::to_string(ctx) + " focus " + std::to_string(state));
}
void on_click(VuroCtx ctx) { g_reports.push_back(std::to_string(ctx) + " click"); }
void on_color(VuroCtx, double r, double g, double b, double a) {
    g_reports.push_back("color " + std::to_string(std::lround(r * 255)) + " " + std::to_string(std::lround(g * 255)) +
                        " " + std::to_string(std::lround(b * 255)) + " " + std::to_string(std::lround(a * 255)));
}
void on_time(VuroCtx, std::int64_t seconds) { g_reports.push_back("time " + std::to_string(seconds)); }
void on_gesture(VuroCtx, std::int32_t phase, double, double, double a, double b) {
    char line[96];
    std::snprintf(line, sizeof line, "gesture %d %.3f %.3f", phase, a, b);
    g_reports.push_back(line);
}
std::int32_t g_key_answer = 0;
std::int32_t on_key(VuroCtx ctx, const char* key, std::int32_t modifiers) {
    g_reports.push_back(std::to_string(ctx) + " key " + key + " " + std::to_string(modifiers));
    return g_key_answer;
}

template <class W>
W* as(VuroXamlHandle handle) {
    return dynamic_cast<W*>(qt::widget_of(handle));
}

bool press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    return QApplication::sendEvent(target, &event);
}

// Counts the key presses that get past every filter installed after it.
class KeySpy final : public QObject {
public:
    explicit KeySpy(QWidget* target) : QObject(target) { target->installEventFilter(this); }
    std::vector<int> keys;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) keys.push_back(static_cast<QKeyEvent*>(event)->key());
        return false;
    }
};

class ControlsTest : public Controls {
protected:
    void SetUp() override {
        Controls::SetUp();
        g_reports.clear();
        g_key_answer = 0;
    }
    void TearDown() override {
        for (VuroXamlHandle handle : handles_) vuro_xaml_destroy(handle);
        Controls::TearDown();
    }
    VuroXamlHandle keep(VuroXamlHandle handle) {
        EXPECT_NE(handle, nullptr);
        handles_.push_back(handle);
        return handle;
    }
    // An icon-only glyph button in the given foreground colour, 32 px
    // square in the window's corner.
    VuroXamlHandle glyph_button(QWidget& window, const char* label, const char* glyph, std::uint32_t foreground) {
        VuroXamlHandle button = keep(vuro_xaml_button_new(label, 1, &on_click));
        vuro_xaml_button_set_kind(button, 4, 0, foreground);
        vuro_xaml_button_set_content(button, label, glyph, "", "", 1);
        auto* native = as<QPushButton>(button);
        native->setParent(&window);
        native->setGeometry(0, 0, 32, 32);
        return button;
    }
    std::vector<VuroXamlHandle> handles_;
};

TEST_F(ControlsTest, ToggleAndSliderReportOnlyRealChanges) {
    VuroXamlHandle toggle = keep(vuro_xaml_toggle_new(1, 7, &on_int));
    vuro_xaml_toggle_set_on(toggle, 1);
    EXPECT_TRUE(g_reports.empty());
    vuro_xaml_toggle_set_on(toggle, 0);
    EXPECT_EQ(g_reports, (std::vector<std::string>{"7 int 0"}));

    g_reports.clear();
    VuroXamlHandle slider = keep(vuro_xaml_slider_new(2, 0, 10, 0, 1, &on_slider));
    vuro_xaml_slider_set_value(slider, 2);
    EXPECT_TRUE(g_reports.empty());
    auto* native = as<QSlider>(slider);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->maximum(), 10);  // no step given: whole units
    native->setValue(3);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(native, &release);
    vuro_xaml_slider_set_value(slider, std::nan(""));
    EXPECT_EQ(g_reports, (std::vector<std::string>{"slide 3.000000 0", "slide 3.000000 1", "slide 0.000000 0"}));

    VuroXamlHandle fine = keep(vuro_xaml_slider_new(0.5, 0, 1, 0.25, 1, &on_slider));
    EXPECT_EQ(as<QSlider>(fine)->maximum(), 4);
    EXPECT_EQ(as<QSlider>(fine)->value(), 2);
}

// Controls without a frame of their own (a toggle, a borderless glyph
// button) show a ring where the keyboard is; reached by a click (the window
// not marked as moved by the keyboard) they show none.
TEST_F(ControlsTest, FramelessControlsShowWhereTheKeyboardIs) {
    VuroXamlHandle toggle = keep(vuro_xaml_toggle_new(1, 7, &on_int));
    VuroXamlHandle glyph = keep(vuro_xaml_button_new("Delete", 9, &on_click));
    vuro_xaml_button_set_kind(glyph, 4, 0, 0);
    vuro_xaml_button_set_content(glyph, "Delete", " 0xE74D", "", "", 1);
    for (VuroXamlHandle handle : {toggle, glyph}) {
        auto* native = as<QAbstractButton>(handle);
        ASSERT_NE(native, nullptr);
        QWidget window;
        native->setParent(&window);
        native->resize(native->sizeHint());
        window.show();
        QApplication::setActiveWindow(&window);
        const QImage resting = native->grab().toImage();
        window.setAttribute(Qt::WA_KeyboardFocusChange);
        native->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(xaml_test::pump_until([&] { return native->hasFocus(); }));
        EXPECT_NE(native->grab().toImage(), resting) << native->metaObject()->className();
        window.setAttribute(Qt::WA_KeyboardFocusChange, false);
        EXPECT_EQ(native->grab().toImage(), resting) << native->metaObject()->className();
        native->setParent(nullptr);
    }
}

// A borderless button under the pointer shows it, with dark text (the light
// theme) and light text (the dark theme) alike; a disabled one does not.
TEST_F(ControlsTest, BorderlessButtonsShowThePointerOverThem) {
    for (const QColor text : {QColor(Qt::black), QColor(Qt::white)}) {
        VuroXamlHandle glyph = keep(vuro_xaml_button_new("Back", 9, &on_click));
        vuro_xaml_button_set_kind(glyph, 4, 0, 0);
        vuro_xaml_button_set_content(glyph, "Back", " 0xE72B", "", "", 1);
        auto* native = as<QPushButton>(glyph);
        ASSERT_NE(native, nullptr);
        QPalette colors = native->palette();
        colors.setColor(QPalette::ButtonText, text);
        native->setPalette(colors);
        native->resize(native->sizeHint());
        const QImage resting = native->grab().toImage();
        native->setAttribute(Qt::WA_UnderMouse, true);
        EXPECT_NE(native->grab().toImage(), resting) << text.name().toStdString();
        native->setEnabled(false);
        const QImage disabled_under = native->grab().toImage();
        native->setAttribute(Qt::WA_UnderMouse, false);
        EXPECT_EQ(native->grab().toImage(), disabled_under) << text.name().toStdString();
    }
}

// The switch turned off is an outline; on a screen at 125%, 150% or 200%,
// placed where its corner falls between the screen's pixels, the outline's
// straight top is whole rows of the full ink, not two pale ones.
TEST_F(ControlsTest, AnOffSwitchsOutlineLandsOnWholePixels) {
    VuroXamlHandle toggle = keep(vuro_xaml_toggle_new(0, 7, &on_int));
    auto* native = as<QAbstractButton>(toggle);
    ASSERT_NE(native, nullptr);
    native->resize(native->sizeHint());
    for (const double scale : {1.0, 1.25, 1.5, 2.0}) {
        for (const int offset : {0, 1, 3}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << ", offset " << offset);
            QImage image(qRound(60 * scale), qRound(40 * scale), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(scale);
            image.fill(Qt::transparent);
            native->render(&image, QPoint(offset, offset), {}, QWidget::DrawChildren);
            // Down through the top of the track, past its straight run's middle and the knob.
            const int x = qRound((offset + 30) * scale);
            int touched = 0;
            int pale = 0;
            for (int y = qRound((offset + 1) * scale); y < qRound((offset + 6) * scale); ++y) {
                const int alpha = qAlpha(image.pixel(x, y));
                if (alpha > 0) ++touched;
                if (alpha > 0 && alpha < 255) ++pale;
            }
            EXPECT_EQ(touched, std::lround(scale));
            EXPECT_EQ(pale, 0);
        }
    }
}

// A button filled with a colour of its own (an accent button, a highlighted
// one, the chosen segment of a row) shows exactly that colour of its theme,
// its label readable on it, and where the keyboard is a ring inside the
// fill, in either theme. The style lightened the fill into a gradient, so
// the light theme's Sign In read white on a pale blue at 2.8, and turned
// only the frame the accent, lost in the fill, so Tab onto the chosen
// appearance in Settings seemed to go nowhere.
TEST_F(ControlsTest, AButtonFilledWithAColourOfItsOwnShowsItAndTheKeyboardOnIt) {
    for (const bool dark : {false, true}) {
        vuro_xaml_set_theme(dark ? 2 : 1);
        QWidget window;
        window.setPalette(qt::theme_palette(dark));
        VuroXamlHandle accent = keep(vuro_xaml_button_new("Sign In", 1, &on_click));
        vuro_xaml_button_set_kind(accent, 2, 0, 0);
        VuroXamlHandle highlighted = keep(vuro_xaml_button_new("Bookmarks", 2, &on_click));
        vuro_xaml_button_set_highlight(highlighted, 1);
        VuroXamlHandle segments = keep(vuro_picker_xaml_new(1, "Light\nDark\nSystem\n", 2, 4, &on_int));
        QPushButton* chosen = qt::widget_of(segments)->findChildren<QPushButton*>().value(2);
        ASSERT_NE(chosen, nullptr);
        int top = 0;
        for (VuroXamlHandle handle : {accent, highlighted, segments}) {
            QWidget* widget = qt::widget_of(handle);
            widget->setParent(&window);
            widget->move(0, top);
            widget->resize(widget->sizeHint());
            top += 60;
        }
        window.show();
        QApplication::setActiveWindow(&window);
        const struct {
            const char* name;
            QWidget* button;
            const char* fill;
        } cases[] = {{"accent", qt::widget_of(accent), "AccentFillColorDefaultBrush"},
                     {"highlighted", qt::widget_of(highlighted), "SystemControlHighlightAccentBrush"},
                     {"segment", chosen, "AccentFillColorDefaultBrush"}};
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(dark ? "dark " : "light ") + c.name);
            QWidget* button = c.button;
            pump_pending();
            const QImage resting = button->grab().toImage();
            const QColor fill = *qt::theme_resource_color(c.fill, dark);
            EXPECT_EQ(resting.pixelColor(4, resting.height() / 2).rgb(), fill.rgb());
            // The label's ink against the fill beside it on its line.
            double label = 1;
            for (int y = 4; y < resting.height() - 4; ++y) {
                for (int x = 5; x < resting.width() - 5; ++x)
                    label = std::max(label, xaml_test::contrast(resting.pixelColor(x, y), resting.pixelColor(4, y)));
            }
            EXPECT_GE(label, 4.5);
            window.setAttribute(Qt::WA_KeyboardFocusChange);
            button->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(pump_until([&] { return button->hasFocus(); }));
            const QImage focused = button->grab().toImage();
            // Inside the frame, where the fill is, away from the label.
            double ring = 1;
            for (int y = 2; y < focused.height() - 2; ++y) {
                for (const int x : {2, 3, 4, focused.width() - 5, focused.width() - 4, focused.width() - 3})
                    ring = std::max(ring, xaml_test::contrast(focused.pixelColor(x, y), resting.pixelColor(x, y)));
            }
            EXPECT_GE(ring, 3.0);
            window.setAttribute(Qt::WA_KeyboardFocusChange, false);
            button->clearFocus();
        }
        for (VuroXamlHandle handle : {accent, highlighted, segments}) qt::widget_of(handle)->setParent(nullptr);
    }
    vuro_xaml_set_theme(0);
}

// A filled button's ring sits clear of its label: 3 px inside the fill, or
// nearer its edge where the label reaches it, as Hindi's vowel signs on
// the error page's Try Again, which the ring ran over. A label clear of
// that place leaves the ring where a bare button has it.
TEST_F(ControlsTest, AFilledButtonsRingSitsClearOfItsLabel) {
    // The pixels the ring takes: those the keyboard's coming changed.
    const auto ring_of = [&](const char* text, QImage& resting) {
        QWidget window;
        auto* before = new QPushButton("before", &window);
        VuroXamlHandle handle = keep(vuro_xaml_button_new(text, 1, &on_click));
        vuro_xaml_button_set_kind(handle, 3, 0xFF0067C0u, 0xFFFFFFFFu);
        auto* button = as<QPushButton>(handle);
        button->setParent(&window);
        button->setGeometry(0, 40, 140, button->sizeHint().height());
        std::vector<QPoint> ring;
        if (!xaml_test::show_with_keyboard_on(before)) return ring;
        resting = button->grab().toImage();
        QTest::keyClick(before, Qt::Key_Tab);
        if (!pump_until([&] { return button->hasFocus(); })) return ring;
        const QImage focused = button->grab().toImage();
        for (int y = 0; y < focused.height(); ++y) {
            for (int x = 0; x < focused.width(); ++x)
                if (focused.pixel(x, y) != resting.pixel(x, y)) ring.emplace_back(x, y);
        }
        button->setParent(nullptr);
        return ring;
    };
    QImage bare_resting;
    const std::vector<QPoint> bare = ring_of("", bare_resting);
    ASSERT_FALSE(bare.empty());
    const struct {
        const char* text;
        bool ring_stays;
    } labels[] = {{"Try Again", false}, {"إعادة المحاولة", false}, {"फिर से कोशिश करें", false}, {"on", true}};
    for (const auto& label : labels) {
        SCOPED_TRACE(label.text);
        QImage resting;
        const std::vector<QPoint> ring = ring_of(label.text, resting);
        ASSERT_FALSE(ring.empty());
        // Ring pixels with the label's ink on or beside them.
        const QRgb fill = resting.pixel(1, resting.height() / 2);
        int crowded = 0;
        for (const QPoint& at : ring) {
            bool inked = false;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const QPoint near = at + QPoint(dx, dy);
                    inked = inked || (resting.rect().contains(near) && resting.pixel(near) != fill);
                }
            }
            crowded += inked;
        }
        EXPECT_EQ(crowded, 0);
        if (label.ring_stays) {
            EXPECT_EQ(ring, bare);
        }
    }
}

// A button in a text field's row (its clear button) leaves the field the
// keyboard on a click, and with it the editing: the field's editing ended
// on the press and took the button away before the click was done. A
// button outside the row, or beside a field that shares its wrapper with
// other content, takes the keyboard as before.
TEST_F(ControlsTest, AClickOnAButtonInATextFieldsRowLeavesTheFieldTheKeyboard) {
    struct Case {
        const char* name;
        bool wrapped;
        bool wrapper_shared;
        bool field_keeps;
    };
    for (const Case& c :
         {Case{"field beside the button", false, false, true}, Case{"field in a wrapper of its own", true, false, true},
          Case{"field in a wrapper with other content", true, true, false}}) {
        SCOPED_TRACE(c.name);
        g_reports.clear();
        VuroXamlWindow* window = open_window(300, 200);
        VuroXamlHandle root = vuro_xaml_window_root(window);
        VuroXamlHandle row = vuro_xaml_container_new();
        vuro_xaml_add_child(root, row);
        vuro_xaml_set_frame(row, 0, 0, 300, 40);
        VuroXamlHandle field = vuro_xaml_text_field_new("ferry", "", 1, &on_text);
        VuroXamlHandle wrapper = c.wrapped ? vuro_xaml_container_new() : nullptr;
        VuroXamlHandle other = c.wrapper_shared ? vuro_xaml_label_new("x", 0) : nullptr;
        if (wrapper != nullptr) {
            vuro_xaml_add_child(row, wrapper);
            vuro_xaml_set_frame(wrapper, 0, 0, 200, 40);
            vuro_xaml_add_child(wrapper, field);
            if (other != nullptr) vuro_xaml_add_child(wrapper, other);
        } else {
            vuro_xaml_add_child(row, field);
        }
        vuro_xaml_set_frame(field, 0, 5, 200, 30);
        VuroXamlHandle clear = vuro_xaml_button_new("Clear", 2, &on_click);
        vuro_xaml_add_child(row, clear);
        vuro_xaml_set_frame(clear, 210, 5, 80, 30);
        VuroXamlHandle outside = vuro_xaml_button_new("More", 3, &on_click);
        vuro_xaml_add_child(root, outside);
        vuro_xaml_set_frame(outside, 0, 100, 80, 30);
        vuro_xaml_enable_focus(field, 1, &on_focus);
        ASSERT_TRUE(xaml_test::show_with_keyboard_on(as<QLineEdit>(field)));
        QWindow* shown = as<QLineEdit>(field)->window()->windowHandle();

        QTest::mouseClick(shown, Qt::LeftButton, Qt::NoModifier, QPoint(250, 20));
        EXPECT_EQ(QApplication::focusWidget() == as<QWidget>(field), c.field_keeps);
        QTest::mouseClick(shown, Qt::LeftButton, Qt::NoModifier, QPoint(40, 115));
        EXPECT_EQ(QApplication::focusWidget(), as<QWidget>(outside));
        const std::vector<std::string> kept{"1 focus 1", "2 click", "1 focus 0", "3 click"};
        const std::vector<std::string> taken{"1 focus 1", "1 focus 0", "2 click", "3 click"};
        EXPECT_EQ(g_reports, c.field_keeps ? kept : taken);
        for (VuroXamlHandle handle : {outside, clear, other, field, wrapper, row, root}) {
            if (handle != nullptr) vuro_xaml_destroy(handle);
        }
        vuro::xaml::qt::reset_layer_for_tests();  // each case's window goes with it
        pump_pending();
    }
}

// The row of a field that shows a clear button only while the field has the
// keyboard, as the address bar does, with Reload in its place otherwise.
struct FieldRow {
    VuroXamlHandle row = nullptr;
    VuroXamlHandle clear = nullptr;
    VuroXamlHandle reload = nullptr;
};
FieldRow g_field_row;

void swap_clear_for_reload(VuroCtx ctx, std::int32_t state) {
    on_focus(ctx, state);
    if (state != 0 || g_field_row.clear == nullptr) return;
    vuro_xaml_remove_child(g_field_row.row, g_field_row.clear);
    vuro_xaml_destroy(std::exchange(g_field_row.clear, nullptr));
    g_field_row.reload = vuro_xaml_button_new("Reload", 4, &on_click);
    vuro_xaml_add_child(g_field_row.row, g_field_row.reload);
}

// Tab from a field goes to the stop that stands after it once the field has
// given up the keyboard: the clear button that leaving ends is gone, and
// Reload, which takes its place, is next, as Shift+Tab from beyond it finds.
// Tab went past Reload: the next stop was picked while the clear button
// stood there. A field with no other stop to go to keeps the keyboard.
TEST_F(ControlsTest, TabFromAFieldLandsOnWhatStandsInItsRowOnceItLeaves) {
    VuroXamlWindow* window = open_window(300, 200);
    VuroXamlHandle root = keep(vuro_xaml_window_root(window));
    g_field_row = {keep(vuro_xaml_container_new()), nullptr, nullptr};
    vuro_xaml_add_child(root, g_field_row.row);
    VuroXamlHandle field = keep(vuro_xaml_text_field_new("ferry", "", 1, &on_text));
    vuro_xaml_add_child(g_field_row.row, field);
    g_field_row.clear = vuro_xaml_button_new("Clear", 2, &on_click);
    vuro_xaml_add_child(g_field_row.row, g_field_row.clear);
    VuroXamlHandle bookmark = keep(vuro_xaml_button_new("Bookmark", 3, &on_click));
    vuro_xaml_add_child(root, bookmark);
    vuro_xaml_enable_focus(field, 1, &swap_clear_for_reload);
    auto* edit = as<QLineEdit>(field);
    ASSERT_TRUE(xaml_test::show_with_keyboard_on(edit));

    QTest::keyClick(edit, Qt::Key_Tab);
    ASSERT_NE(g_field_row.reload, nullptr);
    keep(g_field_row.reload);
    EXPECT_EQ(QApplication::focusWidget(), as<QWidget>(g_field_row.reload));
    QTest::keyClick(as<QWidget>(g_field_row.reload), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), as<QWidget>(bookmark));
    EXPECT_EQ(g_reports, (std::vector<std::string>{"1 focus 1", "1 focus 0"}));

    vuro_xaml_set_visible(g_field_row.reload, 0);
    vuro_xaml_set_visible(bookmark, 0);
    vuro_xaml_set_focused(field, 1);
    ASSERT_TRUE(pump_until([&] { return edit->hasFocus(); }));
    g_reports.clear();
    QTest::keyClick(edit, Qt::Key_Tab);
    pump_pending();
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(g_reports, (std::vector<std::string>{"1 focus 0", "1 focus 1"}));
    g_field_row = {};
}

// A field the program takes the keyboard from (Escape in the address field
// on a tab with no page) leaves it on no control; Tab and Shift+Tab then go
// on from the field's place, as a person who just left it expects, where
// they went from the window's start and Shift+Tab wrapped to its last stop.
// Once the field is gone from sight they go from the window's start again.
TEST_F(ControlsTest, TabAfterTheKeyboardIsTakenFromAFieldGoesOnFromItsPlace) {
    VuroXamlWindow* window = open_window(300, 200);
    VuroXamlHandle root = keep(vuro_xaml_window_root(window));
    VuroXamlHandle home = keep(vuro_xaml_button_new("Home", 1, &on_click));
    VuroXamlHandle field = keep(vuro_xaml_text_field_new("", "", 2, &on_text));
    VuroXamlHandle library = keep(vuro_xaml_button_new("Library", 3, &on_click));
    VuroXamlHandle menu = keep(vuro_xaml_button_new("Menu", 4, &on_click));
    for (VuroXamlHandle child : {home, field, library, menu}) vuro_xaml_add_child(root, child);
    auto* edit = as<QLineEdit>(field);
    ASSERT_TRUE(xaml_test::show_with_keyboard_on(edit));

    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        VuroXamlHandle lands_on;
    };
    for (const Case& step : {Case{Qt::Key_Backtab, Qt::ShiftModifier, home}, Case{Qt::Key_Tab, {}, library}}) {
        vuro_xaml_set_focused(field, 1);
        ASSERT_TRUE(pump_until([&] { return edit->hasFocus(); }));
        vuro_xaml_set_focused(field, 0);
        QWidget* sink = qt::main_window()->focus_sink;
        ASSERT_EQ(QApplication::focusWidget(), sink);
        QTest::keyClick(sink, step.key, step.modifiers);
        EXPECT_EQ(QApplication::focusWidget(), as<QWidget>(step.lands_on)) << step.key;
    }

    vuro_xaml_set_focused(field, 1);
    ASSERT_TRUE(pump_until([&] { return edit->hasFocus(); }));
    vuro_xaml_set_focused(field, 0);
    vuro_xaml_set_visible(field, 0);
    QTest::keyClick(qt::main_window()->focus_sink, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), as<QWidget>(home));
}

TEST_F(ControlsTest, PickersKeepOneSelectionPerStyle) {
    VuroXamlHandle segmented = keep(vuro_picker_xaml_new(1, "low\nmedium\nhigh\n", 1, 4, &on_int));
    auto buttons = qt::widget_of(segmented)->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_TRUE(buttons[1]->isChecked());
    buttons[1]->click();  // the checked segment stays checked
    EXPECT_TRUE(buttons[1]->isChecked());
    EXPECT_TRUE(g_reports.empty());
    buttons[2]->click();
    EXPECT_FALSE(buttons[1]->isChecked());
    EXPECT_EQ(g_reports, (std::vector<std::string>{"4 int 2"}));

    vuro_picker_xaml_set_enabled(segmented, 0);
    vuro_picker_xaml_set_options(segmented, "a\n\nb");
    pump_pending();
    auto refilled = qt::widget_of(segmented)->findChildren<QPushButton*>();
    ASSERT_EQ(refilled.size(), 2);
    EXPECT_TRUE(refilled[1]->isChecked());  // index 2 moved to the last option
    EXPECT_FALSE(refilled[0]->isEnabled());

    g_reports.clear();
    VuroXamlHandle menu = keep(vuro_picker_xaml_new(0, "x\ny", 1, 5, &on_int));
    vuro_picker_xaml_set_selected(menu, -1);
    vuro_picker_xaml_set_selected(menu, 1);
    EXPECT_EQ(as<QComboBox>(menu)->currentIndex(), 1);
    vuro_picker_xaml_set_selected(menu, 0);
    EXPECT_EQ(g_reports, (std::vector<std::string>{"5 int 0"}));

    // New texts for the options (the language changed) keep the selection:
    // the menu reports the clearing and the kept option, never the first
    // option that Qt selects by itself as it refills, which a language
    // picker took for the user's choice of the first language.
    vuro_picker_xaml_set_selected(menu, 1);
    g_reports.clear();
    vuro_picker_xaml_set_options(menu, "X\nY");
    EXPECT_EQ(as<QComboBox>(menu)->currentIndex(), 1);
    EXPECT_EQ(g_reports, (std::vector<std::string>{"5 int -1", "5 int 1"}));
}

// Each picker tells when the keyboard is on it: a drop-down as the control
// it is, a row of segments while the keyboard is on any of its segments,
// those made anew for new options too.
TEST_F(ControlsTest, PickersReportTheKeyboardOnThem) {
    VuroXamlWindow* window = open_window();
    VuroXamlHandle root = keep(vuro_xaml_window_root(window));
    VuroXamlHandle menu = keep(vuro_picker_xaml_new(0, "DuckDuckGo\nCustom", 0, 5, &on_int));
    VuroXamlHandle segmented = keep(vuro_picker_xaml_new(1, "Light\nDark\nSystem", 1, 4, &on_int));
    VuroXamlHandle button = keep(vuro_xaml_button_new("More", 3, &on_click));
    for (VuroXamlHandle child : {menu, segmented, button}) vuro_xaml_add_child(root, child);
    vuro_xaml_enable_focus(menu, 5, &on_focus);
    vuro_xaml_enable_focus(segmented, 4, &on_focus);
    ASSERT_TRUE(xaml_test::show_with_keyboard_on(as<QWidget>(button)));

    const auto focus = [](QWidget* widget) {
        widget->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(pump_until([&] { return QApplication::focusWidget() == widget; }));
    };
    auto segments = qt::widget_of(segmented)->findChildren<QPushButton*>();
    ASSERT_EQ(segments.size(), 3);
    focus(as<QWidget>(menu));
    focus(segments[0]);
    focus(segments[2]);
    focus(as<QWidget>(button));
    EXPECT_EQ(g_reports, (std::vector<std::string>{"5 focus 1", "5 focus 0", "4 focus 1", "4 focus 0"}));

    g_reports.clear();
    vuro_picker_xaml_set_options(segmented, "Light\nDark");
    pump_pending();
    segments = qt::widget_of(segmented)->findChildren<QPushButton*>();
    ASSERT_EQ(segments.size(), 2);
    focus(segments[1]);
    focus(as<QWidget>(menu));
    EXPECT_EQ(g_reports, (std::vector<std::string>{"4 focus 1", "4 focus 0", "5 focus 1"}));
}

// A reader reads a drop-down's options in its list, open or not, and hears
// the chosen one as selected: Qt marked one only as the list opened, and
// left the mark where the pointer was when it closed.
TEST_F(ControlsTest, ADropDownsListMarksItsChosenOptionForAReader) {
    VuroXamlHandle menu = keep(vuro_picker_xaml_new(0, "Bookmarks\nHistory\nDownloads", 1, 5, &on_int));
    auto* box = as<QComboBox>(menu);
    // The options read as selected, and those read as focused after a "+".
    const auto marked = [&] {
        std::vector<std::string> names;
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(box)->child(0);
        for (int i = 0; list != nullptr && i < list->childCount(); ++i) {
            const QAccessible::State state = list->child(i)->state();
            const std::string name = list->child(i)->text(QAccessible::Name).toStdString();
            if (state.selected) names.push_back(name);
            if (state.focused) names.push_back("+" + name);
        }
        return names;
    };
    EXPECT_EQ(marked(), std::vector<std::string>{"History"});
    vuro_picker_xaml_set_selected(menu, 2);
    EXPECT_EQ(marked(), std::vector<std::string>{"Downloads"});

    QWidget window;
    box->setParent(&window);
    window.show();
    box->showPopup();
    ASSERT_TRUE(pump_until([&] { return box->view()->isVisible(); }));
    box->view()->setCurrentIndex(box->model()->index(0, 0));  // as the pointer passing over it does
    box->hidePopup();
    EXPECT_EQ(box->currentIndex(), 2);
    EXPECT_TRUE(pump_until([&] { return marked() == std::vector<std::string>{"Downloads"}; })) << marked().size();
    // Chosen by the keys in the open list.
    g_reports.clear();
    box->showPopup();
    ASSERT_TRUE(pump_until([&] { return box->view()->isVisible(); }));
    QTest::keyClick(box->view(), Qt::Key_Up);
    QTest::keyClick(box->view(), Qt::Key_Return);
    EXPECT_EQ(g_reports, std::vector<std::string>{"5 int 1"});
    EXPECT_TRUE(pump_until([&] { return marked() == std::vector<std::string>{"History"}; })) << marked().size();

    // Qt renews a reader's items after a refill only while a reader
    // listens, so the list's own marks are read here.
    vuro_picker_xaml_set_options(menu, "One\nTwo");
    const QModelIndexList after_refill = box->view()->selectionModel()->selectedIndexes();
    ASSERT_EQ(after_refill.size(), 1);
    EXPECT_EQ(after_refill[0].row(), 1);
    box->setParent(nullptr);
}

// New texts for a shown row of segments (the language changed) are measured
// at once: the framework measures before the loop turns again.
TEST_F(ControlsTest, ARefilledSegmentRowMeasuresItsNewSegmentsAtOnce) {
    VuroXamlWindow* window = open_window(400, 100);
    VuroXamlHandle root = keep(vuro_xaml_window_root(window));
    VuroXamlHandle segmented = keep(vuro_picker_xaml_new(1, "Light\nDark\nSystem", 1, 4, &on_int));
    vuro_xaml_add_child(root, segmented);
    vuro_xaml_window_show(window);
    QWidget* picker = qt::widget_of(segmented);
    ASSERT_TRUE(pump_until([&] { return picker->isVisible(); }));
    const int before = picker->sizeHint().width();
    vuro_picker_xaml_set_options(segmented, "Clair\nSombre\nSyst\u00E8me");
    EXPECT_GE(picker->sizeHint().width(), before);
}

TEST_F(ControlsTest, TextFieldsReportTextAndSelectByCharacters) {
    VuroXamlHandle field =
        keep(vuro_xaml_text_field_new("a\xF0\x9F\x98\x80"
                                      "bc",
                                      "hint", 3, &on_text));
    auto* edit = as<QLineEdit>(field);
    vuro_xaml_text_field_set_text(field,
                                  "a\xF0\x9F\x98\x80"
                                  "bc");
    EXPECT_TRUE(g_reports.empty());
    vuro_xaml_text_field_select(field, 1, 3);
    EXPECT_EQ(edit->selectionStart(), 1);
    EXPECT_EQ(edit->selectionLength(), 3);  // the emoji is two UTF-16 units
    vuro_xaml_text_field_set_text(field, "new");
    EXPECT_EQ(g_reports, (std::vector<std::string>{"3 text new"}));

    g_reports.clear();
    VuroXamlHandle area = keep(vuro_textarea_xaml_new("", "", 8, &on_text));
    as<QPlainTextEdit>(area)->setPlainText(QStringLiteral("one\rtwo\vthree"));
    ASSERT_FALSE(g_reports.empty());
    EXPECT_EQ(g_reports.back(), "8 text one\ntwo\nthree");
    g_reports.clear();
    vuro_textarea_xaml_set_text(area, "one\ntwo\nthree");
    EXPECT_TRUE(g_reports.empty());
}

// A text or search field holds a text past Qt's default limit of 32767
// characters, given or pasted, where Qt cut it there without a word and a
// long address pasted into the address field loaded cut.
TEST_F(ControlsTest, TextAndSearchFieldsHoldTextsPastQtsDefaultLimit) {
    const std::string address = "https://a.example/?" + std::string(100000, 'q');
    const QString pasted = QString::fromStdString(address + "&more");
    for (VuroXamlHandle field : {keep(vuro_xaml_text_field_new(address.c_str(), "", 3, &on_text)),
                                 keep(vuro_search_xaml_new("", address.c_str(), 3, &on_text))}) {
        auto* edit = as<QLineEdit>(field);
        EXPECT_EQ(edit->text().size(), address.size());
        edit->selectAll();
        edit->insert(pasted);
        EXPECT_EQ(edit->text().size(), pasted.size());
        ASSERT_FALSE(g_reports.empty());
        EXPECT_TRUE(g_reports.back() == "3 text " + pasted.toStdString());
        g_reports.clear();
    }
}

// A field the user leaves, or one given a text while the user is elsewhere,
// shows its text from the start, where a long address rested scrolled to
// its end and hid its site. Another window taking the keyboard leaves the
// caret for the user's return, as a menu does, and a text given while the
// user is in the field leaves the caret after it, as Qt does.
TEST_F(ControlsTest, AFieldTheUserIsNotInShowsItsTextFromTheStart) {
    const QString address = QStringLiteral("http://harbour.example/") + QString(300, QLatin1Char('y'));
    VuroXamlWindow* window = open_window(300, 200);
    VuroXamlHandle root = keep(vuro_xaml_window_root(window));
    VuroXamlHandle field = keep(vuro_xaml_text_field_new("", "", 1, &on_text));
    vuro_xaml_add_child(root, field);
    VuroXamlHandle button = keep(vuro_xaml_button_new("Reload", 2, &on_click));
    vuro_xaml_add_child(root, button);
    auto* edit = as<QLineEdit>(field);
    ASSERT_TRUE(xaml_test::show_with_keyboard_on(edit));

    QTest::keyClicks(edit, address);
    ASSERT_EQ(edit->cursorPosition(), address.size());
    for (const Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::MenuBarFocusReason, Qt::PopupFocusReason}) {
        QFocusEvent away(QEvent::FocusOut, reason);
        QApplication::sendEvent(edit, &away);
        EXPECT_EQ(edit->cursorPosition(), address.size()) << reason;
    }
    const std::string given = (address + QStringLiteral("z")).toStdString();
    vuro_xaml_text_field_set_text(field, given.c_str());
    EXPECT_EQ(edit->cursorPosition(), address.size() + 1);

    QTest::keyClick(edit, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), as<QWidget>(button));
    EXPECT_EQ(edit->cursorPosition(), 0);
    const std::string loaded = (address + QStringLiteral(".html")).toStdString();
    vuro_xaml_text_field_set_text(field, loaded.c_str());
    EXPECT_EQ(edit->cursorPosition(), 0);
}

// The program completing what the user typed keeps the user's steps: Undo
// takes back the completion, then the typing. Any other text from the
// program replaces the field's and its steps.
TEST_F(ControlsTest, ATextThatCompletesTheUsersLeavesTheirStepsToUndo) {
    VuroXamlHandle field = keep(vuro_xaml_text_field_new("", "", 3, &on_text));
    auto* edit = as<QLineEdit>(field);
    QTest::keyClicks(edit, "news");
    vuro_xaml_text_field_set_text(field, "news.example");
    EXPECT_EQ(edit->text(), "news.example");
    edit->undo();
    EXPECT_EQ(edit->text(), "news");
    edit->undo();
    EXPECT_EQ(edit->text(), "");

    QTest::keyClicks(edit, "new");
    vuro_xaml_text_field_set_text(field, "weather");
    EXPECT_EQ(edit->text(), "weather");
    EXPECT_FALSE(edit->isUndoAvailable());
}

// A placeholder's isolation marks, which no font has, are left out where
// they change nothing: a left-to-right field and text. Right-to-left text
// or a right-to-left field keeps them, also after the direction changes.
TEST_F(ControlsTest, PlaceholdersKeepTheirIsolationMarksOnlyWhereTheyMatter) {
    const struct {
        const char* placeholder;
        Qt::LayoutDirection direction;
        const char16_t* shown;
    } cases[] = {
        {"Search with \u2068Web\u2069 or enter address", Qt::LeftToRight, u"Search with Web or enter address"},
        {"Search with \u2068\u05d0\u2069 or enter address", Qt::LeftToRight,
         u"Search with \u2068\u05d0\u2069 or enter address"},
        {"\u2068Web\u2069 1", Qt::RightToLeft, u"\u2068Web\u2069 1"},
    };
    for (const auto& c : cases) {
        VuroXamlHandle field = keep(vuro_xaml_text_field_new("", "", 1, &on_text));
        auto* edit = as<QLineEdit>(field);
        edit->setLayoutDirection(c.direction);
        vuro_xaml_text_field_set_placeholder(field, c.placeholder);
        EXPECT_EQ(edit->placeholderText(), QString::fromUtf16(c.shown)) << c.placeholder;
    }
    VuroXamlHandle field = keep(vuro_xaml_text_field_new("", "\u2068Web\u2069", 1, &on_text));
    auto* edit = as<QLineEdit>(field);
    EXPECT_EQ(edit->placeholderText(), QString("Web"));
    edit->setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(edit->placeholderText(), QString::fromUtf16(u"\u2068Web\u2069"));
}

// An empty field starts its caret on its window's start side, where typing
// begins and its placeholder sits, whatever the keyboard's direction; once
// it holds text, the text's own direction sides it. So do the one-line
// fields the layer builds itself: the toolbar's search box, a page's prompt
// and the file picker's name.
TEST_F(ControlsTest, AnEmptyFieldsCaretStartsOnItsWindowsStartSide) {
    VuroXamlWindow* main = open_window(640, 240);
    const struct RestoreDirection {
        ~RestoreDirection() { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }
    } restore;
    const auto presented_field = [](std::uint64_t request, const char* name) -> QLineEdit* {
        QDialog* dialog = qt::presentations().find(request);
        return dialog != nullptr ? dialog->findChild<QLineEdit*>(name) : nullptr;
    };
    const auto handle_field = [this](QWidget& window, VuroXamlHandle handle) {
        auto* edit = as<QLineEdit>(keep(handle));
        edit->setParent(&window);
        edit->resize(240, 32);
        return edit;
    };
    const struct {
        const char* name;
        std::function<QLineEdit*(QWidget&)> make;
    } fields[] = {
        {"text field",
         [&](QWidget& window) {
             return handle_field(window, vuro_xaml_text_field_new("", "\u0627\u0628\u062d\u062b", 1, &on_text));
         }},
        {"search field",
         [&](QWidget& window) {
             return handle_field(window, vuro_search_xaml_new("\u0627\u0628\u062d\u062b", "", 1, &on_text));
         }},
        {"toolbar search box",
         [&](QWidget&) {
             vuro_xaml_toolbar_insert(main, 0, 0, "F\tfind\t9\t1\t0\t\t\t\t\t\t\u0627\u0628\u062d\u062b\t\t\t\t\n");
             vuro_xaml_toolbar_finish(main, 0);
             QToolBar* bar = qt::toolbar_of(main);
             return bar != nullptr ? bar->findChild<QLineEdit*>() : nullptr;
         }},
        {"prompt",
         [&](QWidget&) {
             vuro_xaml_present_prompt(1, "example.org", "Name?", "", "", "OK", "Cancel", main);
             return presented_field(1, nullptr);
         }},
        {"file picker's name",
         [&](QWidget&) {
             vuro_xaml_present_file_open(2, "", "", 0, main);
             return presented_field(2, "fileNameEdit");
         }},
    };
    for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        // As the application runs in a right-to-left language, which its windows take.
        QGuiApplication::setLayoutDirection(direction);
        for (const auto& field : fields) {
            SCOPED_TRACE(testing::Message() << field.name << (direction == Qt::RightToLeft ? " right to left" : ""));
            QWidget window;
            QLineEdit* edit = field.make(window);
            ASSERT_NE(edit, nullptr);
            ASSERT_EQ(edit->layoutDirection(), direction);
            const auto caret_on_start_side = [&] {
                edit->grab();  // the caret's place is settled as the field paints
                const int x = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
                return direction == Qt::RightToLeft ? x > edit->width() * 3 / 4 : x < edit->width() / 4;
            };
            EXPECT_TRUE(caret_on_start_side());
            edit->setText("abc");
            edit->grab();
            const int x = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
            EXPECT_LT(x, edit->width() / 2) << "left-to-right text ends at the left's side";
            edit->setText("");
            EXPECT_TRUE(caret_on_start_side()) << "emptied again";
            vuro_xaml_dismiss(1);
            vuro_xaml_dismiss(2);
            vuro_xaml_toolbar_remove(main, "find");
            vuro_xaml_toolbar_finish(main, 0);
            pump_pending();
        }
    }
}

TEST_F(ControlsTest, SecureSwitchIsInPlaceAndTheOldHandleGoesQuiet) {
    VuroXamlWindow* window = open_window();
    VuroXamlHandle root = keep(vuro_xaml_window_root(window));
    VuroXamlHandle field = keep(vuro_xaml_text_field_new("pass", "", 1, &on_text));
    vuro_xaml_add_child(root, field);
    vuro_xaml_enable_focus(field, 1, &on_focus);
    EXPECT_EQ(vuro_xaml_field_set_secure(field, 0, 2, &on_text, &on_focus), nullptr);  // already plain

    VuroXamlHandle secure = keep(vuro_xaml_field_set_secure(field, 1, 2, &on_text, &on_focus));
    ASSERT_NE(secure, nullptr);
    auto* edit = as<QLineEdit>(secure);
    EXPECT_EQ(edit, as<QLineEdit>(field));
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit->displayText().contains("pass"), false);
    EXPECT_EQ(vuro_xaml_field_is_secure(secure), 1);

    g_reports.clear();
    edit->setText("word");
    QFocusEvent focus_in(QEvent::FocusIn);
    QApplication::sendEvent(edit, &focus_in);
    EXPECT_EQ(g_reports, (std::vector<std::string>{"2 text word", "2 focus 1"}));

    vuro_xaml_text_field_select(secure, 0, 3);
    EXPECT_FALSE(edit->hasSelectedText());
    vuro_xaml_text_field_select(secure, 0, 4);
    EXPECT_EQ(edit->selectedText().size(), 4);
}

TEST_F(ControlsTest, KeysAndFocusRouteThroughTheCallbacks) {
    VuroXamlWindow* window = open_window();
    VuroXamlHandle root = keep(vuro_xaml_window_root(window));
    VuroXamlHandle field = keep(vuro_xaml_text_field_new("", "", 6, &on_text));
    vuro_xaml_add_child(root, field);
    auto* edit = as<QLineEdit>(field);
    auto* spy = new KeySpy(edit);
    vuro_xaml_enable_focus(field, 6, &on_focus);
    vuro_xaml_set_key_callback(&on_key);
    auto* top = static_cast<QWidget*>(vuro_xaml_host_hwnd());
    top->show();
    QApplication::setActiveWindow(top);

    vuro_xaml_set_focused(field, 1);
    ASSERT_TRUE(pump_until([&] { return edit->hasFocus(); }));
    g_key_answer = 1;
    press(edit, Qt::Key_Escape);
    g_key_answer = 0;
    press(edit, Qt::Key_Down, Qt::ShiftModifier | Qt::ControlModifier);
    press(edit, Qt::Key_Return);
    press(edit, Qt::Key_Return, Qt::ShiftModifier);
    press(edit, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_EQ(spy->keys, (std::vector<int>{Qt::Key_Down, Qt::Key_Return, Qt::Key_Return, Qt::Key_A}));

    vuro_xaml_set_focused(field, 0);
    ASSERT_TRUE(pump_until([&] { return !edit->hasFocus(); }));
    EXPECT_EQ(g_reports, (std::vector<std::string>{"6 focus 1", "6 key Escape 0", "6 key ArrowDown 3", "6 focus 2",
                                                   "6 focus 3", "6 text a", "6 focus 0"}));
    vuro_xaml_set_key_callback(nullptr);
}

// A popup, the menu bar or the window manager taking the keyboard for a
// moment is not the user leaving the field; focus moved while the window
// was inactive is reported when it is active again.
TEST_F(ControlsTest, FocusReportsOnlyTheUsersFocusChanges) {
    VuroXamlWindow* window = open_window();
    VuroXamlHandle root = keep(vuro_xaml_window_root(window));
    VuroXamlHandle field = keep(vuro_xaml_text_field_new("", "", 7, &on_text));
    vuro_xaml_add_child(root, field);
    auto* edit = as<QLineEdit>(field);
    vuro_xaml_enable_focus(field, 7, &on_focus);
    auto* top = static_cast<QWidget*>(vuro_xaml_host_hwnd());
    top->show();
    QApplication::setActiveWindow(top);
    vuro_xaml_set_focused(field, 1);
    ASSERT_TRUE(pump_until([&] { return edit->hasFocus(); }));

    g_reports.clear();
    for (const Qt::FocusReason reason : {Qt::PopupFocusReason, Qt::MenuBarFocusReason, Qt::ActiveWindowFocusReason}) {
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(edit, &out);
        QFocusEvent in(QEvent::FocusIn, reason);
        QApplication::sendEvent(edit, &in);
    }
    EXPECT_TRUE(g_reports.empty()) << g_reports.front();

    // The window manager takes the activation, the program moves the focus
    // away meanwhile, and the activation comes back.
    QApplication::setActiveWindow(nullptr);
    vuro_xaml_set_focused(field, 0);
    EXPECT_TRUE(g_reports.empty());
    QApplication::setActiveWindow(top);
    pump_pending();
    EXPECT_FALSE(edit->hasFocus());
    EXPECT_EQ(g_reports, (std::vector<std::string>{"7 focus 0"}));
}

TEST_F(ControlsTest, WheelGesturesByKind) {
    VuroXamlHandle plain = keep(vuro_xaml_container_new());
    VuroXamlHandle sideways = keep(vuro_xaml_container_new());
    vuro_xaml_enable_gesture(plain, 1, 5, &on_gesture);
    vuro_xaml_enable_gesture(plain, 1, 4, &on_gesture);
    vuro_xaml_enable_gesture(sideways, 2, 6, &on_gesture);
    auto wheel = [](VuroXamlHandle handle, QPoint delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), delta, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(qt::widget_of(handle), &event);
        return event.isAccepted();
    };
    wheel(plain, QPoint(0, 120), Qt::NoModifier);
    wheel(plain, QPoint(0, 120), Qt::ControlModifier);
    wheel(plain, QPoint(0, -120), Qt::ShiftModifier);
    wheel(sideways, QPoint(0, 120), Qt::NoModifier);
    wheel(sideways, QPoint(120, 0), Qt::NoModifier);
    EXPECT_EQ(g_reports, (std::vector<std::string>{"gesture 8 0.000 40.000", "gesture 6 1.105 0.000",
                                                   "gesture 8 -40.000 0.000", "gesture 8 -40.000 0.000"}));
}

// A click's press may reach an element as the second half of a double click,
// as the next close button of a strip that the first click brought under the
// pointer: it is a press like any other, so the click taps the element, and
// a double click on one element taps it twice.
TEST_F(ControlsTest, APressThatEndsADoubleClickStartsATap) {
    VuroXamlHandle fresh = keep(vuro_xaml_container_new());
    VuroXamlHandle twice = keep(vuro_xaml_container_new());
    vuro_xaml_enable_gesture(fresh, 1, 0, &on_gesture);
    vuro_xaml_enable_gesture(twice, 2, 0, &on_gesture);
    auto mouse = [](VuroXamlHandle handle, QEvent::Type type, QPointF at) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, at, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(qt::widget_of(handle), &event);
    };
    mouse(fresh, QEvent::MouseButtonDblClick, QPointF(40, 12));
    mouse(fresh, QEvent::MouseButtonRelease, QPointF(40, 12));
    EXPECT_EQ(g_reports, (std::vector<std::string>{"gesture 0 0.000 0.000"}));
    g_reports.clear();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                    QEvent::MouseButtonRelease})
        mouse(twice, type, QPointF(40, 12));
    EXPECT_EQ(g_reports, (std::vector<std::string>{"gesture 0 0.000 0.000", "gesture 0 0.000 0.000"}));
}

// A press slid off the element before its release does nothing, as off a
// button, though it moved less than a drag; slid within the element it taps.
TEST_F(ControlsTest, APressSlidOffTheElementDoesNotTap) {
    VuroXamlHandle close = keep(vuro_xaml_container_new());
    vuro_xaml_enable_gesture(close, 1, 0, &on_gesture);
    QWidget* element = qt::widget_of(close);
    element->resize(20, 20);
    auto mouse = [element](QEvent::Type type, QPointF at) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, element->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(element, &event);
    };
    ASSERT_GT(QApplication::startDragDistance(), 4);
    mouse(QEvent::MouseButtonPress, QPointF(2, 10));
    mouse(QEvent::MouseButtonRelease, QPointF(-2, 10));
    EXPECT_TRUE(g_reports.empty());
    mouse(QEvent::MouseButtonPress, QPointF(2, 10));
    mouse(QEvent::MouseButtonRelease, QPointF(5, 10));
    EXPECT_EQ(g_reports, (std::vector<std::string>{"gesture 0 0.000 0.000"}));
}

void on_link(VuroCtx ctx, const char* target) { g_reports.push_back(std::to_string(ctx) + " link " + target); }

// A label's link is a Tab stop that Enter follows, as the desktop's
// hyperlinks are, and a label that is all link reads as a link; a label
// without a link stays out of the Tab order.
TEST_F(ControlsTest, TabReachesALabelsLinkAndEnterFollowsIt) {
    VuroXamlHandle plain = keep(vuro_xaml_label_new("plain", 0));
    VuroXamlHandle linked = keep(vuro_xaml_label_new("", 0));
    vuro_xaml_label_runs_clear(linked, 33);
    vuro_xaml_label_runs_add(linked, "Website", 0, 0, 0, 0, "https://example.test/");
    vuro_xaml_label_link_handler(&on_link);
    QWidget window;
    auto* before = new QPushButton("before", &window);
    QWidget* label = qt::widget_of(linked);
    qt::widget_of(plain)->setParent(&window);
    label->setParent(&window);
    label->move(0, 40);
    ASSERT_TRUE(xaml_test::show_with_keyboard_on(before));
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(xaml_test::pump_until([&] { return label->hasFocus(); }));
    QTest::keyClick(label, Qt::Key_Return);
    EXPECT_EQ(g_reports, (std::vector<std::string>{"33 link https://example.test/"}));
    QTest::keyClick(label, Qt::Key_Backtab, Qt::ShiftModifier);  // off its only link at once
    ASSERT_TRUE(xaml_test::pump_until([&] { return before->hasFocus(); }));
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(xaml_test::pump_until([&] { return label->hasFocus(); }));
    QTest::keyClick(label, Qt::Key_Enter);
    EXPECT_EQ(g_reports.size(), 2u);
    EXPECT_EQ(qt::widget_of(plain)->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(label)->role(), QAccessible::Link);
    vuro_xaml_label_runs_add(linked, " and more", 0, 0, 0, 0, nullptr);  // text beside the link
    EXPECT_EQ(QAccessible::queryAccessibleInterface(label)->role(), QAccessible::StaticText);
    vuro_xaml_label_set_text(linked, "no link now");
    EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
    vuro_xaml_label_link_handler(nullptr);
    for (VuroXamlHandle handle : {plain, linked}) qt::widget_of(handle)->setParent(nullptr);
}

// The label's picture at rest, with the keyboard on `before`; the label
// then takes the keyboard as no key gives it, as a window's first focus.
QImage resting_then_focused_by_no_key(QWidget& window, QWidget* before, QWidget* label) {
    EXPECT_TRUE(xaml_test::show_with_keyboard_on(before));
    QImage resting = label->grab().toImage();
    window.setAttribute(Qt::WA_KeyboardFocusChange, false);
    label->setFocus(Qt::ActiveWindowFocusReason);
    EXPECT_TRUE(xaml_test::pump_until([&] { return label->hasFocus(); }));
    return resting;
}

// The outline on the link the keyboard is on is a ring like any control's:
// a link that took the keyboard by no key (the first focus of About opened
// by a click) draws as it does without the keyboard, and the outline shows
// once the keys move the keyboard. It always showed.
TEST_F(ControlsTest, ALinksRingShowsOnlyWhereTheKeyboardCameByKeys) {
    VuroXamlHandle linked = keep(vuro_xaml_label_new("", 0));
    vuro_xaml_label_runs_clear(linked, 34);
    vuro_xaml_label_runs_add(linked, "Website", 0, 0, 0, 0, "https://example.test/");
    QWidget window;
    auto* before = new QPushButton("before", &window);
    QWidget* label = qt::widget_of(linked);
    label->setParent(&window);
    label->move(0, 40);
    const QImage resting = resting_then_focused_by_no_key(window, before, label);
    EXPECT_EQ(label->grab().toImage(), resting);

    window.setAttribute(Qt::WA_KeyboardFocusChange, true);
    EXPECT_NE(label->grab().toImage(), resting);
    label->setParent(nullptr);
}

// A label that never wraps asks for the size Qt's own label asks for its
// text, isolation marks and all, in either direction and with a margin.
TEST_F(ControlsTest, ALineLabelAsksForTheSizeQtsLabelAsksFor) {
    const std::vector<std::string> texts{
        "",
        "Search with \u2068Web\u2069",
        "Switch to Tab \u00b7 \u2068\u05e9\u05dc\u05d5\u05dd.example/\u2069",
        "\u0627\u0644\u062a\u0628\u062f\u064a\u0644 \u2068news.example\u2069",
        "a\tb",
        "two\nlines",
        "\u0939\u093f\u0928\u094d\u0926\u0940",
    };
    for (const std::string& text : texts) {
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            SCOPED_TRACE(text + (direction == Qt::RightToLeft ? ", right to left" : ""));
            VuroXamlHandle label = keep(vuro_xaml_label_new(text.c_str(), 0));
            vuro_xaml_label_set_font(label, 13, 600, 0, 0);
            vuro_xaml_label_set_text_direction(label, 2);
            auto* widget = static_cast<QLabel*>(qt::widget_of(label));
            widget->setLayoutDirection(direction);
            QLabel qts(QString::fromStdString(text));
            qts.setTextFormat(Qt::PlainText);
            qts.setFont(widget->font());
            qts.setLayoutDirection(direction);
            EXPECT_EQ(widget->sizeHint(), qts.sizeHint());
            widget->setMargin(3);
            qts.setMargin(3);
            EXPECT_EQ(widget->sizeHint(), qts.sizeHint()) << "with a margin";
        }
    }
}

// A wrapping label held to two lines measures two lines tall in a narrow
// column however long its text, a word longer than the column broken in
// it, and draws them with the second ending in an ellipsis, whether Qt
// would draw it or it draws itself (reading in its own direction); held
// to two with a short text, or without a limit, it keeps all its lines.
TEST_F(ControlsTest, AWrappingLabelHeldToTwoLinesEndsTheSecondInAnEllipsis) {
    std::string title;
    while (title.size() < 190) title += "The quick brown fox jumps over the lazy dog. ";
    const std::string address = "https://" + std::string(120, 'a') + ".example/";
    struct Case {
        const char* name;
        const std::string& text;
        int max_lines;
        int direction;
        int lines;  // 0: more than eight
        bool elided;
    };
    const std::string short_text = "Fav";
    const std::vector<Case> cases{
        {"no limit", title, 0, 0, 0, false},
        {"no limit, own direction", title, 0, 2, 0, false},
        {"two lines", title, 2, 0, 2, true},
        {"two lines, own direction", title, 2, 2, 2, true},
        {"an address in two lines", address, 2, 2, 2, true},
        {"a short text in two lines", short_text, 2, 2, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VuroXamlHandle label = keep(vuro_xaml_label_new(c.text.c_str(), 1));
        vuro_xaml_label_set_alignment(label, 1);
        if (c.direction != 0) vuro_xaml_label_set_text_direction(label, c.direction);
        if (c.max_lines != 0) vuro_xaml_label_set_max_lines(label, c.max_lines);
        QWidget* widget = qt::widget_of(label);
        double width = 0, height = 0;
        vuro_xaml_measure(label, 76, -1, &width, &height);
        EXPECT_LE(width, 76);
        const double lines = height / QFontMetrics(widget->font()).lineSpacing();
        if (c.lines == 0) {
            EXPECT_GT(lines, 8);
        } else {
            EXPECT_NEAR(lines, c.lines, 0.25);
        }
        widget->resize(76, static_cast<int>(height));
        xaml_test::TextRecorder drawn;
        widget->render(&drawn);
        QString shown;
        for (const xaml_test::TextRecorder::Piece& piece : drawn.pieces) shown += piece.text;
        EXPECT_EQ(shown.endsWith(QChar(0x2026)), c.elided) << shown.toStdString();
        EXPECT_TRUE(shown.startsWith(QString::fromStdString(c.text).left(3))) << shown.toStdString();
    }
}

// Puts `panel` in `window` after a button that has the keyboard, then tabs
// onto it: true once it has the focus.
bool tab_onto_panel(QWidget& window, QWidget* panel) {
    auto* before = new QPushButton("before", &window);
    panel->setParent(&window);
    if (!xaml_test::show_with_keyboard_on(before)) return false;
    QTest::keyClick(before, Qt::Key_Tab);
    return pump_until([&] { return panel->hasFocus(); });
}

// A tapped panel made a Tab stop (a tab's card) is tapped at its centre by
// Enter and Space, as a focused button is pressed, and shows a ring over
// its content while the keyboard is on it; with a modifier the keys pass.
// It reports its focus as a control does.
TEST_F(ControlsTest, APanelThatIsATabStopIsTappedByEnterAndSpace) {
    VuroXamlHandle card = keep(vuro_xaml_container_new());
    vuro_xaml_enable_gesture(card, 5, 0, &on_gesture);
    vuro_xaml_set_tab_stop(card, 1, 9, &on_focus);
    QWidget window;
    QWidget* panel = qt::widget_of(card);
    panel->setGeometry(0, 40, 100, 80);
    auto* inside = new QPushButton("inside", panel);  // covers the panel, as a card's picture does
    inside->setGeometry(panel->rect());
    ASSERT_TRUE(tab_onto_panel(window, panel));
    const auto ring = [&] { return panel->findChild<QWidget*>("vuro_focus_ring", Qt::FindDirectChildrenOnly); };
    ASSERT_NE(ring(), nullptr);
    EXPECT_TRUE(ring()->isVisible());
    EXPECT_EQ(qt::child_widgets(panel).back(), ring()) << "drawn over the content";
    QTest::keyClick(panel, Qt::Key_Return);
    QTest::keyClick(panel, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(panel, Qt::Key_Space);
    QTest::keyClick(panel, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(panel, Qt::Key_Tab);
    ASSERT_TRUE(pump_until([&] { return inside->hasFocus(); }));
    EXPECT_FALSE(ring()->isVisible());
    const std::string tap = "gesture 0 0.000 0.000";
    EXPECT_EQ(g_reports, (std::vector<std::string>{"9 focus 1", tap, tap, tap, "9 focus 0"}));
    panel->setParent(nullptr);
}

void on_tab_tap(VuroCtx ctx, std::int32_t phase, double, double, double, double) {
    if (phase == 0) g_reports.push_back("tap " + std::to_string(ctx));
}

// A row of three tabs (a tab strip), the second selected, between two
// buttons: Tab reaches the selected tab alone, and Left and Right move the
// keyboard to the tab beside it on the screen and tap that one, whatever
// the order of the tabs in the tree, and do nothing at the row's ends; Home
// and End move it to the first and last tab as the row reads. The selected
// tab takes the keyboard from another tab of its row, as when a click moves
// the selection, and from nowhere else.
TEST_F(ControlsTest, ARowOfTabsIsOneTabStopThatTheArrowKeysMoveAlong) {
    struct Case {
        const char* name;
        std::array<int, 3> x;  // of the tabs in tree order
        Qt::LayoutDirection reads = Qt::LeftToRight;
    };
    for (const Case& c : {Case{"left to right", {0, 100, 200}}, Case{"right to left", {200, 100, 0}},
                          Case{"read from the right", {200, 100, 0}, Qt::RightToLeft}}) {
        SCOPED_TRACE(c.name);
        g_reports.clear();
        QWidget window;
        window.setLayoutDirection(c.reads);
        auto* before = new QPushButton("before", &window);
        VuroXamlHandle row = keep(vuro_xaml_container_new());
        qt::widget_of(row)->setParent(&window);
        qt::widget_of(row)->setGeometry(0, 40, 300, 30);
        std::array<VuroXamlHandle, 3> tabs{};
        for (std::size_t i = 0; i < tabs.size(); ++i) {
            tabs[i] = keep(vuro_xaml_container_new());
            vuro_xaml_add_child(row, tabs[i]);
            vuro_xaml_set_frame(tabs[i], c.x[i], 0, 90, 30);
            vuro_xaml_enable_gesture(tabs[i], static_cast<VuroCtx>(i), 0, &on_tab_tap);
            vuro_xaml_set_accessibility(tabs[i], "Tab", nullptr, nullptr, 11, 0, 0);
            vuro_xaml_set_accessible_state(tabs[i], i == 1 ? 1 : 0);
            vuro_xaml_set_tab_stop(tabs[i], 2, static_cast<VuroCtx>(10 + i), &on_focus);
        }
        auto* after = new QPushButton("after", &window);
        const auto tab = [&](std::size_t i) { return qt::widget_of(tabs[i]); };
        // What the framework does once a tab was tapped.
        const auto select = [&](std::size_t chosen) {
            for (std::size_t i = 0; i < tabs.size(); ++i) vuro_xaml_set_accessible_state(tabs[i], i == chosen ? 1 : 0);
        };
        const std::size_t rightmost = c.x[0] > c.x[2] ? 0 : 2;
        const std::size_t leftmost = 2 - rightmost;

        ASSERT_TRUE(xaml_test::show_with_keyboard_on(before));
        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_TRUE(pump_until([&] { return tab(1)->hasFocus(); }));
        QTest::keyClick(tab(1), Qt::Key_Tab);
        ASSERT_TRUE(pump_until([&] { return after->hasFocus(); }));
        QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_TRUE(pump_until([&] { return tab(1)->hasFocus(); }));

        QTest::keyClick(tab(1), Qt::Key_Right);
        EXPECT_TRUE(tab(rightmost)->hasFocus());
        select(rightmost);
        QTest::keyClick(tab(rightmost), Qt::Key_Right);  // the end of the row
        EXPECT_TRUE(tab(rightmost)->hasFocus());
        QTest::keyClick(tab(rightmost), Qt::Key_Left);
        QTest::keyClick(tab(1), Qt::Key_Left);
        EXPECT_TRUE(tab(leftmost)->hasFocus());
        select(leftmost);
        QTest::keyClick(tab(leftmost), Qt::Key_Left);
        const std::string right = std::to_string(rightmost);
        const std::string left = std::to_string(leftmost);
        EXPECT_EQ(g_reports, (std::vector<std::string>{"11 focus 1", "11 focus 0", "11 focus 1",  // Tab, Tab, Shift+Tab
                                                       "11 focus 0", "1" + right + " focus 1", "tap " + right,  // Right
                                                       "1" + right + " focus 0", "11 focus 1", "tap 1",         // Left
                                                       "11 focus 0", "1" + left + " focus 1", "tap " + left}));

        select(1);  // a click on the middle tab
        EXPECT_TRUE(tab(1)->hasFocus());
        QTest::keyClick(tab(1), Qt::Key_Tab);
        ASSERT_TRUE(pump_until([&] { return after->hasFocus(); }));
        select(leftmost);
        EXPECT_TRUE(after->hasFocus());
        for (std::size_t i = 0; i < tabs.size(); ++i)
            EXPECT_EQ(tab(i)->focusPolicy(), i == leftmost ? Qt::TabFocus : Qt::NoFocus) << i;

        select(1);
        QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_TRUE(pump_until([&] { return tab(1)->hasFocus(); }));
        g_reports.clear();
        const std::size_t first = c.reads == Qt::RightToLeft ? rightmost : leftmost;
        const std::size_t last = 2 - first;
        QTest::keyClick(tab(1), Qt::Key_Home);
        EXPECT_TRUE(tab(first)->hasFocus());
        select(first);
        QTest::keyClick(tab(first), Qt::Key_Home);  // already the first
        QTest::keyClick(tab(first), Qt::Key_End);
        EXPECT_TRUE(tab(last)->hasFocus());
        select(last);
        QTest::keyClick(tab(last), Qt::Key_End);
        EXPECT_TRUE(tab(last)->hasFocus());
        std::erase_if(g_reports, [](const std::string& report) { return !report.starts_with("tap "); });
        EXPECT_EQ(g_reports, (std::vector<std::string>{"tap " + std::to_string(first), "tap " + std::to_string(last)}));
        qt::widget_of(row)->setParent(nullptr);
    }
}

// Each corner of the ring rounds as the rounded content lying in it does (a
// card's picture at its top), not with a radius of its own beside it; the
// others, and those of a panel whose rounded content lies off its corners
// (a card's close button), stay the plain ring's.
TEST_F(ControlsTest, APanelsRingRoundsAsTheContentInItsCorners) {
    struct Case {
        const char* name;
        QRect rounded;
        bool round_top;  // its top corners as a radius of 12 draws them
        bool round_bottom;
    };
    for (const Case& c : {Case{"picture at the top", {0, 0, 100, 60}, true, false},
                          Case{"picture filling it", {0, 0, 100, 80}, true, true},
                          Case{"button off the corners", {70, 4, 26, 26}, false, false}}) {
        SCOPED_TRACE(c.name);
        VuroXamlHandle card = keep(vuro_xaml_container_new());
        VuroXamlHandle content = keep(vuro_xaml_container_new());
        vuro_xaml_container_set_corner(content, 12);
        vuro_xaml_add_child(card, content);
        vuro_xaml_enable_gesture(card, 5, 0, &on_gesture);
        vuro_xaml_set_tab_stop(card, 1, 9, &on_focus);
        QWidget window;
        QWidget* panel = qt::widget_of(card);
        panel->setGeometry(0, 40, 100, 80);
        qt::widget_of(content)->setGeometry(c.rounded);
        ASSERT_TRUE(tab_onto_panel(window, panel));
        auto* ring = panel->findChild<QWidget*>("vuro_focus_ring", Qt::FindDirectChildrenOnly);
        ASSERT_NE(ring, nullptr);
        QImage drawn(ring->size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        ring->render(&drawn, {}, {}, QWidget::RenderFlags());
        // Along a corner's diagonal a radius of 4 passes 2.2 px from the
        // corner, one of 12 4.5 px from it.
        const auto inked = [&](int along, bool from_top) {
            return qAlpha(drawn.pixel(along, from_top ? along : drawn.height() - 1 - along)) > 0;
        };
        for (const bool top : {true, false}) {
            const bool round = top ? c.round_top : c.round_bottom;
            EXPECT_NE(inked(2, top), round) << (top ? "top" : "bottom");
            EXPECT_EQ(inked(4, top), round) << (top ? "top" : "bottom");
        }
        panel->setParent(nullptr);
    }
}

// A button's label keeps the platform's 11 px from either side of it, in a
// plain look and a borderless one; with Qt's style alone a long label came
// within 3 px of the frame (a Devanagari word's headline looked joined to it).
TEST_F(ControlsTest, AButtonsLabelKeepsItsPaddingFromTheSides) {
    for (const char* label : {"Clear Downloads",
                              "\u0921\u093e\u0909\u0928\u0932\u094b\u0921 "
                              "\u0938\u093e\u092b\u093c \u0915\u0930\u0947\u0902",
                              "Effacer les t\u00e9l\u00e9chargements"}) {
        for (const std::int32_t kind : {0, 4}) {
            SCOPED_TRACE(std::string(label) + (kind == 4 ? ", borderless" : ""));
            VuroXamlHandle button = keep(vuro_xaml_button_new(label, 1, &on_click));
            vuro_xaml_button_set_kind(button, kind, 0, 0);
            double width = 0;
            double height = 0;
            vuro_xaml_measure(button, -1, -1, &width, &height);
            auto* widget = as<QPushButton>(button);
            const int text = widget->fontMetrics().size(Qt::TextShowMnemonic, widget->text()).width();
            EXPECT_GE(width, text + 2 * (11 + 1)) << "the text " << text << " wide";
        }
    }
    // So does each segment of a segmented row: Russian's System choice
    // touched its segment's sides.
    VuroXamlHandle segmented = keep(vuro_picker_xaml_new(1, "Светлое\nТёмное\nКак в системе", 2, 4, &on_int));
    const QList<QPushButton*> segments = qt::widget_of(segmented)->findChildren<QPushButton*>();
    ASSERT_EQ(segments.size(), 3);
    for (const QPushButton* segment : segments) {
        const int text = segment->fontMetrics().size(Qt::TextShowMnemonic, segment->text()).width();
        EXPECT_GE(segment->sizeHint().width(), text + 2 * (11 + 1)) << segment->text().toStdString();
    }
}

// A button with an icon and a label draws them together in its middle, the
// icon on the start side, with the same room on either side, in either
// direction: right to left, Qt's style drew the label from the button's left
// edge, past its frame, with a wide gap before the icon.
TEST_F(ControlsTest, AButtonsIconAndLabelStandTogetherInItsMiddleInEitherDirection) {
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        for (const bool filled : {false, true}) {
            SCOPED_TRACE(std::string(direction == Qt::RightToLeft ? "right to left" : "left to right") +
                         (filled ? ", filled" : ""));
            QWidget window;
            window.setPalette(qt::theme_palette(false));
            VuroXamlHandle button = keep(vuro_xaml_button_new("", 1, &on_click));
            const char* label = direction == Qt::RightToLeft ? "إزالة من "
                                                               "القائمة"
                                                             : "Remove from List";
            vuro_xaml_button_set_content(button, label, " 0xE711", "", "", 0);
            auto* native = as<QPushButton>(button);
            if (filled) {
                QPalette colours = native->palette();
                colours.setColor(QPalette::Button, Qt::white);
                native->setPalette(colours);
                native->setAutoFillBackground(true);
            }
            // As the application runs in a right-to-left language, which
            // its painters then take.
            QGuiApplication::setLayoutDirection(direction);
            native->setParent(&window);
            native->setLayoutDirection(direction);
            native->setGeometry(0, 0, native->sizeHint().width(), 32);
            window.show();
            pump_pending();
            const QImage picture = native->grab().toImage();
            QGuiApplication::setLayoutDirection(Qt::LeftToRight);
            std::vector<int> inked;
            for (int x = 3; x < picture.width() - 3; ++x)
                for (int y = picture.height() / 2 - 5; y <= picture.height() / 2 + 5; ++y)
                    if (qGray(picture.pixel(x, y)) < 128) {
                        inked.push_back(x);
                        break;
                    }
            ASSERT_FALSE(inked.empty());
            const int before = inked.front();
            const int after = picture.width() - 1 - inked.back();
            EXPECT_NEAR(before, after, 4) << "from the left " << before << ", from the right " << after;
            EXPECT_GE(std::min(before, after), 8);
            // No column between the icon and the text wider than the spacing
            // and the glyph's own margins.
            int widest_gap = 0;
            for (std::size_t k = 1; k < inked.size(); ++k) widest_gap = std::max(widest_gap, inked[k] - inked[k - 1]);
            EXPECT_LE(widest_gap, 10);
        }
    }
}

// The text of a field, a search field and a drop-down, editable or not,
// keeps the platform's distance from the control's start side, border
// included, in either direction (Qt's style kept 3 to 5 px), and a
// drop-down at its own width still shows its option whole. Qt puts a
// right-to-left field's left-to-right text at its left, the end side, where
// it keeps the same distance.
TEST_F(ControlsTest, FieldsAndDropDownsKeepTheirTextFromTheStartSide) {
    struct Case {
        const char* name;
        VuroXamlHandle (*make)(const char* text);
        int inset;
        bool bare_end;  // nothing but text at its end side
    };
    const Case cases[] = {
        {"text field", [](const char* text) { return vuro_xaml_text_field_new(text, "", 1, &on_text); }, 11, true},
        {"search field", [](const char* text) { return vuro_search_xaml_new("", text, 1, &on_text); }, 11, false},
        {"drop-down", [](const char* text) { return vuro_picker_xaml_new(0, text, 0, 1, &on_int); }, 13, false},
        {"editable drop-down", [](const char* text) { return vuro_combo_xaml_new(text, text, "", 1, &on_text); }, 13,
         false},
    };
    for (const Case& c : cases) {
        for (const auto& [direction, hebrew] :
             {std::pair{Qt::LeftToRight, false}, std::pair{Qt::RightToLeft, true}, std::pair{Qt::RightToLeft, false}}) {
            if (direction == Qt::RightToLeft && !hebrew && !c.bare_end) continue;
            const bool rtl = hebrew;  // the side the text sits at is its own direction's start
            const QString text = hebrew ? QString::fromUtf16(u"\u05e0\u05de\u05dc \u05d4\u05d3\u05d2\u05d9\u05dd")
                                        : QStringLiteral("Harbour master");
            SCOPED_TRACE(std::string(c.name) + (direction == Qt::RightToLeft ? ", right to left" : "") +
                         (hebrew ? ", Hebrew" : ""));
            QWidget window;
            window.setPalette(qt::theme_palette(false));
            QWidget* control = qt::widget_of(keep(c.make(text.toUtf8().constData())));
            control->setParent(&window);
            control->setLayoutDirection(direction);
            // A drop-down is as wide as it asks; the others as the layout offers.
            auto* picker = qobject_cast<QComboBox*>(control);
            if (picker != nullptr && picker->isEditable()) picker = nullptr;
            const QSize natural = control->sizeHint();
            control->setGeometry(0, 0, picker != nullptr ? natural.width() : 220, std::max(natural.height(), 32));
            window.show();
            pump_pending();
            const QImage picture = control->grab().toImage();
            // The inked columns of the middle rows, counted from the start
            // side, up to the drop-down's arrow at the end side.
            int end = picture.width() - 3;
            if (picker != nullptr) {
                QStyleOptionComboBox option;
                option.initFrom(picker);
                const QRect arrow =
                    picker->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, picker);
                end = rtl ? picture.width() - 1 - arrow.right() : arrow.left();
            }
            std::vector<int> inked;
            for (int along = 3; along < end; ++along) {
                const int x = rtl ? picture.width() - 1 - along : along;
                for (int y = picture.height() / 2 - 5; y <= picture.height() / 2 + 5; ++y) {
                    if (qGray(picture.pixel(x, y)) < 128) {
                        inked.push_back(along);
                        break;
                    }
                }
            }
            ASSERT_FALSE(inked.empty());
            const QFontMetrics metrics = control->fontMetrics();
            const int bearing = rtl ? metrics.rightBearing(text.front()) : metrics.leftBearing(text.front());
            // Qt's edit line keeps 3 px for its cursor beside text it aligns right.
            const int cursor_room = rtl && picker == nullptr ? 3 : 0;
            EXPECT_NEAR(inked.front(), c.inset + bearing + cursor_room, 1);
            if (picker != nullptr) {
                const int advance = metrics.horizontalAdvance(text);
                EXPECT_GE(inked.back() - inked.front() + 1, advance - 3) << "the text " << advance << " wide";
            }
        }
    }
}

TEST_F(ControlsTest, LabelRunsCarryTheirLinkContext) {
    VuroXamlHandle first = keep(vuro_xaml_label_new("", 1));
    VuroXamlHandle second = keep(vuro_xaml_label_new("", 1));
    vuro_xaml_label_set_font(first, 14, 0, 0, 0);
    vuro_xaml_label_runs_clear(first, 11);
    vuro_xaml_label_runs_add(first, "half", 8 | 64, 0, 0, 500, nullptr);
    vuro_xaml_label_runs_clear(second, 22);
    vuro_xaml_label_runs_add(first, "go", 32, 0, 0xFFFFFF00, 1000, "https://example.test/");
    vuro_xaml_label_link_handler(&on_link);
    auto* label = as<QLabel>(first);
    EXPECT_TRUE(label->text().contains("font-size:7px"));
    EXPECT_TRUE(label->text().contains("text-decoration:underline line-through"));
    EXPECT_FALSE(label->text().contains("background-color"));  // a link gets no highlight
    emit label->linkActivated(QStringLiteral("run:1"));
    EXPECT_EQ(g_reports, (std::vector<std::string>{"22 link https://example.test/"}));
    vuro_xaml_label_link_handler(nullptr);
    emit label->linkActivated(QStringLiteral("run:1"));
    EXPECT_EQ(g_reports.size(), 1u);

    vuro_xaml_label_set_color(first, 0x00FF0000);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QPalette().color(QPalette::WindowText));
    vuro_xaml_label_set_color(first, 0x01000000);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 0, 1));
}

// A link takes its window's link colour in either theme; rich text alone
// took the desktop's, a dark blue on the dark theme's background.
TEST_F(ControlsTest, LinksTakeTheLinkColourOfTheirWindowsTheme) {
    QWidget window;
    VuroXamlHandle handle = keep(vuro_xaml_label_new("", 0));
    auto* label = as<QLabel>(handle);
    label->setParent(&window);
    vuro_xaml_label_set_font(handle, 28, 0, 0, 0);
    vuro_xaml_label_runs_clear(handle, 1);
    vuro_xaml_label_runs_add(handle, "Website", 0, 0, 0, 0, "https://example.test/");
    const auto inked_like = [&](const QColor& wanted) {
        label->resize(label->sizeHint());
        const QImage picture = label->grab().toImage();
        int near = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QColor found = picture.pixelColor(x, y);
                near += std::abs(found.red() - wanted.red()) + std::abs(found.green() - wanted.green()) +
                            std::abs(found.blue() - wanted.blue()) <
                        24;
            }
        }
        return near;
    };
    for (const bool dark : {true, false}) {
        window.setPalette(qt::theme_palette(dark));
        pump_pending();
        const QColor link = qt::theme_palette(dark).color(QPalette::Link);
        EXPECT_GT(inked_like(link), 10) << (dark ? "dark" : "light");
        EXPECT_EQ(inked_like(QGuiApplication::palette().color(QPalette::Link)), 0) << (dark ? "dark" : "light");
    }
}

// The longest run of pixels in one row inked in `colour`: a link's
// underline is such a row across most of its text.
int longest_inked_row(const QImage& picture, const QColor& colour) {
    int longest = 0;
    for (int y = 0; y < picture.height(); ++y) {
        int inked = 0;
        for (int x = 0; x < picture.width(); ++x) {
            const QColor found = picture.pixelColor(x, y);
            inked += std::abs(found.red() - colour.red()) + std::abs(found.green() - colour.green()) +
                         std::abs(found.blue() - colour.blue()) <
                     60;
        }
        longest = std::max(longest, inked);
    }
    return longest;
}

// A label of one link, sized as the toolkit measures it, in `window`.
QLabel* measured_link(VuroXamlHandle handle, QWidget& window, const char* text) {
    auto* label = as<QLabel>(handle);
    label->setParent(&window);
    vuro_xaml_label_set_font(handle, 14, 0, 0, 0);
    vuro_xaml_label_set_alignment(handle, 0);  // at the top, as the toolkit makes every label
    vuro_xaml_label_runs_clear(handle, 1);
    vuro_xaml_label_runs_add(handle, text, 0, 0, 0, 0, "https://example.test/");
    xaml_test::pump_pending();
    double width = 0, height = 0;
    vuro_xaml_measure(handle, 400, -1, &width, &height);
    label->resize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
    return label;
}

// A link's underline shows in the label as measured, whatever font writes
// it: Devanagari's font draws it below its own descent, where a label as
// tall as its lines cut it off and Hindi's links had none. Measured through
// the layer, as the toolkit sizes the label, wrapping or not.
TEST_F(ControlsTest, ALinksUnderlineFitsItsLabel) {
    const QColor link = qt::theme_palette(false).color(QPalette::Link);
    for (const char* text : {"Website", "वेबसाइट", "सोर्स कोड", "موقع الويب"}) {
        for (const int wrap : {0, 1}) {
            SCOPED_TRACE(testing::Message() << text << (wrap ? " wrapping" : ""));
            QWidget window;
            window.setPalette(qt::theme_palette(false));
            QLabel* label = measured_link(keep(vuro_xaml_label_new("", wrap)), window, text);
            const QImage picture = label->grab().toImage();
            EXPECT_GT(longest_inked_row(picture, link), picture.width() * 8 / 10)
                << picture.width() << " x " << picture.height();
        }
    }
}

// The link the keyboard is on keeps its underline: Qt draws that link as a
// highlighted range and clips the label's text to its lines, which cut
// Devanagari's underline off below them, with the ring showing or not.
TEST_F(ControlsTest, AFocusedLinkKeepsItsUnderline) {
    const QColor link = qt::theme_palette(false).color(QPalette::Link);
    for (const char* text : {"Website", "वेबसाइट", "सोर्स कोड"}) {
        for (const int wrap : {0, 1}) {
            SCOPED_TRACE(testing::Message() << text << (wrap ? " wrapping" : ""));
            QWidget window;
            window.setPalette(qt::theme_palette(false));
            auto* before = new QPushButton("before", &window);
            QLabel* label = measured_link(keep(vuro_xaml_label_new("", wrap)), window, text);
            label->move(0, 40);
            const QImage resting = resting_then_focused_by_no_key(window, before, label);
            EXPECT_EQ(label->grab().toImage(), resting) << "focused by no key, it draws as it rests";

            before->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(before, Qt::Key_Tab);
            ASSERT_TRUE(xaml_test::pump_until([&] { return label->hasFocus(); }));
            const QImage ringed = label->grab().toImage();
            EXPECT_GT(longest_inked_row(ringed, link), ringed.width() * 8 / 10)
                << ringed.width() << " x " << ringed.height();
            label->setParent(nullptr);
        }
    }
}

// A wrapping label is as wide as its unbroken text until a narrower width
// is imposed; then it takes more lines, never fewer. So are short texts of
// scripts whose shaped lines are a little wider than their advances (the
// Arabic and Hindi settings headers broke in two where nothing was imposed).
TEST_F(ControlsTest, WrappingLabelsBreakOnlyWhereAWidthIsImposed) {
    for (const char* text : {"https://news.example and a few words more", "شريط العناوين", "अड्रेस बार"}) {
        for (const int size : {12, 14}) {
            SCOPED_TRACE(testing::Message() << text << " at " << size);
            VuroXamlHandle wrapping = keep(vuro_xaml_label_new(text, 1));
            VuroXamlHandle single = keep(vuro_xaml_label_new(text, 0));
            for (VuroXamlHandle label : {wrapping, single}) vuro_xaml_label_set_font(label, size, 0, 0, 0);
            double wide = 0, line = 0, unwrapped = 0, single_line = 0;
            vuro_xaml_measure(wrapping, -1, -1, &wide, &line);
            vuro_xaml_measure(single, -1, -1, &unwrapped, &single_line);
            EXPECT_GE(wide, unwrapped - 1);
            EXPECT_EQ(line, single_line);
            double width = 0, height = 0;
            vuro_xaml_measure(wrapping, wide + 200, -1, &width, &height);
            EXPECT_EQ(width, wide);
            EXPECT_EQ(height, line);
            vuro_xaml_measure(wrapping, wide / 3, -1, &width, &height);
            EXPECT_LE(width, wide / 3);
            EXPECT_GT(height, line);
        }
    }
}

TEST_F(ControlsTest, IconOnlyButtonsShowTheGlyphWithTheLabelAsTooltip) {
    VuroXamlHandle button = keep(vuro_xaml_button_new("Delete", 9, &on_click));
    vuro_xaml_button_set_kind(button, 4, 0, 0);
    vuro_xaml_button_set_content(button, "Delete", " 0xE74D", "", "", 1);
    auto* native = as<QPushButton>(button);
    EXPECT_TRUE(native->text().isEmpty());
    EXPECT_FALSE(native->icon().isNull());
    EXPECT_EQ(native->toolTip(), "Delete");
    EXPECT_EQ(native->accessibleName(), "Delete");
    EXPECT_EQ(native->property("vuro_padding").toInt(), 3);
    vuro_xaml_button_set_kind(button, 0, 0, 0);
    EXPECT_EQ(native->property("vuro_padding").toInt(), -1);

    vuro_xaml_button_set_content(button, "Save", "zz", "", "", 1);  // no icon: the label shows
    EXPECT_EQ(native->text(), "Save");
    EXPECT_TRUE(native->toolTip().isEmpty());
    native->click();
    EXPECT_EQ(g_reports, (std::vector<std::string>{"9 click"}));
}

// A glyph button's cross takes its window's text colour in either theme,
// also when the button was made before it joined the window (the overview's
// close buttons drew black on the dark theme).
TEST_F(ControlsTest, GlyphButtonsDrawInTheirWindowsTextColour) {
    QWidget window;
    for (const bool dark : {true, false}) {
        window.setPalette(qt::theme_palette(dark));
        for (const int kind : {4, 0}) {
            VuroXamlHandle button = keep(vuro_xaml_button_new("Close", 1, &on_click));
            vuro_xaml_button_set_kind(button, kind, 0, 0xFFFFFFFF);
            vuro_xaml_button_set_content(button, "Close", "E711", "", "", 1);
            auto* native = as<QPushButton>(button);
            native->setParent(&window);
            native->resize(32, 32);
            pump_pending();
            const QColor text = qt::theme_palette(dark).color(QPalette::ButtonText);
            const QImage glyph = native->icon().pixmap(16, 16).toImage();
            int inked = 0, like_text = 0;
            for (int y = 0; y < glyph.height(); ++y) {
                for (int x = 0; x < glyph.width(); ++x) {
                    const QColor found = glyph.pixelColor(x, y);
                    if (found.alpha() < 200) continue;
                    ++inked;
                    like_text += std::abs(found.red() - text.red()) + std::abs(found.green() - text.green()) +
                                     std::abs(found.blue() - text.blue()) <
                                 24;
                }
            }
            EXPECT_GT(inked, 8) << dark << " " << kind;
            EXPECT_EQ(like_text, inked) << (dark ? "dark" : "light") << ", kind " << kind;
        }
    }
}

// A disabled glyph button looks disabled in either theme: its glyph turns
// to the theme's disabled text colour (on the dark theme Qt's own disabled
// look of a white glyph was the same white).
TEST_F(ControlsTest, DisabledGlyphButtonsLookDisabledInEitherTheme) {
    QWidget window;
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        window.setPalette(qt::theme_palette(dark));
        auto* native = as<QPushButton>(glyph_button(window, "Forward", "E72A", 0xFFFFFFFF));
        native->show();
        pump_pending();
        // The glyph's strongest ink as the button draws it: the pixel farthest
        // in lightness from the face around it.
        const auto glyph = [&] {
            const QImage shot = native->grab().toImage();
            const int face = shot.pixelColor(1, 1).lightness();
            int ink = face;
            for (int y = 0; y < shot.height(); ++y) {
                for (int x = 0; x < shot.width(); ++x) {
                    const int lightness = shot.pixelColor(x, y).lightness();
                    if (std::abs(lightness - face) > std::abs(ink - face)) ink = lightness;
                }
            }
            return ink;
        };
        const int enabled = glyph();
        native->setEnabled(false);
        const int disabled = glyph();
        const QPalette theme = qt::theme_palette(dark);
        EXPECT_NEAR(enabled, theme.color(QPalette::Active, QPalette::ButtonText).lightness(), 24);
        EXPECT_NEAR(disabled, theme.color(QPalette::Disabled, QPalette::ButtonText).lightness(), 24);
        native->setEnabled(true);
        EXPECT_EQ(glyph(), enabled);
    }
}

// A glyph button draws its icon again only when a colour it is drawn in
// changes: other palette changes reach every button (a window's theme
// arriving, a custom look set again) and redrew each icon for nothing.
TEST_F(ControlsTest, GlyphButtonsRedrawTheirIconOnlyForANewColour) {
    QWidget window;
    window.setPalette(qt::theme_palette(false));
    VuroXamlHandle button = keep(vuro_xaml_button_new("Close", 1, &on_click));
    vuro_xaml_button_set_content(button, "Close", "E711", "", "", 1);
    auto* native = as<QPushButton>(button);
    native->setParent(&window);
    pump_pending();
    const qint64 drawn = native->icon().cacheKey();

    QPalette other_face = window.palette();
    other_face.setColor(QPalette::Window, Qt::magenta);
    window.setPalette(other_face);
    vuro_xaml_button_set_highlight(button, 0);
    pump_pending();
    EXPECT_EQ(native->icon().cacheKey(), drawn);

    window.setPalette(qt::theme_palette(true));
    pump_pending();
    EXPECT_NE(native->icon().cacheKey(), drawn);
    const QColor text = qt::theme_palette(true).color(QPalette::ButtonText);
    const QImage glyph = native->icon().pixmap(16, 16).toImage();
    bool inked = false;
    for (int y = 0; y < glyph.height() && !inked; ++y) {
        for (int x = 0; x < glyph.width() && !inked; ++x)
            inked = glyph.pixelColor(x, y).alpha() == 255 && glyph.pixelColor(x, y).rgb() == text.rgb();
    }
    EXPECT_TRUE(inked);
}

// Counts the paint events a widget receives.
class PaintCount final : public QObject {
public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
};

// A button given the content it shows (a content call for a new tooltip
// beside the same glyph) keeps its drawn icon and is not drawn again; a new
// glyph draws it anew.
TEST_F(ControlsTest, ButtonsGivenTheContentTheyShowAreNotDrawnAgain) {
    QWidget window;
    window.setPalette(qt::theme_palette(false));
    window.resize(80, 40);
    VuroXamlHandle button = glyph_button(window, "Reload", "E72C", 0);
    auto* native = as<QPushButton>(button);
    // A sibling whose paint shows that a paint pass ran.
    QWidget probe(&window);
    probe.setGeometry(40, 0, 32, 32);
    PaintCount button_paints(native);
    PaintCount probe_paints(&probe);
    // Runs one paint pass and answers whether it drew the button.
    const auto pass_draws_button = [&] {
        button_paints.count = probe_paints.count = 0;
        probe.update();
        EXPECT_TRUE(pump_until([&] { return probe_paints.count > 0; }));
        return button_paints.count > 0;
    };
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.show();
    ASSERT_TRUE(pump_until([&] { return button_paints.count > 0 && probe_paints.count > 0; }));
    // The window's first passes can repaint it as a whole (its exposure settling).
    for (int pass = 0; pass < 5 && pass_draws_button(); ++pass) {}
    const qint64 drawn = native->icon().cacheKey();

    for (const char* label : {"Reload", "Reload this page"}) {
        vuro_xaml_button_set_content(button, label, "E72C", "", "", 1);
        EXPECT_FALSE(pass_draws_button()) << label;
        EXPECT_EQ(native->icon().cacheKey(), drawn) << label;
    }
    EXPECT_EQ(native->toolTip(), "Reload this page");
    EXPECT_TRUE(native->text().isEmpty());

    vuro_xaml_button_set_content(button, "Stop", "E711", "", "", 1);
    EXPECT_TRUE(pump_until([&] { return button_paints.count > 0; }));
    EXPECT_NE(native->icon().cacheKey(), drawn);
    vuro_xaml_button_set_content(button, "Stop", "", "", "", 1);  // no icon: the label shows
    EXPECT_TRUE(native->icon().isNull());
    EXPECT_EQ(native->text(), "Stop");
}

TEST_F(ControlsTest, CustomColoursReturnAfterTheHighlight) {
    VuroXamlHandle button = keep(vuro_xaml_button_new("Go", 1, &on_click));
    auto* native = as<QPushButton>(button);
    vuro_xaml_button_set_kind(button, 3, 0xFF112233, 0xFFFFFFFF);
    vuro_xaml_button_set_highlight(button, 1);
    EXPECT_NE(native->palette().color(QPalette::Button), QColor(0x11, 0x22, 0x33));
    vuro_xaml_button_set_highlight(button, 0);
    EXPECT_EQ(native->palette().color(QPalette::Button), QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(native->palette().color(QPalette::ButtonText), QColor(Qt::white));
}

TEST(IconGlyphs, EveryMappedGlyphIsInTheIconFont) {
    QFontMetrics metrics{QFont(qt::icon_font_family())};
    for (std::uint16_t code = 0xE000; code < 0xF900; ++code) {
        if (auto glyph = qt::mapped_glyph(code)) {
            EXPECT_TRUE(metrics.inFontUcs4(*glyph)) << std::hex << code;
        }
    }
    // Both arrows of the find bar have a glyph.
    EXPECT_TRUE(qt::mapped_glyph(0xE74A));
    EXPECT_TRUE(qt::mapped_glyph(0xE74B));
    EXPECT_EQ(qt::glyph_code_of("1E74D"), 0xE74D);
    EXPECT_EQ(qt::glyph_code_of("10000"), 0);
    EXPECT_EQ(qt::glyph_code_of("e74d"), 0xE74D);
}

// The web engine's view is of Qt Quick's kind, made before the bars. Had
// the icon font been added only by the bars' first glyph, the view would
// empty the thread's font cache at its first frame, and the window's text
// would load every font it had measured with again to paint.
TEST_F(Controls, FontsLoadedBeforeAQuickViewsFirstFrameStayLoaded) {
    ASSERT_NE(open_window(), nullptr);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQuickWidget view;
    view.resize(32, 32);
    ASSERT_TRUE(qt::make_icon_element("E72B", nullptr, nullptr));
    const QRawFont before = QRawFont::fromFont(QFont());
    ASSERT_TRUE(before.isValid());
    (void)view.grabFramebuffer();
    EXPECT_EQ(QRawFont::fromFont(QFont()), before);
}

int ink_pixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
    }
    return count;
}

// The largest difference of coverage between two images of one size (the
// same glyph drawn mirrored is antialiased a little differently).
int alpha_distance(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            largest = std::max(largest, std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))));
    }
    return largest;
}

QImage render_glyph(const char* glyph) {
    auto icon = qt::make_icon_element(glyph, nullptr, nullptr);
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon->paint(painter, QRectF(0, 0, 32, 32), Qt::black);
    return image;
}

TEST(IconGlyphs, AGlyphPaintsInkAndAnUnmappedOneAnOutlinedBox) {
    const QImage trash = render_glyph("E74D");
    EXPECT_GT(ink_pixels(trash), 60);
    const QImage box = render_glyph("F00D");
    EXPECT_GT(ink_pixels(box), 40);
    EXPECT_EQ(qAlpha(box.pixel(16, 16)), 0);  // only the outline
}

// Read right to left, the glyphs that point along the line (back, forward,
// the side chevrons) point the other way; the others stay as drawn.
TEST(IconGlyphs, GlyphsThatPointAlongTheLineTurnRightToLeft) {
    struct Case {
        const char* glyph;
        bool mirrored;
    };
    const Case cases[] = {{"E72B", true}, {"E72A", true}, {"E76B", true}, {"E974", true}, {"E74D", false}};
    for (const Case& c : cases) {
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        const QImage left_to_right = render_glyph(c.glyph);
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        const QImage right_to_left = render_glyph(c.glyph);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        const QImage expected = c.mirrored ? left_to_right.mirrored(true, false) : left_to_right;
        EXPECT_LE(alpha_distance(right_to_left, expected), 80) << c.glyph;
        if (c.mirrored) {
            EXPECT_GT(alpha_distance(right_to_left, left_to_right), 128) << c.glyph << " is not symmetric";
        }
    }
}

TEST_F(ControlsTest, EditorsDoNotEchoTheFrameworksValues) {
    VuroXamlHandle color = keep(vuro_colorpicker_xaml_new(0.5, 0.5, 0.5, 0.5, 1, "Tint", 1, &on_color));
    auto* swatch = as<QPushButton>(color);
    EXPECT_EQ(swatch->text(), "#80808080");
    EXPECT_EQ(swatch->palette().color(QPalette::ButtonText), QColor(Qt::white));
    vuro_colorpicker_xaml_set_color(color, 0.6, 0.6, 0.6, 1);
    EXPECT_EQ(swatch->text(), "#999999");
    EXPECT_EQ(swatch->palette().color(QPalette::ButtonText), QColor(Qt::black));
    EXPECT_TRUE(g_reports.empty());

    VuroXamlHandle combo = keep(vuro_combo_xaml_new("one\n\nthree\n", "typed", "", 2, &on_text));
    auto* box = as<QComboBox>(combo);
    EXPECT_EQ(box->count(), 2);
    vuro_combo_xaml_set_items(combo, "x\ny");
    EXPECT_EQ(box->currentText(), "typed");

    VuroXamlHandle time = keep(vuro_datetime_xaml_time_new(10 * 3600 + 15 * 60, 3, &on_time));
    vuro_datetime_xaml_time_set(time, 10 * 3600 + 15 * 60 + 30);
    EXPECT_TRUE(g_reports.empty());
    vuro_datetime_xaml_time_set(time, 10 * 3600 + 16 * 60);
    EXPECT_EQ(g_reports, (std::vector<std::string>{"time 36960"}));
}

// A text field's own menu follows the application's language also where Qt
// has no translation of it (Hindi, Indonesian): it stayed in English there.
TEST(TextFieldMenu, ReadsInTheApplicationsLanguage) {
    struct Case {
        const char* code;
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases = {
        {"hi", {"पूर्ववत करें", "फिर से करें", "काटें", "कॉपी करें", "चिपकाएँ", "मिटाएँ", "सभी चुनें"}},
        {"id", {"Urungkan", "Ulangi", "Potong", "Salin", "Tempel", "Hapus", "Pilih Semua"}},
        {"", {"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"}},
    };
    for (const Case& c : cases) {
        vuro_xaml_set_language(c.code);
        QLineEdit field;
        field.setText("abc");
        std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        std::vector<std::string> texts;
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator()) texts.push_back(action->text().section('\t', 0, 0).toStdString());
        }
        EXPECT_EQ(texts, c.texts) << c.code;
    }
    vuro_xaml_set_language("");
}

}  // namespace
}  // namespace controls_test
