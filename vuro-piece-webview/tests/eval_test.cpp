/*
 * Follows a script evaluation from request to answer, using a recording tree in place of a real
 * web view. A future sends an Evaluate command on its first poll, a reply is matched to it by
 * request id, and the next poll hands out the result. The tests also cover the callback and
 * service routes, the single retry after a refusal, and how a request ends when its view or its
 * future goes away. Replies are fed in by hand, so each test decides exactly when one arrives.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "view_tree.hpp"
#include "vuro/core/kind_services.hpp"
#include "vuro/core/piece_ops.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/webview/eval.hpp"
#include "vuro/webview/page_data.hpp"
#include "vuro/webview/script_text.hpp"
#include "vuro/webview/web_command.hpp"

namespace eval_test {
namespace {

using namespace vuro;
using namespace vuro::webview;

// Counts wakes so a test can tell a future that was notified from one that merely has an answer
// when polled again.
struct CountingWaker {
    int wakes = 0;
    void wake() { ++wakes; }
};

// Evaluations against the view node of a recording tree.
struct EvalFixture : vuro::webview::testing::ViewTree {
    WebViewHandle handle;
    std::shared_ptr<CountingWaker> wakes = std::make_shared<CountingWaker>();
    Waker waker = Waker::from_shared(wakes);

    // The handle reaches the view only through its node signal; a handle left without a node
    // reports the web view as gone.
    EvalFixture() {
        handle = webview_handle_new();
        handle.node.set(view);
    }

    std::vector<WebCommand::Evaluate> sent() const { return sent_of<WebCommand::Evaluate>(); }
    // "pending", the value's JSON text, or "error: " and the display text.
    std::string poll(EvalFuture& future) {
        // The context is rebuilt for each poll but always carries the same waker, so wakes add up
        // across the polls of one test.
        Context cx(waker);
        Poll<EvalResult> answer = future.poll(cx);
        if (answer.is_pending()) return "pending";
        EvalResult result = answer.take();
        return result ? *result : "error: " + eval_error_text(result.error());
    }
};

TEST_F(EvalFixture, AFutureSendsOnItsFirstPollAndCompletesWithItsReply) {
    EvalFuture future = webview_eval(handle, "document.title");
    const std::uint64_t id = future.request_id();
    // Ids are given out when a future is created, not when it sends: this second future is dropped
    // unpolled, yet takes the next id. That is also why nothing has been sent on the line below.
    EXPECT_EQ(webview_eval(handle, "x").request_id(), id + 1);
    EXPECT_TRUE(sent().empty());

    EXPECT_EQ(poll(future), "pending");
    ASSERT_EQ(sent().size(), 1U);
    EXPECT_EQ(sent()[0].request_id, id);
    EXPECT_EQ(sent()[0].script, eval_wrap_script("document.title"));

    webview_eval_reply(id, "1\x1f\"Home\"");
    // The reply itself wakes the task once; the value is only collected by the poll that follows.
    EXPECT_EQ(wakes->wakes, 1);
    EXPECT_EQ(poll(future), "\"Home\"");
}

TEST_F(EvalFixture, ARefusedEvalIsRetriedOnceAsAnExpression) {
    EvalFuture future = webview_eval(handle, "document.title");
    EXPECT_EQ(poll(future), "pending");
    webview_eval_reply(future.request_id(),
                       "0\x1fVuroEvalRefused\x1f"
                       "CSP");
    // The second send happens inside the reply call, before any further poll. It keeps the request
    // id, so the same future stays waiting, and only the wrapping of the script changes.
    ASSERT_EQ(sent().size(), 2U);
    EXPECT_EQ(sent()[1].request_id, future.request_id());
    EXPECT_EQ(sent()[1].script, eval_wrap_expression("document.title"));
    EXPECT_EQ(poll(future), "pending");

    // Refused again: nothing left to retry, the caller sees an EvalError.
    webview_eval_reply(future.request_id(),
                       "0\x1fVuroEvalRefused\x1f"
                       "CSP");
    // The internal name VuroEvalRefused is replaced by EvalError once the retry is used up, while
    // the message CSP is kept.
    EXPECT_EQ(poll(future), "error: EvalError: CSP");
    EXPECT_EQ(sent().size(), 2U);
}

TEST_F(EvalFixture, AnUnusableHandleEndsTheFutureWithoutSending) {
    WebViewHandle unavailable = webview_handle_new();
    unavailable.node.set(view);
    // The node is set as well, so this shows that the unavailable flag alone is enough to refuse,
    // with a different error from a missing view.
    unavailable.unavailable.set(true);
    EvalFuture refused = webview_eval(unavailable, "1");
    EXPECT_EQ(poll(refused), "error: javascript evaluation is unsupported here");

    EvalFuture no_view = webview_eval(webview_handle_new(), "1");
    EXPECT_EQ(poll(no_view), "error: the web view is gone");

    // The handle's signals belong to this owner and end with it. Evaluating through the dead
    // handle must give an error and not read a disposed signal as if it were live.
    const OwnerKey owner = reactive_owner_new();
    WebViewHandle disposed = with_owner(owner, [] { return webview_handle_new(); });
    reactive_owner_dispose(owner);
    EvalFuture gone = webview_eval(disposed, "1");
    EXPECT_EQ(poll(gone), "error: the web view is gone");
    EXPECT_TRUE(sent().empty());
}

TEST_F(EvalFixture, AReplyDuringTheSendIsSeenByThatPoll) {
    EvalFuture future = webview_eval(handle, "1");
    // The hook runs inside the tree call that the first poll makes, so the answer arrives before
    // that poll returns. The request must therefore be registered before sending, and the poll
    // must look for an answer afterwards; otherwise it would report pending.
    fake->during_next_call = [&] {
        webview_eval_reply(future.request_id(),
                           "0\x1f"
                           "Error\x1fno engine");
    };
    EXPECT_EQ(poll(future), "error: Error: no engine");
}

TEST_F(EvalFixture, ADroppedFutureLeavesNothingForItsLateReply) {
    std::uint64_t id = 0;
    {
        EvalFuture future = webview_eval(handle, "1");
        id = future.request_id();
        EXPECT_EQ(poll(future), "pending");
        // The route maps a waiting request id to its view. Destroying the future at the end of
        // this block removes the entry, so the late reply below finds no one to wake.
        EXPECT_EQ(webview_eval_route(id), view);
    }
    EXPECT_EQ(webview_eval_route(id), std::nullopt);
    webview_eval_reply(id,
                       "1\x1f"
                       "1");
    EXPECT_EQ(wakes->wakes, 0);
}

TEST_F(EvalFixture, UnmountingEndsEveryWaitingRequestOnce) {
    EvalFuture future = webview_eval(handle, "1");
    EXPECT_EQ(poll(future), "pending");
    std::vector<std::expected<std::string, std::string>> answers;
    // A callback request is sent at once, without a poll, and waits beside the future for the same
    // view.
    webview_eval_with_callback(view, "2", [&](auto result) { answers.push_back(result); });
    EXPECT_EQ(sent().size(), 2U);

    webview_eval_end_for_node(view);
    // The second call finds no waiting requests, so the callback still has one answer and the
    // waker one wake.
    webview_eval_end_for_node(view);
    ASSERT_EQ(answers.size(), 1U);
    EXPECT_EQ(answers[0], std::unexpected(std::string("the web view is gone")));
    EXPECT_EQ(wakes->wakes, 1);
    EXPECT_EQ(poll(future), "error: the web view is gone");
}

TEST_F(EvalFixture, TheServiceAnswersPerKind) {
    webview_register_eval_service();
    std::vector<std::expected<std::string, std::string>> answers;
    auto remember = [&](auto result) { answers.push_back(result); };

    // The service is looked up by piece kind. For the canvas kind it answers with an error
    // straight away and sends nothing.
    auto canvas = core_kind_service<EvalService>("vuro.canvas", kEvalServiceKey);
    ASSERT_TRUE(canvas);
    (*canvas)(view, "1", remember);

    auto web = core_kind_service<EvalService>("vuro.piece.webview", kEvalServiceKey);
    ASSERT_TRUE(web);
    // While the view is marked unavailable the web view service gives the same error as the
    // canvas; after the mark is forgotten, the third call is the only one that sends.
    webview_unavailable_add(view);
    (*web)(view, "1", remember);
    webview_unavailable_forget(view);
    (*web)(view, "1", remember);
    ASSERT_EQ(sent().size(), 1U);
    webview_eval_reply(sent()[0].request_id, "1\x1f[1,2]");

    ASSERT_EQ(answers.size(), 3U);
    EXPECT_EQ(answers[0], std::unexpected(std::string("javascript evaluation is unsupported here")));
    EXPECT_EQ(answers[1], answers[0]);
    EXPECT_EQ(answers[2], std::string("[1,2]"));
}

TEST_F(EvalFixture, AutomationReachesTheViewThroughItsPieceOperation) {
    webview_register_eval_service();
    std::vector<std::expected<std::string, std::string>> answers;
    // The operation's answer comes type-erased, so it has to be read back as the exact expected
    // type that the service produces.
    ASSERT_TRUE(piece_op_invoke(view, kEvalServiceKey, "document.title", [&](AnyBox answer) {
        const auto* result = answer.get<std::expected<std::string, std::string>>();
        ASSERT_NE(result, nullptr);
        answers.push_back(*result);
    }));
    ASSERT_EQ(sent().size(), 1U);
    EXPECT_EQ(sent()[0].script, eval_wrap_script("document.title"));
    webview_eval_reply(sent()[0].request_id, "1\x1f\"Home\"");
    ASSERT_EQ(answers.size(), 1U);
    EXPECT_EQ(answers[0], std::string("\"Home\""));
}

TEST_F(EvalFixture, PageDataRequestsAreSentAsTheyAreWithTheirOwnId) {
    EvalFuture future = webview_web_data_request(handle, "set-cookie", "https://a/", "k=v");
    EXPECT_EQ(poll(future), "pending");
    ASSERT_EQ(sent().size(), 1U);
    // The request goes out as prefixed JSON instead of wrapped script, with its keys in
    // alphabetical order and not in argument order.
    EXPECT_EQ(sent()[0].script, R"(vuro-web-data:{"cookie":"k=v","operation":"set-cookie","url":"https://a/"})");
    // No second attempt without eval for page data: the error stands.
    webview_eval_reply(future.request_id(), "0\x1fStorageError\x1finvalid cookie");
    EXPECT_EQ(poll(future), "error: StorageError: invalid cookie");
    EXPECT_EQ(sent().size(), 1U);
}

}  // namespace
}  // namespace eval_test
