/*
 * Follows prompts and notices from the JSON text to the handler or default dialog, and back to the
 * answer sent to the host. A report is dispatched against a command target, and the test then
 * reads the PromptAnswer commands recorded by the view tree. Default dialogs add two steps: the
 * test delivers a closing to the pending presentation, then runs the posted work before it looks
 * for the answer. That posted queue is shared by the whole process, so tests that use it clear it
 * first. The answer writer and the accept filter are checked directly, without a view.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "posted_work.hpp"
#include "view_tree.hpp"
#include "vuro/core/presentation.hpp"
#include "vuro/webview/prompts.hpp"

namespace prompts_test {
namespace {

using namespace vuro;
using namespace vuro::webview;

TEST(PromptAnswerText, WritesOnlyThePresentMembersInOrder) {
    PromptAnswer sign_in;
    sign_in.ok = true;
    sign_in.user = "me";
    sign_in.password = "p\"w";
    PromptAnswer files;
    files.ok = true;
    files.paths = {"/a b", "C:\\x"};
    PromptAnswer typed;
    typed.ok = true;
    // A text that was set but is empty must still be written, so the page can tell an empty entry
    // from no entry. The default answer below writes no text member.
    typed.text = "";
    EXPECT_EQ(write_prompt_answer(PromptAnswer{}), R"({"ok":false})");
    EXPECT_EQ(write_prompt_answer(sign_in), R"({"ok":true,"user":"me","password":"p\"w"})");
    EXPECT_EQ(write_prompt_answer(files), R"({"ok":true,"paths":["/a b","C:\\x"]})");
    EXPECT_EQ(write_prompt_answer(typed), R"({"ok":true,"text":""})");
}

TEST(AcceptFilters, KnownTypesBecomeExtensionsAndAnUnknownOneRemovesTheFilter) {
    using List = std::vector<std::string>;
    struct Case {
        List accept;
        List expected;
    };
    // One element may hold several types separated by commas; these are trimmed, lower-cased and
    // added without duplicates in first-seen order. So "image/png, .JPG" gives png and jpg, and
    // "image/jpeg" then adds only jpeg. One unknown type empties the whole list, even when another
    // type beside it is known, so the chooser is not narrowed to part of what the page asked for.
    const std::vector<Case> cases = {
        {{"image/*"}, {"png", "jpg", "jpeg", "gif", "webp", "heic", "bmp", "svg"}},
        {{"image/png, .JPG", "image/jpeg"}, {"png", "jpg", "jpeg"}},
        {{"image/*", "image/png"}, {"png", "jpg", "jpeg", "gif", "webp", "heic", "bmp", "svg"}},
        {{"image/png", "video/mp4"}, {}},
        {{".png", ".exe"}, {}},
        {{" , "}, {}},
        {{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(accept_filter_extensions(c.accept), c.expected) << ::testing::PrintToString(c.accept);
}

// The base class is built first, so its view already exists when the target is initialized from
// it.
struct PromptFixture : vuro::webview::testing::ViewTree {
    WebCommandTarget target{view, false};
    // Gives each recorded answer as "id json" in sending order, so one comparison covers the ids,
    // the contents and the number of answers.
    std::vector<std::string> answers() const {
        std::vector<std::string> out;
        for (const auto& answer : sent_of<WebCommand::PromptAnswer>()) {
            out.push_back(std::to_string(answer.request_id) + " " + answer.answer_json);
        }
        return out;
    }
};

TEST_F(PromptFixture, EveryReportGetsOneAnswer) {
    PromptHandlers handlers;
    std::vector<DownloadRequest> downloads;
    // The handler lets its responder go without using it; request 2 must still be answered, with a
    // refusal.
    handlers.on_download = [&](DownloadRequest request, PromptResponder) { downloads.push_back(request); };

    // With no auth handler set, request 1 is refused. The unknown kind sends nothing, although its
    // text has an id, and neither does the report whose target is built with true.
    webview_prompt_dispatch(handlers, R"({"kind":"auth","id":1,"host":"h"})", target);
    webview_prompt_dispatch(handlers, R"({"kind":"download","id":2,"name":"../x/ report.pdf  ","size":-1})", target);
    webview_prompt_dispatch(handlers, R"({"kind":"nonsense","id":3})", target);
    webview_prompt_dispatch(handlers, R"({"kind":"auth","id":4})", WebCommandTarget{view, true});

    EXPECT_EQ(answers(), (std::vector<std::string>{R"(1 {"ok":false})", R"(2 {"ok":false})"}));
    ASSERT_EQ(downloads.size(), 1U);
    // The suggested name comes from outside, so its directories and surrounding spaces are
    // removed: "../x/ report.pdf  " becomes "report.pdf". A size of -1 reaches the handler as no
    // size.
    EXPECT_EQ(downloads[0].name, "report.pdf");
    EXPECT_EQ(downloads[0].size, std::nullopt);
}

TEST_F(PromptFixture, TheDefaultConfirmIsTitledByThePageHost) {
    auto& posted = vuro::webview::testing::PostedWork::installed();
    // Drops work that an earlier test in this process may have left in the shared queues.
    posted.clear();
    webview_prompt_dispatch(
        {}, R"({"kind":"dialog","id":9,"dialog":"confirm","message":"Sure?","url":"https://a.test:8443/p"})", target);
    const auto pending = app_present_newest_pending();
    ASSERT_TRUE(pending.has_value());
    const auto& dialog = std::get<PresentSpec::Dialog>(pending->second.value);
    // The title is the host alone, without scheme, port or path.
    EXPECT_EQ(dialog.title, "a.test");
    EXPECT_EQ(dialog.message, "Sure?");
    ASSERT_EQ(dialog.buttons.size(), 2U);
    EXPECT_EQ(dialog.buttons[0].role, 1);  // cancelling first

    // Button 1 is the accepting one, since button 0 cancels. The queue must run before the answer
    // is looked for.
    app_present_deliver(pending->first, PresentAnswer{PresentAnswer::Button{1}});
    posted.run_now();
    EXPECT_EQ(answers(), std::vector<std::string>{R"(9 {"ok":true})"});
}

// The alert closes with its own OK button (it had none, so a person with
// the mouse could close it only through a window manager's close box), and
// however it closes the page goes on.
TEST_F(PromptFixture, TheDefaultAlertHasAnOkButtonAndAlwaysAccepts) {
    auto& posted = vuro::webview::testing::PostedWork::installed();
    posted.clear();
    const PresentAnswer closings[] = {PresentAnswer{PresentAnswer::Button{0}},
                                      PresentAnswer{PresentAnswer::Dismissed{}}};
    // The loop index doubles as the request id, so the answers show which closing produced each
    // one.
    for (std::size_t i = 0; i < std::size(closings); ++i) {
        webview_prompt_dispatch(
            {}, R"({"kind":"dialog","id":)" + std::to_string(i) + R"(,"dialog":"alert","message":"Saved"})", target);
        const auto pending = app_present_newest_pending();
        ASSERT_TRUE(pending.has_value());
        const auto& dialog = std::get<PresentSpec::Dialog>(pending->second.value);
        // This report has no url to take a host from, and the message stands as the title.
        EXPECT_EQ(dialog.title, "Saved");
        ASSERT_EQ(dialog.buttons.size(), 1U);
        EXPECT_FALSE(dialog.buttons[0].label.empty());
        app_present_deliver(pending->first, closings[i]);
        posted.run_now();
    }
    EXPECT_EQ(answers(), (std::vector<std::string>{R"(0 {"ok":true})", R"(1 {"ok":true})"}));
}

TEST(Notices, ReachOnlyTheirHandler) {
    PromptHandlers handlers;
    std::vector<std::string> seen;
    handlers.on_load_error = [&](LoadError error) {
        seen.push_back("load " + error.url + " " + std::to_string(error.code));
    };
    handlers.on_renderer_gone = [&](bool crashed) { seen.push_back(crashed ? "crashed" : "gone"); };
    handlers.on_zoom_steps = [&](std::int64_t steps) { seen.push_back("zoom " + std::to_string(steps)); };
    // A renderer-gone notice without its flag counts as not crashed. The unknown error "bad" and
    // the zoom of 0 steps call no handler, so five notices leave three entries.
    webview_notice_dispatch(handlers, R"({"kind":"renderer-gone"})");
    webview_notice_dispatch(handlers, R"({"kind":"load-error","error":"offline"})");
    webview_notice_dispatch(handlers, R"({"kind":"load-error","error":"bad"})");
    webview_notice_dispatch(handlers, R"({"kind":"zoom","steps":0})");
    webview_notice_dispatch(handlers, R"({"kind":"zoom","steps":-1})");
    // "load  0" has two spaces because the url between them is empty.
    EXPECT_EQ(seen, (std::vector<std::string>{"gone", "load  0", "zoom -1"}));
}

}  // namespace
}  // namespace prompts_test
