/*
 * Checks the path from an intercepted request to the answer given to the host.
 * intercept_resource_request decides at once whether the address is ours and whether a filter
 * blocks it; otherwise the handler's work is queued, and its completion is handed to the request's
 * post. The recording request keeps that completion in a shared Outcome, and the test runs it to
 * make respond happen. If the post is refused, the request fails instead.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "vuro/webview/content_filter.hpp"
#include "vuro/webview/resource_host.hpp"
#include "vuro/webview/resource_interception.hpp"

namespace resource_interception_test {
namespace {

using namespace vuro::webview;

// What the host did with one request, shared with the test across threads.
struct Outcome {
    // Guards the members below, which the recording request changes from whichever thread calls
    // it.
    std::mutex lock;
    // Signalled by a successful post and by a failure, but not by a response, so tests wait for
    // one of those two.
    std::condition_variable changed;
    std::vector<vuro::OnceFn<void()>> posted;
    std::optional<std::string> answer;  // "status reason|headers|body"
    bool failed = false;
    // Set before the request is issued, to act as a host that can no longer take tasks.
    bool refuse_posts = false;

    // The condition is evaluated with the lock held, so it may read the members but must not lock
    // again.
    template <class P>
    void wait(P done) {
        std::unique_lock guard(lock);
        changed.wait(guard, done);
    }
};

class RecordingRequest final : public InterceptedResource {
public:
    // The interception owns the request object and may destroy it before the test looks, so the
    // results live in a shared Outcome.
    explicit RecordingRequest(std::shared_ptr<Outcome> outcome) : outcome_(std::move(outcome)) {}

    bool post(vuro::OnceFn<void()> task) override {
        std::scoped_lock guard(outcome_->lock);
        // A refused task is not stored; it is destroyed unrun, and the false result is what leads
        // to fail.
        if (outcome_->refuse_posts) return false;
        outcome_->posted.push_back(std::move(task));
        outcome_->changed.notify_all();
        return true;
    }
    void respond(std::uint16_t status, std::string_view reason, std::string_view headers,
                 std::span<const std::uint8_t> body) override {
        // The pieces are copied into one string, so nothing borrowed by the call's views is kept
        // afterwards.
        std::scoped_lock guard(outcome_->lock);
        outcome_->answer = std::to_string(status) + " " + std::string(reason) + "|" + std::string(headers) + "|" +
                           std::string(body.begin(), body.end());
    }
    void fail() override {
        std::scoped_lock guard(outcome_->lock);
        outcome_->failed = true;
        outcome_->changed.notify_all();
    }

private:
    std::shared_ptr<Outcome> outcome_;
};

struct Served {
    int calls = 0;
    ResourceRegistration registration = register_resource_handler([this](ResourceRequest) {
        ++calls;
        ResourceResponse answer;
        answer.content_type = "text/css";
        answer.body = std::make_shared<const std::string>("a{}");
        return answer;
    });

    // Token 0 stands for no filter. The method is left empty, and the first test below still gets
    // a 200.
    Interception intercept(std::string tail, const std::shared_ptr<Outcome>& outcome, std::uint64_t token = 0) {
        const std::string url = registration.base_url() + tail;
        ResourceRequestInfo info{registration.id(), token, url, "", "", 2, false};
        return intercept_resource_request(info, std::make_unique<RecordingRequest>(outcome));
    }
};

TEST(ResourceInterception, AnswerComesBackOnThePostedCompletion) {
    Served served;
    auto outcome = std::make_shared<Outcome>();
    EXPECT_EQ(served.intercept("site.css", outcome), Interception::Queued);
    // The completion arrives from another thread, so it must be waited for before it is taken out.
    outcome->wait([&] { return !outcome->posted.empty(); });
    vuro::OnceFn<void()> completion = std::move(outcome->posted.front());
    // Only this call produces the response, on the test's own thread.
    completion();
    // Content-Type follows the host headers as the last line, and each line, including the last,
    // ends in CRLF.
    EXPECT_EQ(*outcome->answer,
              "200 Resource|Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nAccept-Ranges: bytes\r\n"
              "Content-Length: 3\r\nContent-Type: text/css\r\n|a{}");
    EXPECT_FALSE(outcome->failed);
}

TEST(ResourceInterception, RefusalsCarryOnlyTheContentTypeLine) {
    auto outcome = std::make_shared<Outcome>();
    // No registration has id 0. The refusal still takes the queued route, so it too needs its
    // completion run.
    ResourceRequestInfo info{0, 0, "https://vuro-resource.invalid/0/x", "GET", "", 2, false};
    EXPECT_EQ(intercept_resource_request(info, std::make_unique<RecordingRequest>(outcome)), Interception::Queued);
    outcome->wait([&] { return !outcome->posted.empty(); });
    vuro::OnceFn<void()> completion = std::move(outcome->posted.front());
    completion();
    EXPECT_EQ(*outcome->answer, "410 Resource|Content-Type: text/plain\r\n|");
}

TEST(ResourceInterception, UnpostableCompletionFailsTheRequest) {
    Served served;
    auto outcome = std::make_shared<Outcome>();
    outcome->refuse_posts = true;
    EXPECT_EQ(served.intercept("site.css", outcome), Interception::Queued);
    // No completion can arrive here, so the wait is for the failure itself.
    outcome->wait([&] { return outcome->failed; });
    EXPECT_FALSE(outcome->answer.has_value());
}

TEST(ResourceInterception, BlockedRequestsNeverReachTheHandler) {
    Served served;
    // This filter blocks whatever it is asked about; the request finds it through the token.
    auto filter = std::make_shared<ContentFilter>([](const ContentRequest&) { return true; }, nullptr, false);
    const std::uint64_t token = content_filter_register(filter);
    auto outcome = std::make_shared<Outcome>();
    EXPECT_EQ(served.intercept("ad.js", outcome, token), Interception::Blocked);
    // A blocked request is answered inside the call, so there is no wait and no completion, and
    // the headers and body are empty.
    EXPECT_EQ(*outcome->answer, "403 Blocked||");
    EXPECT_EQ(served.calls, 0);
}

TEST(ResourceInterception, OtherAddressesAreLeftAlone) {
    auto outcome = std::make_shared<Outcome>();
    // The host only begins like ours, so a comparison that stopped at "invalid" would wrongly
    // claim it. A request that is not ours must be neither answered nor failed.
    ResourceRequestInfo info{1, 0, "https://vuro-resource.invalidx/1/", "GET", "", 2, false};
    EXPECT_EQ(intercept_resource_request(info, std::make_unique<RecordingRequest>(outcome)), Interception::NotOurs);
    EXPECT_FALSE(outcome->answer.has_value());
    EXPECT_FALSE(outcome->failed);
}

}  // namespace
}  // namespace resource_interception_test
