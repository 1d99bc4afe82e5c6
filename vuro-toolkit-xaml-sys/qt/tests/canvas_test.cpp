// Canvas drawings offscreen, text measurement against Qt's own metrics,
// bitmap export with its caps, and the canvas's keyboard reports.
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include "common/image_cache.hpp"
#include "controls/canvas_script.hpp"
#include "elements.hpp"
#include "support.hpp"
#include "vuro/xaml/canvas.h"
#include "vuro/xaml/controls.h"
#include "vuro/xaml/windows.h"

namespace canvas_test {
namespace {

using namespace vuro::xaml;

using Canvas = xaml_test::QtLayer;

constexpr double red = 4294901760.0;  // 0xFFFF0000
constexpr double blue = 0xFF0000FFu;
constexpr double green = 0xFF00FF00u;

struct Script {
    std::vector<double> values;
    std::string strings;

    Script& op(double code, std::vector<double> args, const char* text = nullptr) {
        args.resize(8, 0.0);
        values.push_back(code);
        values.insert(values.end(), args.begin(), args.end());
        if (text != nullptr) {
            if (taken_++ > 0) strings.push_back('\x1f');
            strings += text;
        }
        return *this;
    }

private:
    int taken_ = 0;
};

// The cached image exported and decoded again; null when the export failed.
QImage exported(std::uint64_t id, int max_width = 0, int max_height = 0) {
    std::int32_t length = 0;
    std::uint8_t* png = vuro_xaml_export_bitmap(id, max_width, max_height, &length);
    QImage image;
    if (png != nullptr) image.loadFromData(png, length, "PNG");
    std::free(png);
    return image;
}

QImage render(const Script& script, int width, int height, double scale = 1.0) {
    constexpr std::uint64_t id = 900;
    EXPECT_EQ(vuro_xaml_canvas_render_bitmap(id, script.values.data(), static_cast<std::int32_t>(script.values.size()),
                                             script.strings.c_str(), width, height, scale),
              0);
    return exported(id);
}

QRgb at(const QImage& image, int x, int y) { return image.pixel(x, y); }

TEST_F(Canvas, DrawsRectanglesClipsAndRepeatedShapes) {
    Script script;
    script.op(0, {10, 10, 20, 20, 0, 0, 0, red})
        .op(8, {})
        .op(17, {0, 0, 15, 100, 0, 0})           // clip to a rectangle
        .op(0, {0, 40, 100, 10, 0, 0, 0, blue})  // clipped
        .op(9, {})
        .op(0, {0, 60, 100, 10, 0, 0, 0, blue})  // not clipped any more
        .op(20, {3})
        .op(21, {1, 80, 11, 80, 21, 80, 31, 80})  // the fourth point is not taken
        .op(0, {0, 0, 4, 4, 0, 0, 0, green})
        .op(14, {0, 0, 1, 0, 1, 0}, "0,ff0000ff")  // one stop: the solid colour stays
        .op(0, {50, 10, 10, 10, 0, 0, 0, red})
        .op(15, {0, 0, 0, 0, 0, 0, 0, green}, "L 5 5 M 70 20 L 90 20 L 90 40 Z");
    const QImage image = render(script, 100, 100);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(at(image, 20, 20), 0xFFFF0000u);
    EXPECT_EQ(at(image, 5, 45), 0xFF0000FFu);
    EXPECT_EQ(qAlpha(at(image, 50, 45)), 0);
    EXPECT_EQ(at(image, 50, 65), 0xFF0000FFu);
    EXPECT_EQ(at(image, 2, 82), 0xFF00FF00u);
    EXPECT_EQ(at(image, 22, 82), 0xFF00FF00u);
    EXPECT_EQ(qAlpha(at(image, 32, 82)), 0);
    EXPECT_EQ(at(image, 55, 15), 0xFFFF0000u);
    EXPECT_EQ(at(image, 88, 25), 0xFF00FF00u);  // inside the closed triangle
    EXPECT_EQ(qAlpha(at(image, 72, 38)), 0);    // outside it
    EXPECT_EQ(qAlpha(at(image, 2, 2)), 0);      // the leading line drew nothing
}

TEST_F(Canvas, GradientsStrokesAndScale) {
    Script script;
    script
        .op(14, {0, 0, 1, 0, 2, 0}, "1,ff00ff00 0,ffff0000")  // sorted: red at 0, green at 1
        .op(0, {0, 0, 100, 10, 0, 0, 0, blue})
        .op(6, {0, 30, 100, 30, 0, 0, 4, red})
        .op(6, {0, 50, 100, 50, 0, 0, 0, red});  // width 0 draws nothing
    const QImage image = render(script, 100, 60);
    EXPECT_GT(qRed(at(image, 1, 5)), 240);
    EXPECT_GT(qGreen(at(image, 98, 5)), 240);
    EXPECT_EQ(at(image, 50, 30), 0xFFFF0000u);
    EXPECT_EQ(qAlpha(at(image, 50, 50)), 0);

    Script scaled;
    scaled.op(0, {0, 0, 10, 10, 0, 0, 0, red});
    const QImage doubled = render(scaled, 40, 40, 2.0);
    EXPECT_EQ(at(doubled, 19, 19), 0xFFFF0000u);
    EXPECT_EQ(qAlpha(at(doubled, 21, 21)), 0);
}

// A one-unit border and separator on a screen at 125%, 150% and 200%, from
// places in the window that fall between the screen's pixels, as a widget
// placed at a whole unit is at a fractional scale: each edge is whole
// pixels of the full colour, a round number of them wide, not two pale ones.
TEST_F(Canvas, StraightStrokesLandOnWholePixelsAtEveryScale) {
    for (const double scale : {1.0, 1.25, 1.5, 2.0}) {
        for (const double offset : {0.0, 1.0, 3.0}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << ", offset " << offset);
            Script script;
            script
                .op(10, {1, 0, 0, 1, offset, offset})   // where the drawing stands
                .op(1, {2, 2, 40, 20, 0, 0, 1, red})    // a border
                .op(13, {2, 2, 40, 20, 4, 0, 1, red})   // a rounded one, on its straight runs
                .op(6, {0, 30, 50, 30, 0, 0, 1, red});  // a separator
            const auto strokes = qt::parse_script(script.values.data(), static_cast<std::int32_t>(script.values.size()),
                                                  script.strings.c_str());
            QImage image(qRound(60 * scale), qRound(50 * scale), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(scale);
            image.fill(Qt::transparent);
            {
                QPainter painter(&image);
                painter.setRenderHint(QPainter::Antialiasing);
                qt::run_script(painter, strokes, 1.0, nullptr);
            }
            const int wide = static_cast<int>(std::lround(scale));
            // The pixels a line across the edge meets, and how many of them are less than full.
            const auto crossing = [&](int x, int y, int dx, int dy) {
                std::pair<int, int> counted{0, 0};
                for (int step = 0; step < qRound(8 * scale); ++step) {
                    const int alpha = qAlpha(image.pixel(x + step * dx, y + step * dy));
                    if (alpha > 0) ++counted.first;
                    if (alpha > 0 && alpha < 255) ++counted.second;
                }
                return counted;
            };
            const int middle_x = qRound((offset + 20) * scale);
            const int middle_y = qRound((offset + 12) * scale);
            const int near = qRound(offset * scale);
            EXPECT_EQ(crossing(near, middle_y, 1, 0), std::pair(wide, 0)) << "left";
            EXPECT_EQ(crossing(middle_x, near, 0, 1), std::pair(wide, 0)) << "top";
            EXPECT_EQ(crossing(qRound((offset + 38) * scale), middle_y, 1, 0), std::pair(wide, 0)) << "right";
            EXPECT_EQ(crossing(middle_x, qRound((offset + 26) * scale), 0, 1), std::pair(wide, 0)) << "separator";
        }
    }
}

TEST_F(Canvas, SplitsStringsAndIgnoresIncompleteRecords) {
    const auto script = qt::parse_script(nullptr, 0,
                                         "a\x1f"
                                         "b\x1f");
    EXPECT_EQ(script.strings, (std::vector<std::string>{"a", "b", ""}));
    EXPECT_EQ(qt::parse_script(nullptr, 0, nullptr).strings, (std::vector<std::string>{""}));

    std::vector<double> values = {0, 0, 0, 10, 10, 0, 0, 0, red, 0, 20, 0, 10, 10, 0, 0, 0};
    ASSERT_EQ(vuro_xaml_canvas_render_bitmap(901, values.data(), 17, "", 40, 20, 1), 0);
    const QImage image = exported(901);
    EXPECT_EQ(at(image, 5, 5), 0xFFFF0000u);
    EXPECT_EQ(qAlpha(at(image, 25, 5)), 0);
}

TEST_F(Canvas, MeasuresTextAsQtDoes) {
    VuroXamlTextMetrics metrics{};
    ASSERT_EQ(vuro_xaml_measure_text("Hello", 20, 400, 0, "DejaVu Sans", &metrics), 0);
    QFont font("DejaVu Sans");
    font.setPixelSize(20);
    const QFontMetricsF qt_metrics(font);
    EXPECT_NEAR(metrics.width, qt_metrics.horizontalAdvance("Hello"), 0.01);
    EXPECT_NEAR(metrics.baseline, qt_metrics.ascent(), 0.01);
    EXPECT_NEAR(metrics.cap_height, qt_metrics.tightBoundingRect("H").height(), 0.01);
    EXPECT_GT(metrics.height, metrics.baseline);
    EXPECT_GT(metrics.ink_width, 0);
    EXPECT_EQ(vuro_xaml_measure_text("Hello", 0, 400, 0, "", &metrics), 1);
    EXPECT_EQ(vuro_xaml_measure_text("Hello", std::nan(""), 400, 0, "", &metrics), 1);

    char* families = vuro_xaml_font_families();
    ASSERT_NE(families, nullptr);
    EXPECT_NE(std::string(families).find("DejaVu Sans\x1f"), std::string::npos);
    std::free(families);

    // Application fonts are read where they lie; a path that is no font adds nothing.
    EXPECT_EQ(vuro_xaml_font_file_add("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"), 1);
    EXPECT_EQ(vuro_xaml_font_file_add("/no/such/font.ttf"), 0);
    EXPECT_EQ(vuro_xaml_font_file_add(nullptr), 0);
}

TEST_F(Canvas, ExportScalesDownAndRefusesOversizedImages) {
    Script script;
    script.op(0, {0, 0, 1000, 500, 0, 0, 0, red});
    ASSERT_EQ(vuro_xaml_canvas_render_bitmap(902, script.values.data(), 9, "", 1000, 500, 1), 0);
    const std::pair<int, int> maxima[] = {{200, 200}, {0, 0}, {2000, 2000}};
    const QSize expected[] = {{200, 100}, {1000, 500}, {1000, 500}};
    for (std::size_t i = 0; i < std::size(maxima); ++i) {
        const QImage image = exported(902, maxima[i].first, maxima[i].second);
        EXPECT_EQ(image.size(), expected[i]) << maxima[i].first;
    }

    QImage wide(20000, 10, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(wide.save(&buffer, "PNG"));
    image_cache().put(903, std::vector<std::uint8_t>(png.begin(), png.end()));
    std::int32_t length = 7;
    EXPECT_EQ(vuro_xaml_export_bitmap(903, 0, 0, &length), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(vuro_xaml_export_bitmap(904, 0, 0, &length), nullptr);
    EXPECT_EQ(vuro_xaml_canvas_render_bitmap(905, nullptr, 0, "", 20000, 10, 1), 1);
}

std::vector<std::string> g_events;
std::int32_t g_wants_keys = 1;
std::int32_t g_text_mode = 0;
std::int32_t wants_keys(VuroCtx) { return g_wants_keys; }
std::int32_t text_mode(VuroCtx) { return g_text_mode; }
void on_canvas(VuroCtx, const char* key, const char* text, std::int32_t value) {
    g_events.push_back(std::string(key) + "|" + (text ? text : "null") + "|" + std::to_string(value));
}

bool press(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text = {}) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
}

TEST_F(Canvas, ReportsKeysByMode) {
    g_events.clear();
    g_wants_keys = 0;
    g_text_mode = 0;
    VuroXamlHandle handle = vuro_xaml_canvas_new(1, &wants_keys, &text_mode, &on_canvas);
    QWidget* canvas = qt::widget_of(handle);
    EXPECT_FALSE(press(canvas, Qt::Key_Left, Qt::NoModifier));
    g_wants_keys = 1;
    EXPECT_FALSE(press(canvas, Qt::Key_5, Qt::ControlModifier, "5"));
    EXPECT_TRUE(press(canvas, Qt::Key_Left, Qt::ControlModifier));
    EXPECT_TRUE(press(canvas, Qt::Key_7, Qt::KeypadModifier, "7"));
    g_text_mode = 1;
    EXPECT_TRUE(press(canvas, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, "A"));
    EXPECT_TRUE(press(canvas, Qt::Key_Tab, Qt::NoModifier, "\t"));
    EXPECT_TRUE(press(canvas, 0, Qt::NoModifier, QString::fromUtf8("\xF0\x9F\x98\x80")));
    EXPECT_FALSE(press(canvas, 0, Qt::NoModifier, QString(QChar(0x07))));
    EXPECT_EQ(g_events, (std::vector<std::string>{"ArrowLeft|null|2", "7|null|0", "A|null|11", "Tab|null|0",
                                                  "\xF0\x9F\x98\x80|\xF0\x9F\x98\x80|0"}));
    vuro_xaml_canvas_set_script(handle, nullptr, 0, nullptr);
    vuro_xaml_destroy(handle);
}

// A drawing's keys reach it as typed, in both modes: asked whether it takes
// an input method, it says no, so an engine that composes (Japanese,
// Chinese) does not keep its digits and letters for a composition it shows
// nowhere.
TEST_F(Canvas, TakesItsKeysPastTheInputMethod) {
    g_wants_keys = 1;
    for (const std::int32_t text_mode_on : {0, 1}) {
        g_text_mode = text_mode_on;
        VuroXamlHandle handle = vuro_xaml_canvas_new(1, &wants_keys, &text_mode, &on_canvas);
        QInputMethodQueryEvent query(Qt::ImEnabled);
        QApplication::sendEvent(qt::widget_of(handle), &query);
        EXPECT_FALSE(query.value(Qt::ImEnabled).toBool()) << "text mode " << text_mode_on;
        vuro_xaml_destroy(handle);
    }
    g_text_mode = 0;
}

// A canvas of the test's callbacks, laid across the window's root at y.
VuroXamlHandle add_canvas(VuroXamlHandle root, VuroCtx ctx, int y) {
    VuroXamlHandle handle = vuro_xaml_canvas_new(ctx, &wants_keys, &text_mode, &on_canvas);
    vuro_xaml_add_child(root, handle);
    vuro_xaml_set_frame(handle, 0, y, 200, 30);
    return handle;
}

// A canvas that takes no keys (a drawn outline over a card) is passed over
// by Tab and Shift+Tab, as it showed as a focus stop with nothing on it; one
// that takes keys keeps its stop.
TEST_F(Canvas, TabPassesOverACanvasThatTakesNoKeys) {
    g_wants_keys = 0;
    g_text_mode = 0;
    VuroXamlWindow* main = open_window(200, 200);
    VuroXamlHandle root = vuro_xaml_window_root(main);
    QPushButton* first = nullptr;
    VuroXamlHandle first_handle = xaml_test::add_button(root, "First", 0, first);
    VuroXamlHandle canvas_handle = add_canvas(root, 1, 40);
    QPushButton* last = nullptr;
    VuroXamlHandle last_handle = xaml_test::add_button(root, "Last", 80, last);
    QWidget* canvas = qt::widget_of(canvas_handle);
    ASSERT_TRUE(xaml_test::show_with_keyboard_on(first));
    QWidget* window = first->window();

    QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), last);
    QTest::keyClick(window->windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), first);
    g_wants_keys = 1;
    QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), canvas);
    g_wants_keys = 0;
    for (VuroXamlHandle handle : {last_handle, canvas_handle, first_handle, root}) vuro_xaml_destroy(handle);
}

