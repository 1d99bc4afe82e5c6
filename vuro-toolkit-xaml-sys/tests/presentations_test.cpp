// Presentation answers: the texts they read, the answer each outcome
// gives, and the recording layer's dialogs and pickers answering once.
#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <tuple>
#include <vector>

#include "common/presentation_answers.hpp"
#include "vuro/xaml/fake.hpp"
#include "vuro/xaml/fake_presentations.hpp"
#include "vuro/xaml/xaml.h"

namespace presentations_test {
namespace {

using namespace vuro::xaml;
namespace fake = vuro::xaml::fake;

// Unlike split_values, empty pieces vanish wherever they stand, so a text of separators alone
// gives an empty list. Joining leaves out empty paths in the same way.
TEST(PresentationTexts, UnitListsDropEmptyPieces) {
    EXPECT_EQ(split_units("Yes\x1F\x1FNo\x1F"), (std::vector<std::string_view>{"Yes", "No"}));
    EXPECT_TRUE(split_units(nullptr).empty());
    EXPECT_TRUE(split_units("\x1F").empty());
    EXPECT_EQ(join_paths({"/a", "", "/b c"}), "/a\x1F/b c");
}

// Filters are separated by \x1F, the name ends at the bar and commas separate the patterns. A
// filter without a bar keeps its name and has no patterns. Empty patterns are dropped, but the
// space in " pdf" is kept.
TEST(PresentationTexts, FileFiltersKeepPatternsVerbatim) {
    const auto filters = parse_file_filters(
        "Images|png,jpg\x1F"
        "All\x1FText|txt,,md\x1F"
        "Docs| pdf");
    ASSERT_EQ(filters.size(), 4u);
    EXPECT_EQ(filters[0].name, "Images");
    EXPECT_EQ(filters[0].patterns, (std::vector<std::string>{"png", "jpg"}));
    EXPECT_TRUE(filters[1].patterns.empty());
    EXPECT_EQ(filters[2].patterns, (std::vector<std::string>{"txt", "md"}));
    EXPECT_EQ(filters[3].patterns, (std::vector<std::string>{" pdf"}));
}

// Primary stands for the first button, Secondary for the second and None for the third. If the
// dialog has that button the answer is kind 1 with its index, otherwise kind 0 with index 0. None
// with four buttons still gives index 2, not the last button.
TEST(PresentationTexts, DialogAnswersNeedTheButtonToExist) {
    struct Case {
        DialogResult result;
        std::size_t buttons;
        std::int32_t kind, index;
    };
    for (const Case c : {Case{DialogResult::Primary, 1, 1, 0},
                         {DialogResult::Primary, 0, 0, 0},
                         {DialogResult::Secondary, 2, 1, 1},
                         {DialogResult::Secondary, 1, 0, 0},
                         {DialogResult::None, 3, 1, 2},
                         {DialogResult::None, 2, 0, 0},
                         {DialogResult::None, 4, 1, 2}}) {
        const PresentAnswer answer = dialog_answer(c.result, c.buttons);
        EXPECT_EQ(std::tie(answer.kind, answer.index), std::tie(c.kind, c.index)) << c.buttons;
    }
}

// One tuple per answer, as request, kind, index and text. The order of the entries is the order in
// which the answers came.
std::vector<std::tuple<std::uint64_t, std::int32_t, std::int32_t, std::string>> g_answers;
void record_answer(std::uint64_t request, std::int32_t kind, std::int32_t index, const char* text) {
    g_answers.emplace_back(request, kind, index, text);
}

class FakePresentations : public testing::Test {
protected:
    void SetUp() override {
        fake::reset();
        // This list belongs to the test and not to the recording layer, so the reset above leaves
        // it alone.
        g_answers.clear();
        vuro_xaml_set_present_callback(&record_answer);
    }
    void TearDown() override { fake::reset(); }
};

TEST_F(FakePresentations, EachRequestAnswersOnceByItsRule) {
    // With no window to show it on, the request is answered at once with kind 0, ahead of all the
    // others.
    vuro_xaml_present_dialog(1, "Close?", "",
                             "Keep\x1F\x1F"
                             "Discard\x1F"
                             "Cancel",
                             "0,1,2", nullptr);
    VuroXamlWindow* main = vuro_xaml_window_new("Pellix", 800, 600, 0, 0, nullptr);
    vuro_xaml_present_dialog(2, "Close?", "",
                             "Keep\x1F"
                             "Discard\x1F"
                             "Cancel",
                             "", main);
    vuro_xaml_present_dialog(3, "Close?", "",
                             "Keep\x1F"
                             "Discard",
                             "", main);
    // Both button labels are empty, so the prompt falls back to OK and Cancel.
    vuro_xaml_present_prompt(4, "Name", "", "", "draft", "", "", main);
    vuro_xaml_present_folder_open(5, "", main);
    EXPECT_EQ(fake::presented_request(4)->buttons, (std::vector<std::string>{"OK", "Cancel"}));

    fake::close_presentation(2);  // Escape with three buttons: the third
    vuro_xaml_dismiss(3);         // two buttons: no answer
    // The request has already been answered, so the second dismissal adds nothing to the list.
    vuro_xaml_dismiss(3);
    // Accepting an empty text is still an answer of kind 2, distinct from a dismissal, and the
    // initial "draft" does not take its place.
    fake::accept_prompt(4, "");
    vuro_xaml_dismiss(5);
    EXPECT_EQ(g_answers, (std::vector<std::tuple<std::uint64_t, std::int32_t, std::int32_t, std::string>>{
                             {1, 0, 0, ""}, {2, 1, 2, ""}, {3, 0, 0, ""}, {4, 2, 0, ""}, {5, 0, 0, ""}}));

    vuro_xaml_present_file_open(6, "", "Images|png", 1, main);
    // Several picked paths arrive as one text joined by \x1F.
    fake::pick_paths(6, {"/a.png", "/b.png"});
    EXPECT_EQ(std::get<3>(g_answers.back()), "/a.png\x1F/b.png");
    // Picking is done through the fake and is not logged, so the last entry is still the request
    // itself.
    EXPECT_EQ(fake::calls().back(), "vuro_xaml_present_file_open(6, \"\", \"Images|png\", 1, main)");
}

}  // namespace
}  // namespace presentations_test

