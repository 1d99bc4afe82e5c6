// Window snapshots and the element state probe on the real layer, offscreen;
// the marks behind input on a virtual X server.
#include <cstdlib>
#include <memory>
#include <string>

#include <xcb/xcb.h>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include "elements.hpp"
#include "support.hpp"
#include "vuro/xaml/controls.h"

namespace probe_test {
namespace {

using namespace vuro::xaml;

// Reads the state of elements and windows through the C interface and compares it with Qt widgets
// whose content the test has just set. A Probe takes one reading when it is made and frees that
// reading's strings when it goes, so the tests make a new one after each change. Tests that need a
// window open it through the fixture, and destroy the handles they made at their end. The keyboard
// test runs only where VURO_TEST_ON_X11 is set, and the last test starts it there.
struct Probe {
    // Zeroed before the read, so a string that is not filled in stays null and can still be passed
    // to free.
    VuroXamlProbe record{};
    explicit Probe(VuroXamlHandle handle) { vuro_xaml_read_props(handle, &record); }
    ~Probe() {
        // The record owns these four strings. A copied Probe would hold the same pointers and free
        // them a second time, so pass it by reference.
        for (char* text : {record.name, record.item_status, record.automation_id, record.text}) std::free(text);
    }
    // Keeps a missing text apart from an empty one in the expectations, and a std::string may not
    // be built from null.
    static std::string text_of(const char* text) { return text == nullptr ? "<null>" : text; }
    // Answers a copy, so Probe(handle).text() outlives the temporary, which frees its record at
    // the end of the expression.
    std::string text() const { return text_of(record.text); }
};

using Snapshots = xaml_test::QtLayer;

TEST_F(Snapshots, PngInMemoryOrAtThePathAndRefusals) {
    VuroXamlWindow* main = open_window(120, 80);
    VuroXamlHandle root = vuro_xaml_window_root(main);
    VuroXamlHandle box = vuro_xaml_container_new();
    vuro_xaml_add_child(root, box);
    vuro_xaml_set_frame(box, 10, 10, 40, 30);
    vuro_xaml_container_set_background(box, 0xFF2080C0);

    // Without a path the PNG is kept with the window, and the bytes view then reaches it.
    ASSERT_EQ(vuro_xaml_snapshot_window(main, nullptr), 0);
    VuroXamlBytes view{};
    ASSERT_EQ(vuro_xaml_bytes_view(main, &view), 0);
    QImage image;
    ASSERT_TRUE(image.loadFromData(static_cast<const uchar*>(view.data), static_cast<int>(view.length), "PNG"));
    EXPECT_EQ(image.size(), QSize(120, 80));
    // The box covers x 10 to 49 and y 10 to 39, so (20, 20) lies inside. Its colour 0xFF2080C0 is
    // alpha first, then red 20, green 80 and blue C0.
    EXPECT_EQ(image.pixelColor(20, 20), QColor(0x20, 0x80, 0xC0));

    QTemporaryDir folder;
    const std::string path = folder.filePath("shot.png").toStdString();
    EXPECT_EQ(vuro_xaml_snapshot_window(main, path.c_str()), 0);
    // An image that fails to load has size 0 by 0, so this also shows that the file was written.
    EXPECT_TRUE(QImage(QString::fromStdString(path)).size() == QSize(120, 80));
    // The folder "missing" does not exist, so the write fails; that answers 4, where a wrong
    // window answers 1.
    EXPECT_EQ(vuro_xaml_snapshot_window(main, folder.filePath("missing/shot.png").toStdString().c_str()), 4);
    EXPECT_EQ(vuro_xaml_snapshot_window(nullptr, nullptr), 1);
    EXPECT_EQ(vuro_xaml_snapshot_window2(main, nullptr), 1);  // not a secondary window

    VuroXamlWindow* second = vuro_xaml_window_new2("Second", 60, 40, 3, 0, nullptr);
    EXPECT_EQ(vuro_xaml_snapshot_window2(second, nullptr), 0);
    ASSERT_EQ(vuro_xaml_bytes_view(second, &view), 0);
    // A PNG signature alone is 8 bytes, so there must be something after it.
    EXPECT_GT(view.length, 8u);
    vuro_xaml_window_destroy(second);
    vuro_xaml_destroy(box);
    vuro_xaml_destroy(root);
}

// A capture is only as fresh as the last drawing; the count must move after a request.
TEST_F(Snapshots, ARequestedDrawingArrivesAndTheContentOffsetIsReported) {
    EXPECT_EQ(vuro_xaml_window_drawn_frames(nullptr, 1), -1);
    VuroXamlWindow* main = open_window(120, 80);
    // With 1 the call asks for a drawing and answers the count so far; with 0 it only reads the
    // count.
    const std::int64_t first = vuro_xaml_window_drawn_frames(main, 1);
    ASSERT_GE(first, 0);
    EXPECT_TRUE(xaml_test::pump_until([&] { return vuro_xaml_window_drawn_frames(main, 0) > first; }));
    // Asked again, so that the window's first drawing alone cannot satisfy the test.
    const std::int64_t second = vuro_xaml_window_drawn_frames(main, 1);
    EXPECT_TRUE(xaml_test::pump_until([&] { return vuro_xaml_window_drawn_frames(main, 0) > second; }));

    // Both start at -1, so a call that answered 0 without writing them would fail the checks
    // below.
    double x = -1;
    double y = -1;
    ASSERT_EQ(vuro_xaml_window_content_offset(main, &x, &y), 0);
    EXPECT_EQ(x, 0);
    EXPECT_GE(y, 0);
    EXPECT_EQ(vuro_xaml_window_content_offset(nullptr, &x, &y), 1);
}

using Probing = xaml_test::QtLayer;

TEST_F(Probing, TextsAreReadAsShownAndSecureTextNever) {
    // The markup must not show in the reading: the break becomes a newline and the bold tags
    // vanish.
    auto* label = new QLabel("Hello<br><b>world</b>");
    VuroXamlHandle label_handle = qt::new_handle(label);
    EXPECT_EQ(Probe(label_handle).text(), "Hello\nworld");
    auto* secure = new QLineEdit("hunter2");
    secure->setEchoMode(QLineEdit::Password);
    VuroXamlHandle secure_handle = qt::new_handle(secure);
    EXPECT_EQ(Probe(secure_handle).text(), "<null>");
    EXPECT_EQ(Probe(secure_handle).record.has_selection, 0) << "nor where it is selected";
    // A field's selection in characters: the first one takes two UTF-16 units.
    auto* field = new QLineEdit(QString::fromUtf8("\xF0\x9F\x8C\x8A wave"));
    VuroXamlHandle field_handle = qt::new_handle(field);
    // Qt counts in UTF-16 units: the first character takes 0 and 1, the space 2, and "wave" 3 to
    // 6. Units 3 to 7 are therefore characters 2 to 6.
    field->setSelection(3, 4);
    EXPECT_EQ(Probe(field_handle).record.has_selection, 1);
    EXPECT_EQ(Probe(field_handle).record.selection_start, 2);
    EXPECT_EQ(Probe(field_handle).record.selection_end, 6);
    field->setCursorPosition(2);
    EXPECT_EQ(Probe(field_handle).record.selection_start, 1) << "a caret is an empty selection";
    EXPECT_EQ(Probe(field_handle).record.selection_end, 1);
    vuro_xaml_destroy(field_handle);
    auto* area = new QPlainTextEdit();
    area->setPlainText("one\rtwo");
    VuroXamlHandle area_handle = qt::new_handle(area);
    EXPECT_EQ(Probe(area_handle).text(), "one\ntwo");
    auto* button = new QPushButton("Go");
    VuroXamlHandle button_handle = qt::new_handle(button);
    // The accessible name differs from the caption on purpose: the probe must report "Go forward"
    // as the name and "Go" as the text.
    vuro_xaml_set_accessibility(button_handle, "Go forward", "", "2 of 3", 11, 0, 0);
    vuro_xaml_set_automation_id(button_handle, "forward");
    vuro_xaml_set_enabled(button_handle, 0);
    {
        const Probe probe(button_handle);
        EXPECT_EQ(probe.text(), "Go");
        EXPECT_EQ(Probe::text_of(probe.record.name), "Go forward");
        EXPECT_EQ(Probe::text_of(probe.record.item_status), "2 of 3");
        EXPECT_EQ(Probe::text_of(probe.record.automation_id), "forward");
        EXPECT_EQ(probe.record.role, 11);
        EXPECT_EQ(probe.record.enabled, 0);
        EXPECT_EQ(probe.record.visible, -1);  // in no window
    }
    vuro_xaml_set_accessibility(label_handle, "", "", "", 5, 3, 0);
    EXPECT_EQ(Probe(label_handle).record.role, 5);
    EXPECT_EQ(Probe(label_handle).record.heading_level, 3);
    for (VuroXamlHandle handle : {label_handle, secure_handle, area_handle, button_handle}) vuro_xaml_destroy(handle);
}

TEST_F(Probing, ValuesTogglesVisibilityAndFrames) {
    VuroXamlWindow* main = open_window(200, 200);
    VuroXamlHandle root = vuro_xaml_window_root(main);
    VuroXamlHandle panel = vuro_xaml_container_new();
    vuro_xaml_add_child(root, panel);
    vuro_xaml_set_frame(panel, 20, 30, 150, 150);
    auto* bar = new QProgressBar();
    bar->setRange(0, 1000);
    bar->setValue(250);
    VuroXamlHandle bar_handle = qt::new_handle(bar);
    vuro_xaml_add_child(panel, bar_handle);
    vuro_xaml_set_frame(bar_handle, 5, 6, 100, 10);
    {
        const Probe probe(bar_handle);
        EXPECT_EQ(probe.record.has_value, 1);
        // The value is the share of the range, 250 of 1000, not the bar's own number.
        EXPECT_EQ(probe.record.value, 0.25);
        EXPECT_EQ(probe.record.visible, 1);
        ASSERT_EQ(probe.record.has_frame, 1);
        // Frames are given relative to the parent but read back relative to the window: 20 + 5
        // across and 30 + 6 down.
        EXPECT_EQ(probe.record.frame_x, 25);
        EXPECT_EQ(probe.record.frame_y, 36);
        EXPECT_EQ(probe.record.frame_width, 100);
        // Qt's own mapping is the reference, so the check does not depend on where the window was
        // placed.
        const QPoint screen = bar->mapToGlobal(QPoint(0, 0));
        ASSERT_EQ(probe.record.has_screen, 1);
        EXPECT_EQ(probe.record.screen_x, screen.x());
        EXPECT_EQ(probe.record.screen_y, screen.y());
        EXPECT_EQ(probe.record.screen_width, 100);
    }
    bar->setRange(0, 0);  // indeterminate
    EXPECT_EQ(Probe(bar_handle).record.has_value, 0);

    auto* box = new QCheckBox("Remember");
    box->setTristate(true);
    box->setCheckState(Qt::PartiallyChecked);
    VuroXamlHandle box_handle = qt::new_handle(box);
    vuro_xaml_add_child(panel, box_handle);
    // The third state reads as -1, neither on nor off.
    EXPECT_EQ(Probe(box_handle).record.toggled, -1);
    box->setCheckState(Qt::Checked);
    EXPECT_EQ(Probe(box_handle).record.toggled, 1);

    // Only the panel is hidden; the box inside must read as hidden too, and then has neither a
    // frame nor a screen position.
    vuro_xaml_set_visible(panel, 0);
    const Probe hidden(box_handle);
    EXPECT_EQ(hidden.record.visible, 0);
    EXPECT_EQ(hidden.record.has_frame, 0);
    EXPECT_EQ(hidden.record.has_screen, 0);

    // The record starts zeroed, so the -1 below must have been written by the call, even for a
    // null handle.
    VuroXamlProbe unknown{};
    vuro_xaml_read_props(nullptr, &unknown);
    EXPECT_EQ(unknown.enabled, -1);
    EXPECT_EQ(unknown.has_accessibility, 0);
    // A null record has nothing to check; the call only has to return.
    vuro_xaml_read_props(bar_handle, nullptr);
    for (VuroXamlHandle handle : {box_handle, bar_handle, panel, root}) vuro_xaml_destroy(handle);
}

void ignore_int(VuroCtx, int32_t) {}
void ignore_slider(VuroCtx, double, int32_t) {}

TEST_F(Probing, TheLayersOwnControlsReadBack) {
    VuroXamlHandle slider = vuro_xaml_slider_new(0.35, 0, 1, 0.05, 1, &ignore_slider);
    // Compared exactly: the value must come back as given, not rebuilt from steps of 0.05, which
    // could differ in the last bits.
    EXPECT_EQ(Probe(slider).record.value, 0.35);
    EXPECT_EQ(Probe(slider).record.has_value, 1);
    VuroXamlHandle bar = vuro_xaml_progress_new(1, 250);
    // The progress is given in thousandths, so 250 reads as 0.25.
    EXPECT_EQ(Probe(bar).record.value, 0.25);
    VuroXamlHandle menu = vuro_picker_xaml_new(0, "Small\nLarge", 1, 1, &ignore_int);
    // Items are separated by newlines and counted from zero, so choice 1 is the second one.
    EXPECT_EQ(Probe(menu).text(), "Large");
    VuroXamlHandle segments = vuro_picker_xaml_new(1, "Day\nWeek", 1, 1, &ignore_int);
    EXPECT_EQ(Probe(segments).text(), "Week");
    EXPECT_EQ(Probe(segments).record.enabled, 1);
    vuro_picker_xaml_set_enabled(segments, 0);
    EXPECT_EQ(Probe(segments).record.enabled, 0);
    VuroXamlHandle toggle = vuro_xaml_toggle_new(1, 1, &ignore_int);
    EXPECT_EQ(Probe(toggle).record.toggled, 1);
    for (VuroXamlHandle handle : {slider, bar, menu, segments, toggle}) vuro_xaml_destroy(handle);
}

// Keys another program sent through the X server that the program has not
// read yet: the mark asked for now passes only once they are handled, and
// then at once, with nothing more to pump. Run by MarksOnX11.
TEST(X11Input, AMarkPassesOnceTheInputSentBeforeItWasHandled) {
    if (std::getenv("VURO_TEST_ON_X11") == nullptr) GTEST_SKIP() << "runs under MarksOnX11";
    QLineEdit field;
    ASSERT_TRUE(xaml_test::show_with_keyboard_on(&field));
    // Clears what showing the field left waiting, so the keys sent below are the input that
    // matters.
    xaml_test::pump_pending();

    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(other), 0);
    constexpr xcb_keycode_t key_a = 38;  // the server's default keymap
    for (const std::uint8_t type : {XCB_KEY_PRESS, XCB_KEY_RELEASE}) {
        xcb_key_press_event_t key{};
        key.response_type = type;
        key.detail = key_a;
        key.root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
        key.event = static_cast<xcb_window_t>(field.winId());
        key.same_screen = 1;
        // With an empty event mask the X server delivers the event to the client that created the
        // window, here this program.
        xcb_send_event(other, 1, key.event, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&key));
    }
    // The server handles one connection's requests in order, so this reply proves both events were
    // dealt with before the connection closes.
    std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));  // both sent on
    xcb_disconnect(other);

    // The mark is asked for after the keys were sent and before anything is pumped. Pumping in
    // between would handle the keys first and leave nothing for the mark to wait on.
    const std::uint64_t mark = vuro_xaml_input_mark();
    ASSERT_NE(mark, 0u);
    EXPECT_EQ(vuro_xaml_input_mark_passed(mark), 0);
    EXPECT_EQ(field.text(), "");
    ASSERT_TRUE(xaml_test::pump_until([&] { return vuro_xaml_input_mark_passed(mark) != 0; }));
    // Checked with no further pumping: once the mark has passed, the letter must already be in the
    // field.
    EXPECT_EQ(field.text(), "a");
}

using InputMarks = xaml_test::QtLayer;

TEST_F(InputMarks, MarksOnX11) { xaml_test::expect_passing_on_x11("X11Input.*", 1); }

}  // namespace
}  // namespace probe_test
