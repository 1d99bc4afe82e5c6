/*
 * Checks the life of a presentation request from its creation to an answer or its abandonment. A
 * PresentRequest works like a future: in native mode its first poll asks the backend to show the
 * dialog, and a later poll yields the answer. That answer comes either from a native result posted
 * through the tree driver or from app_present_respond. Pending requests and the dialog mode are
 * kept in the thread's core state, so the fixture resets both around each test.
 */
#include "vuro/core/presentation.hpp"

#include <memory>
#include <thread>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host_fixture.hpp"
#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/testing/support.hpp"

namespace vuro {
namespace presentation_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using testing::CountingWaker;

PresentSpec dialog(std::string title) {
    return {PresentSpec::Dialog{std::move(title), {{"Cancel", 1}, {"OK", 0}}, std::nullopt}};
}
std::string title_of(const PresentSpec& spec) { return std::get<PresentSpec::Dialog>(spec.value).title; }
// Meant for a ready poll answered by a button; std::get throws for another kind of answer.
std::uint64_t button_of(Poll<PresentAnswer> poll) { return std::get<PresentAnswer::Button>(poll.take().value).index; }

class PresentationTest : public ::testing::Test {
protected:
    PresentationTest() {
        fake = testing::install_fake_tree();
        app_present_install_turn_service();
        // 2 marks the mode as undecided, so the next query reads the environment variable again,
        // which the following line makes unset.
        tree_core_state().dialog_mode = 2;
        env.unset("VURO_TEST_DIALOGS");
        // Drops the calls made while the tree was installed, so a test sees just its own.
        fake->clear_calls();
    }
    ~PresentationTest() override {
        // The service and the leftover requests are taken out of the thread's state before the
        // tree goes, so the next test on this thread inherits neither.
        tree_set_turn_service(TurnService::Presentation, {});
        tree_core_state().presentations.borrow_mut()->clear();
        tree_install(nullptr);
    }

    // The same waker serves all requests of a test, so wakes counts their wake-ups together.
    Poll<PresentAnswer> poll(PresentRequest& request) {
        Context cx(waker);
        return request.poll(cx);
    }
    // Lists the presents first and the dismissals after them, whatever order they were made in.
    // Expected lists must follow that grouping and cannot prove how the two kinds interleave.
    std::vector<std::string> presenter_calls() const {
        std::vector<std::string> calls = fake->calls_of("tk_present");
        for (std::string& call : fake->calls_of("xaml_dismiss")) calls.push_back(std::move(call));
        return calls;
    }

    // How the presenter was asked to show a dialog over the window with that content view.
    static std::string shown_over(std::uint64_t id, std::string_view view) {
        return fmt::format("tk_present({}, kind 0, {})", id, view);
    }

