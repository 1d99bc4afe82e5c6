// The shared record of one exchange and the operations that drive it. Every
// decision is taken under the record's lock and turns into a list of actions
// (transport calls, deliveries, wakes, hook questions) carried out after the
// lock is released, so any callee may call back into the exchange.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

#include "vuro/http/auth.hpp"
#include "vuro/http/client.hpp"
#include "vuro/http/exchange.hpp"
#include "vuro/http/prompts.hpp"

namespace vuro::http::detail {

enum class Phase : std::uint8_t { AwaitingHead, Streaming, Finished };

using HeadCompletion = OnceFn<void(HeadResult)>;

// How the body ends; the reader takes it once.
struct BodyTerminal {
    enum class Kind : std::uint8_t { Open, Ended, Failed };
    Kind kind = Kind::Open;
    std::optional<HttpError> error;
};

// A push-mode consumer of the body: answers false to stop.
class BodySink {
public:
    virtual ~BodySink() = default;
    virtual bool take(BodyChunk item) = 0;
};

struct GrantOp {
    std::uint32_t n = 0;
};
struct VerdictOp {
    std::uint64_t id = 0;
    TransportVerdict verdict;
};
using PendingOp = std::variant<GrantOp, VerdictOp>;

struct PendingPrompt {
    struct SignIn {
        TransportHead head;
        Challenge challenge;
        ChallengeInfo info;
        url::Url url;
    };
    struct Redirect {
        TransportHead head;
        HttpRequest request;
    };
    struct TransportSignIn {
        std::uint64_t question_id = 0;
    };
    struct TrustReview {
        std::uint64_t question_id = 0;
    };
    std::variant<SignIn, Redirect, TransportSignIn, TrustReview> question;
    std::uint64_t id = 0;
    std::optional<std::uint64_t> timer;

    // Whether the prompt holds a response that may still be delivered.
    bool holds_response() const {
        return std::holds_alternative<SignIn>(question) || std::holds_alternative<Redirect>(question);
    }
};

namespace action {
struct GrantCredit {
    std::shared_ptr<RequestHandle> handle;
    std::uint32_t n = 0;
};
struct SendVerdict {
    std::shared_ptr<RequestHandle> handle;
    std::uint64_t id = 0;
    TransportVerdict verdict;
};
struct CancelTransport {
    std::shared_ptr<RequestHandle> handle;
};
struct StartAttempt {};
struct DeliverHead {
    HeadCompletion completion;
    TransportHead head;
};
struct DeliverError {
    HeadCompletion completion;
    HttpError error;
};
struct Wake {
    Waker waker;
};
struct PumpBodySink {};
template <class Question, class Hook>
struct Ask {
    Question question;
    Hook hook;
    std::uint64_t id = 0;
};
struct CancelTimer {
    std::uint64_t id = 0;
};
struct NotifyUploadProgress {
    UploadObserver observer;
    std::uint64_t sent = 0;
    std::optional<std::uint64_t> total;
};
}  // namespace action

using Action = std::variant<action::GrantCredit, action::SendVerdict, action::CancelTransport, action::StartAttempt,
                            action::DeliverHead, action::DeliverError, action::Wake, action::PumpBodySink,
                            action::Ask<RedirectQuestion, RedirectHook>, action::Ask<ChallengeInfo, SignInHook>,
                            action::Ask<ServerTrust, TrustHook>, action::CancelTimer, action::NotifyUploadProgress>;
using Actions = std::vector<Action>;

class ExchangeState final : public PromptTarget, public std::enable_shared_from_this<ExchangeState> {
public:
    ExchangeState(HttpClientRef snapshot, HttpRequest request, HeadCompletion completion)
        : snapshot(std::move(snapshot)), request(std::move(request)), completion(std::move(completion)) {}

    // A hook's answer, or NoAnswer from the question's time-out.
    void answer_prompt(std::uint64_t id, PromptAnswer answer) override;

    const HttpClientRef snapshot;

    std::mutex lock;
    std::optional<std::uint64_t> content_length;
    std::optional<std::uint64_t> timeout_timer;
    std::optional<ExchangeReportRecord> report;
    HttpRequest request;
    std::vector<PendingOp> pending_ops;
    std::deque<Bytes> chunks;
    BodyTerminal terminal;
    std::optional<Waker> waker;
    std::unique_ptr<BodySink> body_sink;
    std::uint32_t credits = 0;
    bool reader_ended = false;
    bool pumping = false;
    std::vector<PendingPrompt> prompts;
    std::optional<AuthCacheEntry> auth_pending;
    std::uint64_t generation = 0;
    std::shared_ptr<RequestHandle> transport_request;
    HeadCompletion completion;
    std::uint64_t body_bytes = 0;
    std::uint64_t next_prompt_id = 1;
    std::uint32_t redirects = 0;
    std::uint32_t auth_attempts = 0;
    bool transport_done = false;
    bool prompts_declined = false;
    Phase phase = Phase::AwaitingHead;
};

using ExchangeRef = std::shared_ptr<ExchangeState>;

// Creates the exchange and starts its first attempt on the calling thread.
ExchangeRef exchange_start(const HttpClientRef& client, HttpRequest request, HeadCompletion completion);
void exchange_run_actions(const ExchangeRef& exchange, Actions actions);
// The caller gives up: the completion and the body sink are dropped uncalled.
void exchange_cancel(const ExchangeRef& exchange);
void exchange_finish(const ExchangeRef& exchange);
void exchange_fail_now(const ExchangeRef& exchange, HttpError error);
// Installs `sink` (dropping one installed before) and pumps it.
void exchange_install_body_sink(const ExchangeRef& exchange, std::unique_ptr<BodySink> sink);
std::optional<ExchangeReportRecord> exchange_take_report(ExchangeState& exchange);
// With the lock held: grants credit so queued chunks plus credits come to four.
void exchange_top_up_credit(ExchangeState& state, Actions& actions);

}  // namespace vuro::http::detail