int g_taps = 0;
void count_tap(VuroCtx, std::int32_t phase, double, double, double, double) { g_taps += phase == 0 ? 1 : 0; }

// A drawing laid over other content (the outline over the address
// suggestions) that takes neither keys nor the pointer lets a click through
// to what lies under it, and the keyboard stays where it was; it took the
// press and the keyboard. Once it asks for taps, or for keys, it takes them.
TEST_F(Canvas, AClickGoesThroughADrawingThatTakesNoInput) {
    g_wants_keys = 0;
    g_text_mode = 0;
    g_taps = 0;
    VuroXamlWindow* main = open_window(200, 200);
    VuroXamlHandle root = vuro_xaml_window_root(main);
    QPushButton* first = nullptr;
    VuroXamlHandle first_handle = xaml_test::add_button(root, "First", 0, first);
    QPushButton* under = nullptr;
    VuroXamlHandle under_handle = xaml_test::add_button(root, "Under", 40, under);
    under->setFocusPolicy(Qt::NoFocus);
    int under_clicks = 0;
    QObject::connect(under, &QPushButton::clicked, [&] { ++under_clicks; });
    VuroXamlHandle canvas_handle = add_canvas(root, 1, 40);
    QWidget* canvas = qt::widget_of(canvas_handle);
    ASSERT_TRUE(xaml_test::show_with_keyboard_on(first));
    QWindow* window = first->window()->windowHandle();
    const QPoint over_both(100, 55);

    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, over_both);
    EXPECT_EQ(under_clicks, 1);
    EXPECT_EQ(QApplication::focusWidget(), first);

    vuro_xaml_enable_gesture(canvas_handle, 7, 0, &count_tap);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, over_both);
    EXPECT_EQ(g_taps, 1);
    EXPECT_EQ(under_clicks, 1);
    EXPECT_EQ(QApplication::focusWidget(), canvas);

    VuroXamlHandle keyed_handle = add_canvas(root, 2, 80);
    g_wants_keys = 1;
    vuro_xaml_canvas_set_script(keyed_handle, nullptr, 0, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(100, 95));
    EXPECT_EQ(QApplication::focusWidget(), qt::widget_of(keyed_handle));
    g_wants_keys = 0;
    for (VuroXamlHandle handle : {keyed_handle, canvas_handle, under_handle, first_handle, root})
        vuro_xaml_destroy(handle);
}