namespace presentations_test {
namespace {

// Snapshot calls return 0 on success, and a null window gives 1. The path chooses the target: an
// empty one keeps the bytes on the window for vuro_xaml_bytes_view, and a real one is recorded in
// snapshot_paths().
TEST_F(FakePresentations, SnapshotsKeepTheirBytesAndTheProbeReadsTheRecordedState) {
    EXPECT_EQ(vuro_xaml_snapshot_window(nullptr, nullptr), 1);
    VuroXamlWindow* main = vuro_xaml_window_new("Pellix", 800, 600, 0, 0, nullptr);
    fake::set_snapshot_result(0, "png-bytes");
    ASSERT_EQ(vuro_xaml_snapshot_window(main, ""), 0);
    VuroXamlBytes view{};
    ASSERT_EQ(vuro_xaml_bytes_view(main, &view), 0);
    // Built from pointer and length, because the view gives its size explicitly and need not end
    // in a NUL.
    EXPECT_EQ(std::string(static_cast<const char*>(view.data), view.length), "png-bytes");
    EXPECT_EQ(vuro_xaml_snapshot_window(main, "/out/shot.png"), 0);
    EXPECT_EQ(fake::snapshot_paths(), (std::vector<std::string>{"/out/shot.png"}));
    // Unlike the first form with an empty path, this one gives 1 for a null path.
    EXPECT_EQ(vuro_xaml_snapshot_window2(main, nullptr), 1);

    VuroXamlHandle root = vuro_xaml_window_root(main);
    VuroXamlHandle panel = vuro_xaml_container_new();
    VuroXamlHandle button = fake::make_control("button");
    vuro_xaml_add_child(root, panel);
    vuro_xaml_add_child(panel, button);
    // Frames are relative to the parent but the probe reports them added up: 10 + 5 = 15 across
    // and 20 + 5 = 25 down.
    vuro_xaml_set_frame(panel, 10, 20, 100, 100);
    vuro_xaml_set_frame(button, 5, 5, 40, 20);
    vuro_xaml_set_accessibility(button, "Go", "", "", 11, 0, 0);
    VuroXamlProbe probe{};
    vuro_xaml_read_props(button, &probe);
    EXPECT_EQ(std::string(probe.name), "Go");
    EXPECT_EQ(probe.role, 11);
    EXPECT_EQ(probe.enabled, 1);
    EXPECT_EQ(probe.visible, 1);
    EXPECT_EQ(probe.frame_x, 15);
    EXPECT_EQ(probe.frame_y, 25);
    // The probe's name is allocated for the caller, and the next read overwrites the pointer, so
    // each read needs its own free.
    std::free(probe.name);
    // Only the panel is hidden. The button still reads as not visible, because the probe takes its
    // ancestors into account.
    vuro_xaml_set_visible(panel, 0);
    vuro_xaml_read_props(button, &probe);
    EXPECT_EQ(probe.visible, 0);
    std::free(probe.name);
    for (VuroXamlHandle handle : {button, panel, root}) vuro_xaml_destroy(handle);
}

}  // namespace
}  // namespace presentations_test