    FakeBackend* fake = nullptr;
    std::string main_view_ = "h1";  // the first view the fake made, the main root's
    testing::ScopedEnv env;
    std::shared_ptr<CountingWaker> wakes = std::make_shared<CountingWaker>();
    Waker waker = Waker::from_shared(wakes);
};

TEST_F(PresentationTest, NativeRequestsAreShownAndAnsweredByTheirResults) {
    PresentRequest first = app_present_request_new(dialog("first"));
    PresentRequest second = app_present_request_new(dialog("second"));
    EXPECT_EQ(second.id(), first.id() + 1);
    EXPECT_THAT(presenter_calls(), IsEmpty());  // nothing before the first poll

    EXPECT_TRUE(poll(first).is_pending());
    EXPECT_TRUE(poll(second).is_pending());
    EXPECT_TRUE(poll(second).is_pending());  // shown once
    EXPECT_EQ(app_present_newest_pending()->first, second.id());
    EXPECT_EQ(title_of(app_present_oldest_pending()->second), "first");

    // A native result arrives through the tree driver.
    tree_post_node_event(kNoNodePacked, PieceEvent::PresentationResult{{PresentAnswer::Button{1}}, second.id()});
    // Just the second request was answered, and repeated polls did not add wake-ups of their own.
    EXPECT_EQ(wakes->wakes, 1);
    EXPECT_EQ(button_of(poll(second)), 1U);
    // Taking the answer ends the request, so there is no flag left to report, neither true nor
    // false.
    EXPECT_EQ(app_present_pending_native_flag(second.id()), std::nullopt);

    // Automation answers the other one; the native dialog is closed, and its
    // late native result is ignored.
    EXPECT_TRUE(app_present_respond(first.id(), {PresentAnswer::Button{0}}));
    // The first answer wins: Button 0 is kept although Dismissed arrives before the request is
    // polled again.
    app_present_deliver(first.id(), {PresentAnswer::Dismissed{}});
    EXPECT_EQ(button_of(poll(first)), 0U);
    EXPECT_FALSE(app_present_respond(first.id(), {PresentAnswer::Dismissed{}}));
    EXPECT_THAT(presenter_calls(), ElementsAre(shown_over(first.id(), main_view_), shown_over(second.id(), main_view_),
                                               fmt::format("xaml_dismiss({})", first.id())));
    EXPECT_EQ(app_present_pending_count(), 0U);
}

// A request names the window it stands over, whichever window is in front;
// one for a window that went is shown over none, which answers it at once.
TEST_F(PresentationTest, ARequestIsShownOverTheWindowItNames) {
    const auto opened = tree_open_window({"Settings", 300, 200}, 1);
    const NodeId settings = std::get<OpenWindowResult::Opened>(opened.value).root;
    const std::string opening = fake->calls_of("tk_open_window").back();
    // Takes the text after the last space of the recorded call as the handle of the new window's
    // view, so this depends on how the fake writes that call.
    const std::string settings_view = opening.substr(opening.rfind(' ') + 1);
    fake->clear_calls();
    PresentRequest page_alert = app_present_request_new(dialog("Leave page?"));
    PresentRequest clear_data = app_present_request_over(settings, dialog("Clear website data?"));
    PresentRequest main_named = app_present_request_over(tree_root_node(), dialog("Quit?"));
    (void)poll(page_alert);
    (void)poll(clear_data);
    (void)poll(main_named);
    // The window goes before late is created. Its dialog is then shown over h0, not over the main
    // view h1 that page_alert gets for naming no window.
    tree_remove_root(settings);
    PresentRequest late = app_present_request_over(settings, dialog("Reset?"));
    (void)poll(late);
    EXPECT_THAT(fake->calls_of("tk_present"),
                ElementsAre(shown_over(page_alert.id(), main_view_), shown_over(clear_data.id(), settings_view),
                            shown_over(main_named.id(), main_view_), shown_over(late.id(), "h0")));
}

TEST_F(PresentationTest, ScriptedRequestsWaitForAutomationAndAreNeverShown) {
    env.set("VURO_TEST_DIALOGS", "scripted");
    PresentRequest request = app_present_request_new(dialog("Clear history?"));
    EXPECT_TRUE(poll(request).is_pending());
    // false means pending but not shown natively; nullopt would mean that the request is not
    // pending at all.
    EXPECT_EQ(app_present_pending_native_flag(request.id()), false);
    EXPECT_TRUE(app_present_respond(request.id(), {PresentAnswer::Text{"typed"}}));
    EXPECT_EQ(std::get<PresentAnswer::Text>(poll(request).take().value).text, "typed");
    EXPECT_THAT(presenter_calls(), IsEmpty());
}

TEST_F(PresentationTest, ADroppedRequestLeavesNothingBehind) {
    std::uint64_t dropped_id = 0;
    {
        // It was never shown, so dropping it must not send a dismissal. The expected calls below
        // concern the other request alone.
        PresentRequest never_polled = app_present_request_new(dialog("a"));
        PresentRequest dropped = app_present_request_new(dialog("b"));
        EXPECT_TRUE(poll(dropped).is_pending());
        dropped_id = dropped.id();
        // If the source still owned the dialog after the move, leaving this block would dismiss it
        // twice.
        PresentRequest moved = std::move(dropped);  // the moved-from request owns nothing
    }
    EXPECT_EQ(app_present_pending_count(), 0U);
    EXPECT_THAT(presenter_calls(),
                ElementsAre(shown_over(dropped_id, main_view_), fmt::format("xaml_dismiss({})", dropped_id)));
    // Its answer reaches no one.
    EXPECT_FALSE(app_present_respond(dropped_id, {PresentAnswer::Dismissed{}}));

    // Many abandoned dialogs do not pile up.
    for (int i = 0; i < 100; ++i) {
        // Destroyed at the end of each turn, so 100 dialogs are shown and abandoned one after the
        // other.
        PresentRequest request = app_present_request_new(dialog("again"));
        (void)poll(request);
    }
    EXPECT_EQ(app_present_pending_count(), 0U);
}

TEST_F(PresentationTest, TheDialogModeIsDecidedOnceAndChangesOnlyWithNothingPending) {
    // Just the exact word scripted selects scripted mode. A capital letter or a leading space
    // counts as native, as does an unset variable.
    const std::pair<std::optional<std::string>, DialogMode> cases[] = {
        {std::nullopt, DialogMode::Native},
        {"scripted", DialogMode::Scripted},
        {"Scripted", DialogMode::Native},
        {" scripted", DialogMode::Native},
    };
    for (const auto& [value, mode] : cases) {
        SCOPED_TRACE(value.value_or("(unset)"));
        env.assign("VURO_TEST_DIALOGS", value);
        // Without this reset the mode decided for the previous case would stay in force.
        tree_core_state().dialog_mode = 2;
        EXPECT_EQ(app_dialog_mode(), mode);
        // Switches the variable to the opposite setting, so a second read of the environment would
        // change the result and fail the next check.
        env.set("VURO_TEST_DIALOGS", mode == DialogMode::Native ? "scripted" : "native");
        EXPECT_EQ(app_dialog_mode(), mode);  // read once
    }

    PresentRequest request = app_present_request_new(dialog("waiting"));
    (void)poll(request);
    // The last case left the mode at native, so scripted is a real change and is refused with a
    // message while the request waits. Setting native again changes nothing and is allowed.
    EXPECT_EQ(app_set_dialog_mode(DialogMode::Scripted),
              "answer pending dialogs with respond before changing dialog_mode");
    EXPECT_EQ(app_set_dialog_mode(DialogMode::Native), std::nullopt);
    // Answering is enough to unblock the change; the request need not be polled again first.
    EXPECT_TRUE(app_present_respond(request.id(), {PresentAnswer::Dismissed{}}));
    EXPECT_EQ(app_set_dialog_mode(DialogMode::Scripted), std::nullopt);
    EXPECT_EQ(app_dialog_mode(), DialogMode::Scripted);
}

// The ids are counted per thread, so a new thread gives 1 and 2 however many requests the main
// thread has made. No tree is installed there, and none is needed, because the requests are
// created but never polled. The join makes sure both ids are written before they are compared.
TEST(PresentationIdsTest, EachThreadCountsItsRequestsFromOne) {
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    std::thread([&] {
        first = app_present_request_new(dialog("a")).id();
        second = app_present_request_new(dialog("b")).id();
    }).join();
    EXPECT_EQ(first, 1U);
    EXPECT_EQ(second, 2U);
}

}  // namespace
}  // namespace presentation_test
}  // namespace vuro