// Renders the 60 x 40 container at `scale` and expects a drawn line on each
// side of the drawing placed at (3, 3), looked for inwards from just outside
// it: from 2 on the left and top, from `right` and `bottom` on the far sides.
void expect_outline_on_four_sides(VuroXamlHandle container, double scale, double right, double bottom) {
    QImage drawn(qRound(60 * scale), qRound(40 * scale), QImage::Format_ARGB32_Premultiplied);
    drawn.setDevicePixelRatio(scale);
    drawn.fill(Qt::transparent);
    qt::widget_of(container)->render(&drawn, {}, {}, QWidget::DrawChildren);
    const auto shown = [&](int x, int y, int dx, int dy) {
        int count = 0;
        for (int step = 0; step < qRound(6 * scale); ++step)
            count += qAlpha(drawn.pixel(x + step * dx, y + step * dy)) > 0 ? 1 : 0;
        return count;
    };
    const int middle_x = qRound(23 * scale);
    const int middle_y = qRound(15 * scale);
    EXPECT_GT(shown(qRound(2 * scale), middle_y, 1, 0), 0) << "left";
    EXPECT_GT(shown(middle_x, qRound(2 * scale), 0, 1), 0) << "top";
    EXPECT_GT(shown(qRound(right * scale), middle_y, -1, 0), 0) << "right";
    EXPECT_GT(shown(middle_x, qRound(bottom * scale), 0, -1), 0) << "bottom";
}

