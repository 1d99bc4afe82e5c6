/*
 * Checks the small command language that drives an app by element id, with commands split by
 * semicolons and their parts by colons. Each test mounts text fields with a Recorder attached,
 * runs a command string through app_autodrive and compares the recorded lines, the log or a
 * written picture. An element needs its id before the commands run, and a frame as well if it is
 * to be tapped or dragged.
 */
#include "vuro/core/autodrive.hpp"

#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host_fixture.hpp"
#include "vuro/base/file.hpp"
#include "vuro/base/log.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/testing/support.hpp"

namespace vuro {
namespace autodrive_test {
namespace {

using ::testing::ElementsAre;

// Writes each event it receives as one short line.
struct Recorder : NodeHandler {
    std::vector<std::string> lines;
    void invoke(const PieceEvent& event) override {
        // get gives null for an event of another type, so one event passes through all these
        // checks and adds the line of its own type.
        if (const auto* e = event.get<PieceEvent::TextChanged>()) lines.push_back("text " + e->text);
        if (event.get<PieceEvent::Pressed>()) lines.push_back("press");
        if (const auto* e = event.get<PieceEvent::Tap>()) lines.push_back(fmt::format("tap {} {}", e->x, e->y));
        if (const auto* e = event.get<PieceEvent::SliderChanged>()) lines.push_back(fmt::format("value {}", e->value));
        if (const auto* e = event.get<PieceEvent::ToggleChanged>()) lines.push_back(fmt::format("toggle {}", e->on));
        if (const auto* e = event.get<PieceEvent::ItemSelected>()) lines.push_back(fmt::format("select {}", e->index));
        if (const auto* e = event.get<PieceEvent::Drag>())
            lines.push_back(
                fmt::format("drag {} {} {} {} {}", e->x, e->y, e->translation_x, e->translation_y, e->phase));
    }
};

class AutodriveTest : public ::testing::Test {
protected:
    AutodriveTest() {
        fake = testing::install_fake_tree();
        // A fixed size makes the centre of a field known: 50, 20.
        fake->kind_sizes["vuro.text_field"] = {100, 40};
    }
    ~AutodriveTest() override { tree_install(nullptr); }
    // With laid_out false the node is created without a parent, so the relayout gives it no frame,
    // yet commands can still find it by its id.
    std::shared_ptr<Recorder> element(std::string id, bool laid_out = true) {
        const NodeId node =
            laid_out ? app_mount_leaf_node(tree_root_node(), "vuro.text_field", AnyBox(TextFieldProps{}), {}, 0)
                     : tree_create_node("vuro.text_field", AnyBox(TextFieldProps{}),
                                        std::make_shared<NativeLeafLayout>(), {}, true, 0, reactive_root_owner());
        with_tree([&](TreeHost& tree) { tree.set_element_id(node, std::move(id)); });
        tree_relayout_now();
        auto recorder = std::make_shared<Recorder>();
        tree_attach_to_node(node, recorder);
        return recorder;
    }
    FakeBackend* fake = nullptr;
};

TEST_F(AutodriveTest, CommandsBecomeEventsInOrder) {
    const auto search = element("search");
    // Empty commands and a bare id without an action send nothing. The text action keeps
    // everything after its own colon, here "a:b".
    app_autodrive(
        ";;search:text:a:b;search:press;search;search:tap;search:drag:0:120;search:drag:12;"
        "search:value:abc;search:value;search:value:2.5;search:toggle:TRUE;search:toggle:true;"
        "search:select:2;search:select:-1;search:select:x;search:select:;search:select:99999999999999999999;"
        "search:unknown:1");
    // An index that is negative, not a number, empty or too large for 64 bits is sent as the
    // largest 64-bit value.
    const std::string all = std::to_string(UINT64_MAX);
    // A drag becomes three events with phases 0, 1 and 2. It starts at the centre, so "0:120"
    // moves from 50, 20 to 50, 140; with one number missing, as in "12", both distances are 0. An
    // unreadable or missing value is 0, and only lower-case "true" switches a toggle on.
    EXPECT_THAT(
        search->lines,
        ElementsAre("text a:b", "press", "tap 50 20", "drag 50 20 0 0 0", "drag 50 140 0 120 1", "drag 50 140 0 120 2",
                    "drag 50 20 0 0 0", "drag 50 20 0 0 1", "drag 50 20 0 0 2", "value 0", "value 2.5", "toggle 0",
                    "toggle 1", "select 2", "select " + all, "select " + all, "select " + all, "select " + all));
    // The text action also changes the native field, besides sending its event.
    const auto* update = fake->updates.back().get<PiecePropUpdate>();
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(std::get<PiecePropUpdate::Text>(update->value).text, "a:b");
}

TEST_F(AutodriveTest, MissingIdsAndFramesAreSkippedAndLogged) {
    LogCapture log;
    const auto floating = element("floating", false);
    app_autodrive("nobody:press;floating:tap;floating:drag:1:1;floating:press");
    // A tap or drag takes its point from the frame, so without one it is dropped; a press needs no
    // point and arrives.
    EXPECT_THAT(floating->lines, ElementsAre("press"));
    // Only the unknown id is logged, while the two commands without a frame leave no record.
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].message, "vuro autodrive: id \"nobody\" not found");
}

TEST_F(AutodriveTest, ShotsKeepEveryColonOfThePathAndLogFailures) {
    testing::TempDir dir;
    const std::string path = (dir.path() / "a:b.png").string();
    app_autodrive("shot:" + path);
    EXPECT_EQ(read_file(path).value_or(""), std::string("\x89PNG"));
    // Started after the successful shot, so the count covers the failing one alone.
    LogCapture log;
    fake->capture = std::unexpected(std::string("no window"));
    app_autodrive("shot:" + path);
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].message, "vuro autodrive: snapshot failed: no window");
}

}  // namespace
}  // namespace autodrive_test
}  // namespace vuro
