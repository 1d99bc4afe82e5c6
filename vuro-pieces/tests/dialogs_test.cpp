// Dialogs: what each presents, and how the answer that resumes the awaiting
// task maps to its result.
#include <optional>
#include <string>
#include <vector>

#include "pieces_fixture.hpp"
#include "vuro/core/main_tasks.hpp"
#include "vuro/core/presentation.hpp"
#include "vuro/pieces/menus/dialogs.hpp"

namespace vuro::pieces {
namespace dialogs_test {
namespace {

using testing::PiecesTest;
using Paths = std::vector<std::string>;

// Drives a dialog's task by hand: a test names the answer and gets the mapped result, without a
// task runner in between.
class DialogsTest : public PiecesTest {
protected:
    // Polls the task until it waits, answers the presentation it made, and
    // polls it once more; the result must then be ready.
    template <class T>
    T answer(Task<T> task, PresentAnswer reply, PresentSpec* presented = nullptr) {
        // The waker does nothing, so the task moves on just when it is polled here.
        Waker waker = Waker::noop();
        Context cx(waker);
        EXPECT_TRUE(task.poll(cx).is_pending());
        auto pending = app_present_newest_pending();
        EXPECT_TRUE(pending);
        // The expectation above does not end the function, so this return keeps an empty optional
        // from being dereferenced.
        if (!pending) return T{};
        if (presented != nullptr) *presented = pending->second;
        app_present_deliver(pending->first, std::move(reply));
        Poll<T> done = task.poll(cx);
        EXPECT_TRUE(done.is_ready());
        // Nothing may stay pending, or the next call could find an old presentation as the newest
        // one.
        EXPECT_EQ(app_present_pending_count(), 0u);
        return done.is_ready() ? done.take() : T{};
    }
    // The index counts the presented buttons from 0, so in a confirmation 0 is "Cancel" and 1 is
    // "OK".
    static PresentAnswer button(std::uint64_t index) { return {PresentAnswer::Button{index}}; }
    static PresentAnswer text(std::string t) { return {PresentAnswer::Text{std::move(t)}}; }
    static PresentAnswer paths(Paths p) { return {PresentAnswer::Paths{std::move(p)}}; }
};

TEST_F(DialogsTest, ConfirmationsPresentTheirChoicesAndAnswerTrueOnlyForTheConfirmingOne) {
    PresentSpec presented;
    EXPECT_FALSE(answer(piece_confirm_future_box(piece_confirm_dialog("Delete?")), button(0), &presented));
    const auto& alert = std::get<PresentSpec::Dialog>(presented.value);
    EXPECT_EQ(alert.title, "Delete?");
    EXPECT_FALSE(alert.message);
    ASSERT_EQ(alert.buttons.size(), 2u);
    EXPECT_EQ(alert.buttons[0].label, "Cancel");
    // The roles seen in this test are 1 for the cancelling button, 0 for a plain confirmation and
    // 2 for a destructive one.
    EXPECT_EQ(alert.buttons[0].role, 1);
    EXPECT_EQ(alert.buttons[1].label, "OK");
    EXPECT_EQ(alert.buttons[1].role, 0);

    ConfirmDialog destructive = piece_confirm_set_detail(piece_confirm_dialog("Erase?"), "For good");
    destructive.destructive = true;
    EXPECT_TRUE(answer(piece_confirm_future_box(destructive), button(1), &presented));
    // Being destructive changes the role of the confirming button and not its position, so index 1
    // still means yes.
    EXPECT_EQ(std::get<PresentSpec::Dialog>(presented.value).buttons[1].role, 2);
    EXPECT_EQ(std::get<PresentSpec::Dialog>(presented.value).message, "For good");
    // An answer of another kind counts as no, even with a text that reads like consent; the same
    // holds for a dismissal.
    EXPECT_FALSE(answer(piece_confirm_future_box(piece_confirm_dialog("?")), text("yes")));
    EXPECT_FALSE(answer(piece_confirm_future_box(piece_confirm_dialog("?")), {PresentAnswer::Dismissed{}}));
}

TEST_F(DialogsTest, PromptsAndFileChoosersMapTheirAnswers) {
    const PromptDialog prompt = piece_prompt_set_default_text(piece_prompt_dialog("Name"), "draft");
    // Empty text is a real answer and stays distinct from no answer: the result holds "" and is
    // not empty itself.
    EXPECT_EQ(answer(piece_dialog_prompt(prompt), text("")), std::optional<std::string>(""));
    EXPECT_EQ(answer(piece_dialog_prompt(prompt), paths({"/x"})), std::nullopt);

    PresentSpec presented;
    // Three paths come back for a chooser of one file; the first is taken and the others are
    // dropped.
    EXPECT_EQ(answer(piece_dialog_open_file(piece_open_panel_new()), paths({"/a", "/b", "/c"}), &presented), "/a");
    EXPECT_EQ(std::get<PresentSpec::FileOpen>(presented.value).title, "Open");
    EXPECT_FALSE(std::get<PresentSpec::FileOpen>(presented.value).multiple);
    EXPECT_EQ(answer(piece_dialog_open_file(piece_open_panel_new()), paths({})), std::nullopt);
    EXPECT_EQ(answer(piece_dialog_open_file(piece_open_panel_new()), button(0)), std::nullopt);
    EXPECT_EQ(answer(piece_dialog_open_files(piece_open_panel_new()), paths({"/a", "/b"}), &presented),
              (Paths{"/a", "/b"}));
    EXPECT_TRUE(std::get<PresentSpec::FileOpen>(presented.value).multiple);
    // The chooser of several files has no separate "no answer": an answer of the wrong kind gives
    // an empty list.
    EXPECT_EQ(answer(piece_dialog_open_files(piece_open_panel_new()), text("/a")), Paths{});
}

TEST_F(DialogsTest, AnAnswerResumesTheAwaitingMainTask) {
    std::optional<bool> confirmed;
    // The target is passed as a parameter and not captured. Parameters are kept in the coroutine's
    // frame, while captures live in the lambda, a temporary that is gone before the task resumes.
    const std::uint64_t task = app_spawn_local([](std::optional<bool>& out) -> Task<void> {
        out = co_await piece_confirm_future_box(piece_confirm_dialog("Quit?"));
    }(confirmed));
    EXPECT_FALSE(app_task_is_finished(task));
    // A presentation is already pending although no posted work has run, so spawning takes the
    // task to its first wait at once.
    app_present_deliver(app_present_newest_pending()->first, button(1));
    // The awaiting task continues in posted work, so this has to run before its result can be
    // checked.
    run_posted();
    EXPECT_TRUE(app_task_is_finished(task));
    EXPECT_EQ(confirmed, true);
}

TEST_F(DialogsTest, AFinishedTaskMustNotBePolledAgain) {
    Task<bool> task = piece_confirm_future_box(piece_confirm_dialog("?"));
    Waker waker = Waker::noop();
    Context cx(waker);
    (void)task.poll(cx);
    app_present_deliver(app_present_newest_pending()->first, button(1));
    EXPECT_TRUE(task.poll(cx).is_ready());
    // The result was handed out by the poll before, so another poll stops with a panic instead of
    // answering twice.
    EXPECT_THROW((void)task.poll(cx), Panic);
}

TEST_F(DialogsTest, ChooserTextsBecomeLocalPaths) {
    struct Case {
        std::string text;
        std::optional<std::string> path;
    };
    // A file URL loses its scheme and has its escapes decoded, so "%20" becomes a space. One that
    // names a host is refused, and so are other schemes and an empty one. Text without "://"
    // passes unchanged, which keeps the "C:" of a Windows path from being taken for a scheme.
    const std::vector<Case> cases{
        {"file:///home/a%20b.txt", "/home/a b.txt"}, {"file://server/share/x", std::nullopt},
        {"https://example.com/x", std::nullopt},     {"://", std::nullopt},
        {"/home/plain.txt", "/home/plain.txt"},      {"C:\\Users\\a.txt", "C:\\Users\\a.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(piece_dialog_answer_path(c.text), c.path) << c.text;
}

}  // namespace
}  // namespace dialogs_test
}  // namespace vuro::pieces