// A hairline drawn round a drawing's own edge, as the outline over a tab
// card is, shows on all four sides where the drawing's corner falls between
// the screen's pixels (an odd place at 150%): put on the pixel half outside
// the drawing, the left and top lines were cut off with it, and the cards of
// the overview's second column and row had no edge there.
TEST_F(Canvas, AnEdgeHairlineStaysInsideADrawingBetweenPixels) {
    VuroXamlHandle container = vuro_xaml_container_new();
    vuro_xaml_set_frame(container, 0, 0, 60, 40);
    VuroXamlHandle canvas = vuro_xaml_canvas_new(1, &wants_keys, &text_mode, &on_canvas);
    vuro_xaml_add_child(container, canvas);
    // Odd and even sizes: the far edges fall between pixels too, or on them.
    for (const double width : {41.0, 40.0}) {
        for (const bool rounded : {false, true}) {
            SCOPED_TRACE(testing::Message() << (rounded ? "rounded" : "square") << ", width " << width);
            const double height = width - 16;
            vuro_xaml_set_frame(canvas, 3, 3, width, height);
            Script script;
            script.op(rounded ? 13 : 1, {0.25, 0.25, width - 0.5, height - 0.5, rounded ? 4.0 : 0.0, 0, 0.5, red});
            vuro_xaml_canvas_set_script(canvas, script.values.data(), static_cast<std::int32_t>(script.values.size()),
                                        "");
            for (const double scale : {1.0, 1.25, 1.5, 2.0}) {
                SCOPED_TRACE(testing::Message() << "scale " << scale);
                expect_outline_on_four_sides(container, scale, width + 4, height + 4);
            }
        }
    }
    vuro_xaml_canvas_set_script(canvas, nullptr, 0, nullptr);
    vuro_xaml_destroy(canvas);
    vuro_xaml_destroy(container);
}

// The layout sends a drawing its fractional size and the widget a rounded
// one, so an outline round the drawing's edge can reach a unit past the
// widget that shows it (389 against 388 at 150% in the tab overview), and
// its far sides fell outside the widget and were cut off.
TEST_F(Canvas, AnEdgeHairlineStaysInsideAWidgetSmallerThanItsDrawing) {
    VuroXamlHandle container = vuro_xaml_container_new();
    vuro_xaml_set_frame(container, 0, 0, 60, 40);
    VuroXamlHandle canvas = vuro_xaml_canvas_new(1, &wants_keys, &text_mode, &on_canvas);
    vuro_xaml_add_child(container, canvas);
    vuro_xaml_set_frame(canvas, 3, 3, 41, 25);
    for (const bool rounded : {false, true}) {
        SCOPED_TRACE(rounded ? "rounded" : "square");
        Script script;
        script.op(rounded ? 13 : 1, {0.25, 0.25, 41.5, 25.5, rounded ? 4.0 : 0.0, 0, 0.5, red});
        vuro_xaml_canvas_set_script(canvas, script.values.data(), static_cast<std::int32_t>(script.values.size()), "");
        for (const double scale : {1.0, 1.5}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale);
            expect_outline_on_four_sides(container, scale, 46, 30);
        }
    }
    vuro_xaml_canvas_set_script(canvas, nullptr, 0, nullptr);
    vuro_xaml_destroy(canvas);
    vuro_xaml_destroy(container);
}

}  // namespace
}  // namespace canvas_test
