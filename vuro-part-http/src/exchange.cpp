/*
 * Runs one HTTP exchange as a state machine that goes from AwaitingHead to Streaming to Finished,
 * and back to AwaitingHead when a redirect or sign-in needs a new attempt. Functions ending in
 * `_locked` change the shared `ExchangeState` under its lock and leave calls to hooks, completions
 * and the transport to a list of actions. `exchange_run_actions` carries that list out after the
 * lock is released, so those calls may come back in. Each attempt has a generation number, by
 * which events of a replaced attempt are dropped. Body chunks are queued against credits until the
 * reader takes them.
 */
#include <algorithm>

#include "exchange_state.hpp"
#include "vuro/async/timer_service.hpp"
#include "vuro/base/text.hpp"
#include "vuro/http/pinning.hpp"
#include "vuro/http/prepare.hpp"

namespace vuro::http::detail {

namespace {

// How many chunks may be queued or on their way at once; `exchange_top_up_credit` refills to this
// number.
constexpr std::uint32_t kCreditWindow = 4;

bool is_redirect_status(std::uint16_t status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The address the transport reports comes first, as it may differ from the one asked for. Empty
// means that neither parses.
std::optional<url::Url> response_url_of(const TransportHead& head, const HttpRequest& request) {
    if (std::optional<url::Url> url = url::Url::parse(head.url)) return url;
    return url::Url::parse(trim_white_space(request.url));
}

// The views point into `headers`, which must outlive them. A repeated name gives one entry for
// each occurrence, in order.
std::vector<std::string_view> headers_named(const HeaderList& headers, std::string_view name) {
    std::vector<std::string_view> values;
    for (const Header& h : headers) {
        if (header_name_equals(h.first, name)) values.push_back(h.second);
    }
    return values;
}

HttpRequest redirected_request(const HttpRequest& current, std::uint16_t status, const url::Url& from,
                               const url::Url& to) {
    HttpRequest next = current;
    next.url = std::string(to.href());
    bool post = current.method == HttpMethod::Post;
    // A POST answered with 302 goes on as a GET without a body, while a PUT answered with 302
    // stays a PUT. 303 turns everything but HEAD into GET; 307 and 308 keep method and body.
    if (((status == 301 || status == 302) && post) || (status == 303 && current.method != HttpMethod::Head)) {
        next.method = HttpMethod::Get;
        next.body = RequestBody::Empty{};
        http_headers_remove_class(next.headers, HeaderClass::BodyDescription);
    }
    // Credentials meant for one origin must not reach another. Scheme and port count too, so a
    // step from http to https on the same host also drops them.
    if (!(from.origin() == to.origin())) http_headers_remove_class(next.headers, HeaderClass::Credentials);
    return next;
}

void notify_reader_locked(ExchangeState& s, Actions& actions) {
    // A sink takes precedence over a waker. A waker serves once, so a reader that polls again has
    // to leave a new one.
    if (s.body_sink) {
        actions.emplace_back(action::PumpBodySink{});
    } else if (s.waker) {
        actions.emplace_back(action::Wake{std::move(*s.waker)});
        s.waker.reset();
    }
}

// Lets go of the transport, the open questions and the timers. With the prompts gone, a late
// answer finds no id in `answer_prompt` and has no effect.
void release_locked(ExchangeState& s, Actions& actions) {
    if (s.transport_request) actions.emplace_back(action::CancelTransport{std::move(s.transport_request)});
    s.transport_request.reset();
    s.pending_ops.clear();
    for (PendingPrompt& prompt : s.prompts) {
        if (prompt.timer) actions.emplace_back(action::CancelTimer{*prompt.timer});
    }
    s.prompts.clear();
    if (s.timeout_timer) actions.emplace_back(action::CancelTimer{*s.timeout_timer});
    s.timeout_timer.reset();
}

// Before the head, the completion gets the error and the exchange is over. After it, the error
// becomes the body's terminal and the phase stays Streaming, so the reader still gets the queued
// chunks first. A finished exchange ignores the error.
void fail_locked(ExchangeState& s, HttpError error, Actions& actions) {
    switch (s.phase) {
        case Phase::AwaitingHead:
            s.phase = Phase::Finished;
            release_locked(s, actions);
            if (s.completion) actions.emplace_back(action::DeliverError{std::move(s.completion), std::move(error)});
            // A moved-from callable need not be empty, and later checks of `completion` rely on it
            // being so.
            s.completion = nullptr;
            return;
        case Phase::Streaming:
            if (s.transport_request) actions.emplace_back(action::CancelTransport{std::move(s.transport_request)});
            s.transport_request.reset();
            // The first outcome stands: a time-out that fires after the body has ended does not
            // turn it into a failure.
            if (s.terminal.kind == BodyTerminal::Kind::Open && !s.reader_ended) {
                s.terminal = BodyTerminal{BodyTerminal::Kind::Failed, std::move(error)};
            }
            notify_reader_locked(s, actions);
            return;
        case Phase::Finished: return;
    }
}

void deliver_head_locked(ExchangeState& s, TransportHead head, Actions& actions) {
    s.phase = Phase::Streaming;
    s.content_length = head.content_length;
    if (s.completion) actions.emplace_back(action::DeliverHead{std::move(s.completion), std::move(head)});
    s.completion = nullptr;
    // Chunks that arrived while a prompt held the head are already in the queue and count against
    // this first grant.
    exchange_top_up_credit(s, actions);
    // The transport ended while a prompt held the head, and its end event left the terminal open.
    // It is closed here, and the reader is notified after DeliverHead, so the completion runs
    // first.
    if (s.transport_done) {
        if (s.terminal.kind == BodyTerminal::Kind::Open && !s.reader_ended) s.terminal.kind = BodyTerminal::Kind::Ended;
        notify_reader_locked(s, actions);
    }
}

// Remembers credentials that worked, then hands the head over.
void deliver_response_locked(ExchangeState& s, TransportHead head, Actions& actions) {
    // Taken out whatever the status, so credentials refused with 401 or 407 are dropped without
    // reaching the cache.
    std::optional<AuthCacheEntry> pending = std::exchange(s.auth_pending, std::nullopt);
    if (pending && head.status != 401 && head.status != 407) s.snapshot->auth_cache->commit(std::move(*pending));
    deliver_head_locked(s, std::move(head), actions);
}

// Resets what belongs to one attempt. `redirects` and `auth_attempts` are left as they are, so
// their limits hold over the whole exchange.
void restart_locked(ExchangeState& s, HttpRequest request, Actions& actions) {
    if (s.transport_request) actions.emplace_back(action::CancelTransport{std::move(s.transport_request)});
    s.transport_request.reset();
    // Cuts off the old attempt: its sink captured the former number, so `exchange_on_event` drops
    // whatever it still sends.
    ++s.generation;
    s.transport_done = false;
    s.pending_ops.clear();
    s.chunks.clear();
    s.credits = 0;
    s.terminal = BodyTerminal{};
    s.body_bytes = 0;
    s.request = std::move(request);
    s.phase = Phase::AwaitingHead;
    actions.emplace_back(action::StartAttempt{});
}

// Without a handle there are two cases. Either `start_request` has not returned yet, and the
// verdict waits in `pending_ops`, or the transport is done and the verdict is dropped.
void send_verdict_locked(ExchangeState& s, std::uint64_t id, TransportVerdict verdict, Actions& actions) {
    if (s.transport_request) {
        actions.emplace_back(action::SendVerdict{s.transport_request, id, std::move(verdict)});
    } else if (!s.transport_done) {
        s.pending_ops.emplace_back(VerdictOp{id, std::move(verdict)});
    }
}

template <class Question, class Hook>
std::uint64_t ask_locked(ExchangeState& s, decltype(PendingPrompt::question) held, Question question, Hook hook,
                         Actions& actions) {
    std::uint64_t id = s.next_prompt_id++;
    // Stored before the hook is called, so an answer given from inside the hook already finds its
    // prompt. `ask_hook` fills in the timer later.
    s.prompts.push_back(PendingPrompt{std::move(held), id, std::nullopt});
    actions.emplace_back(action::Ask<Question, Hook>{std::move(question), std::move(hook), id});
    return id;
}

// Serves both cached answers and those from the hook. Deliver hands over the 401 or 407 itself;
// Authorize sends the same request again with the new header.
void auth_answer_locked(ExchangeState& s, const Challenge& challenge, const ChallengeInfo& info, const url::Url& url,
                        const PromptAnswer& answer, TransportHead head, Actions& actions) {
    AuthOutcome outcome = auth_authorization(challenge, answer, http_method_name(s.request.method), url);
    switch (outcome.kind) {
        case AuthOutcome::Kind::Cancel: fail_locked(s, HttpError::cancelled(), actions); return;
        case AuthOutcome::Kind::Deliver: deliver_response_locked(s, std::move(head), actions); return;
        case AuthOutcome::Kind::Authorize: break;
    }
    HttpRequest next = s.request;
    auth_set_header(next, info.proxy, std::move(outcome.value));
    ++s.auth_attempts;
    // Not cached yet: `deliver_response_locked` commits it once a response shows that it worked.
    // Origin and realm form the same key that `answer_challenge_locked` looks up.
    s.auth_pending = AuthCacheEntry{url.origin().ascii_serialization(), info.realm, answer};
    restart_locked(s, std::move(next), actions);
}

// Answers whether the head was taken up as a challenge.
bool answer_challenge_locked(ExchangeState& s, TransportHead& head, const url::Url& url, Actions& actions) {
    bool proxy = head.status == 407;
    std::vector<Challenge> challenges;
    for (std::string_view value : headers_named(head.headers, proxy ? "proxy-authenticate" : "www-authenticate")) {
        auth_parse_challenges(value, challenges);
    }
    const HttpClient& client = *s.snapshot;
    std::optional<Challenge> chosen =
        auth_choose(challenges, client.capabilities.has(TransportCapabilities::TokenOnly));
    if (!chosen) return false;
    ChallengeInfo info = auth_challenge_info(url, *chosen, s.auth_attempts, proxy);
    // The cache is tried only for the first challenge. If its answer is refused, the next 401
    // arrives with `auth_attempts` at 1 and goes to the hook, rather than sending the same
    // credentials again.
    if (s.auth_attempts == 0) {
        if (std::optional<PromptAnswer> cached =
                client.auth_cache->lookup(url.origin().ascii_serialization(), info.realm)) {
            auth_answer_locked(s, *chosen, info, url, *cached, std::move(head), actions);
            return true;
        }
    }
    if (!client.sign_in_hook) return false;
    ChallengeInfo question = info;
    // `head` is moved from here on. Each path that returns false leaves it whole, because the
    // caller then delivers it. The prompt and the hook each get their own copy of `info`.
    ask_locked(s, PendingPrompt::SignIn{std::move(head), std::move(*chosen), std::move(info), url}, std::move(question),
               client.sign_in_hook, actions);
    return true;
}

// Answers whether the head was taken up as a redirect (or failed the exchange).
bool follow_redirect_locked(ExchangeState& s, TransportHead& head, const url::Url& from, Actions& actions) {
    const HttpClient& client = *s.snapshot;
    if (!client.capabilities.has(TransportCapabilities::ClientFollowsRedirects) || client.redirect_policy.manual ||
        !is_redirect_status(head.status)) {
        return false;
    }
    std::optional<std::string_view> location = http_response_header(head.headers, "location");
    if (!location) return false;
    // Resolved against the current address, so a relative location such as "/next" works.
    std::optional<url::Url> to = url::Url::parse(*location, &from);
    // A target that doesn't parse or isn't http or https is no failure: the redirect response
    // itself is delivered.
    if (!to || (to->scheme() != "http" && to->scheme() != "https")) return false;
    // `redirects` counts those already followed. With a limit of 5, five are followed and the
    // sixth fails the exchange; a limit of 0 fails on the first.
    if (s.redirects >= client.redirect_policy.limit) {
        fail_locked(s, HttpError::too_many_redirects(), actions);
        return true;
    }
    HttpRequest next = redirected_request(s.request, head.status, from, *to);
    if (!client.redirect_hook) {
        ++s.redirects;
        restart_locked(s, std::move(next), actions);
        return true;
    }
    // The count in the question leaves this redirect out; `answer_prompt` adds it only if it is
    // followed.
    RedirectQuestion question{std::string(from.href()), next.url, std::string(http_method_name(next.method)),
                              s.redirects, head.status};
    ask_locked(s, PendingPrompt::Redirect{std::move(head), std::move(next)}, std::move(question), client.redirect_hook,
               actions);
    return true;
}

void on_head_locked(ExchangeState& s, TransportHead head, Actions& actions) {
    std::optional<url::Url> url = response_url_of(head, s.request);
    if (!url) {
        deliver_response_locked(s, std::move(head), actions);
        return;
    }
    // Comes before redirects and challenges, so cookies set by such a response are in the jar
    // before the next attempt is prepared.
    if (s.snapshot->jar)
        s.snapshot->jar->store_response_cookies(*url, headers_named(head.headers, "set-cookie"), cookie_now());
    if (follow_redirect_locked(s, head, *url, actions)) return;
    // Attempts 0, 1 and 2 may each be answered, so up to three sets of credentials are tried and a
    // fourth 401 is delivered as it is.
    if ((head.status == 401 || head.status == 407) && !s.prompts_declined && s.auth_attempts <= 2 &&
        answer_challenge_locked(s, head, *url, actions)) {
        return;
    }
    deliver_response_locked(s, std::move(head), actions);
}

// Tells a head that waits for an answer from one that has not arrived, since the phase is
// AwaitingHead in both cases.
bool holds_response(const ExchangeState& s) {
    return std::ranges::any_of(s.prompts, [](const PendingPrompt& p) { return p.holds_response(); });
}

void on_question_locked(ExchangeState& s, TransportQuestion question, Actions& actions) {
    const HttpClient& client = *s.snapshot;
    if (auto* trust = std::get_if<ServerTrust>(&question.question)) {
        // Pins decide first, and the hook is asked only when they leave the matter open. With no
        // hook, Continue hands the decision back to the transport.
        switch (http_pin_check(client.certificate_pins, trust->host, trust->chain, trust->platform_rejected)) {
            case PinDecision::Accept:
                send_verdict_locked(s, trust->id, TransportVerdict::of(TransportVerdict::Kind::Accept), actions);
                return;
            case PinDecision::Reject:
                send_verdict_locked(s, trust->id, TransportVerdict::of(TransportVerdict::Kind::Reject), actions);
                return;
            case PinDecision::Review: break;
        }
        if (!client.trust_hook) {
            send_verdict_locked(s, trust->id, TransportVerdict::of(TransportVerdict::Kind::Continue), actions);
            return;
        }
        // Copied beforehand because `*trust` is moved in the same call, and the order in which
        // arguments are evaluated is not fixed.
        std::uint64_t question_id = trust->id;
        ask_locked(s, PendingPrompt::TrustReview{question_id}, std::move(*trust), client.trust_hook, actions);
        return;
    }
    auto& sign_in = std::get<TransportSignIn>(question.question);
    if (!client.sign_in_hook || sign_in.attempts > 2) {
        // Also keeps `on_head_locked` from asking again when the 401 or 407 follows as an ordinary
        // head.
        s.prompts_declined = true;
        send_verdict_locked(s, sign_in.id, TransportVerdict::of(TransportVerdict::Kind::Continue), actions);
        return;
    }
    ChallengeInfo info;
    info.url = std::string(trim_white_space(s.request.url));
    // Uses the normalized form when the address parses, otherwise the trimmed text as it was
    // given.
    if (std::optional<url::Url> url = url::Url::parse(info.url)) info.url = std::string(url->href());
    info.host = sign_in.host;
    info.port = sign_in.port;
    info.realm = sign_in.realm;
    info.scheme = sign_in.scheme;
    info.attempts = sign_in.attempts;
    info.proxy = sign_in.proxy;
    ask_locked(s, PendingPrompt::TransportSignIn{sign_in.id}, std::move(info), client.sign_in_hook, actions);
}

void on_event_locked(ExchangeState& s, TransportEvent event, Actions& actions) {
    struct Visitor {
        ExchangeState& s;
        Actions& actions;
        void operator()(TransportHead& head) const {
            if (s.phase == Phase::AwaitingHead) on_head_locked(s, std::move(head), actions);
        }
        void operator()(TransportData& data) const {
            // While a prompt holds the head, its body is kept, because the answer may still be to
            // deliver that response. If the answer is a new attempt, `restart_locked` clears the
            // chunks.
            if (s.phase != Phase::Streaming && !(s.phase == Phase::AwaitingHead && holds_response(s))) return;
            s.body_bytes += data.bytes.size();
            // The check keeps the unsigned count from wrapping when a chunk comes without credit,
            // as one may before the head is delivered.
            if (s.credits > 0) --s.credits;
            s.chunks.push_back(std::move(data.bytes));
            notify_reader_locked(s, actions);
        }
        void operator()(UploadProgress& progress) const {
            if (s.request.upload_observer) {
                actions.emplace_back(
                    action::NotifyUploadProgress{s.request.upload_observer, progress.sent, progress.total});
            }
        }
        void operator()(TransportQuestion& question) const { on_question_locked(s, std::move(question), actions); }
        void operator()(ExchangeReportRecord& record) const {
            // Replaces the transport's figure with the count of redirects followed here.
            record.redirects = s.redirects;
            s.report = std::move(record);
        }
        // When a prompt holds the head, only `transport_done` is noted, and `deliver_head_locked`
        // ends the body later. Without a head or such a prompt, the exchange fails, as its
        // completion would otherwise never be called.
        void operator()(TransportEnd&) const {
            s.transport_done = true;
            s.transport_request.reset();
            if (s.phase == Phase::Streaming) {
                if (s.terminal.kind == BodyTerminal::Kind::Open && !s.reader_ended) {
                    s.terminal.kind = BodyTerminal::Kind::Ended;
                }
                notify_reader_locked(s, actions);
            } else if (s.phase == Phase::AwaitingHead && !holds_response(s)) {
                fail_locked(s, HttpError::other("the exchange ended without a response"), actions);
            }
        }
        void operator()(TransportFailed& failed) const { fail_locked(s, std::move(failed.error), actions); }
    };
    std::visit(Visitor{s, actions}, event);
}

void exchange_on_event(const ExchangeRef& exchange, std::uint64_t generation, TransportEvent event) {
    Actions actions;
    {
        std::lock_guard guard(exchange->lock);
        // After a restart from generation 1 to 2, events from the sink that captured 1 stop here.
        if (exchange->generation != generation || exchange->phase == Phase::Finished) return;
        on_event_locked(*exchange, std::move(event), actions);
    }
    exchange_run_actions(exchange, std::move(actions));
}

void exchange_start_attempt(const ExchangeRef& exchange) {
    HttpRequest request;
    std::uint64_t generation = 0;
    {
        std::lock_guard guard(exchange->lock);
        if (exchange->phase == Phase::Finished) return;
        // Copied out because preparing and starting run without the lock, and the exchange may be
        // restarted or finished meanwhile.
        request = exchange->request;
        generation = exchange->generation;
    }
    std::expected<TransportRequest, HttpError> prepared = http_prepare_request(*exchange->snapshot, request, false);
    if (!prepared) {
        exchange_fail_now(exchange, std::move(prepared.error()));
        return;
    }
    TransportSink sink = [exchange, generation](TransportEvent event) {
        exchange_on_event(exchange, generation, std::move(event));
    };
    // The sink may be called before this returns, so the exchange can have a head, grants and
    // verdicts while it has no handle yet.
    std::shared_ptr<RequestHandle> handle = exchange->snapshot->transport->start_request(std::move(*prepared), sink);
    Actions actions;
    {
        std::lock_guard guard(exchange->lock);
        ExchangeState& s = *exchange;
        // The attempt was replaced, ended or finished during the call. The handle is cancelled
        // instead of stored, since nothing else would hold it.
        if (s.generation != generation || s.transport_done || s.phase == Phase::Finished) {
            actions.emplace_back(action::CancelTransport{std::move(handle)});
        } else {
            s.transport_request = handle;
            // Grants and verdicts made while there was no handle go out now, in the order they
            // were made.
            for (PendingOp& op : std::exchange(s.pending_ops, {})) {
                if (auto* grant = std::get_if<GrantOp>(&op)) {
                    actions.emplace_back(action::GrantCredit{handle, grant->n});
                } else {
                    auto& verdict = std::get<VerdictOp>(op);
                    actions.emplace_back(action::SendVerdict{handle, verdict.id, std::move(verdict.verdict)});
                }
            }
        }
    }
    exchange_run_actions(exchange, std::move(actions));
}

// Feeds the sink one item per round, without the lock during `take`, so the sink may call back
// into the exchange.
void exchange_pump_body(const ExchangeRef& exchange) {
    for (;;) {
        Actions actions;
        std::unique_ptr<BodySink> sink;
        std::optional<BodyChunk> item;
        {
            std::lock_guard guard(exchange->lock);
            ExchangeState& s = *exchange;
            // Only one pump runs at a time. A second caller can leave at once, because the running
            // one looks at the queue again after each `take`.
            if (s.pumping || !s.body_sink) return;
            if (!s.chunks.empty()) {
                item = std::move(s.chunks.front());
                s.chunks.pop_front();
            } else {
                // Reached only when the queue is empty, so an end or error follows the last chunk.
                // Swapping in an open terminal makes sure it is delivered once.
                BodyTerminal terminal = std::exchange(s.terminal, BodyTerminal{});
                // An open terminal with `reader_ended` set is what `exchange_cancel` leaves, and
                // it reads as a plain end.
                if (terminal.kind == BodyTerminal::Kind::Ended ||
                    (terminal.kind == BodyTerminal::Kind::Open && s.reader_ended)) {
                    s.reader_ended = true;
                    item = BodyEnd{};
                } else if (terminal.kind == BodyTerminal::Kind::Failed) {
                    s.reader_ended = true;
                    item = std::move(*terminal.error);
                } else {
                    return;
                }
            }
            sink = std::move(s.body_sink);
            // Done after the chunk has left the queue, so the place it held can be granted again.
            exchange_top_up_credit(s, actions);
            s.pumping = true;
        }
        exchange_run_actions(exchange, std::move(actions));
        bool last = !std::holds_alternative<Bytes>(*item);
        // Finishes before the last item is handed over, so the transport and timers are already
        // released when the sink learns of the end.
        if (last) exchange_finish(exchange);
        bool go_on = sink->take(std::move(*item));
        std::unique_ptr<BodySink> replaced;
        {
            std::lock_guard guard(exchange->lock);
            exchange->pumping = false;
            if (!last && go_on) {
                // A sink installed during `take` gives way to the one in use. It is moved out here
                // so that it is destroyed after the lock is released.
                replaced = std::move(exchange->body_sink);
                exchange->body_sink = std::move(sink);
            }
        }
        if (last) return;
        if (!go_on) {
            sink.reset();
            exchange_cancel(exchange);
            return;
        }
    }
}

// Arms the question's time-out, then asks. On the simulated network the
// time-out runs on the simulation's clock, like the exchange's own limit.
void ask_hook(const ExchangeRef& exchange, std::uint64_t id, const auto& hook, auto question) {
    // Weak, so a waiting time-out does not keep an abandoned exchange alive.
    std::weak_ptr<ExchangeState> weak = exchange;
    auto expire = [weak, id] {
        if (ExchangeRef alive = weak.lock()) alive->answer_prompt(id, PromptAnswer::of(PromptAnswer::Kind::NoAnswer));
    };
    const HttpClient& client = *exchange->snapshot;
    if (client.runtime) {
        // This job is not recorded and can't be cancelled. If it fires after an answer,
        // `answer_prompt` no longer finds the id and ignores it.
        client.runtime->schedule_after(client.prompt_timeout, expire);
    } else {
        std::uint64_t timer = TimerService::global().schedule(client.prompt_timeout, expire);
        // The prompt may be gone by now, through the time-out itself or a cancelled exchange. Then
        // nothing would remember the timer, so it is cancelled here.
        bool pending = false;
        {
            std::lock_guard guard(exchange->lock);
            auto prompt = std::ranges::find(exchange->prompts, id, &PendingPrompt::id);
            if (prompt != exchange->prompts.end()) {
                prompt->timer = timer;
                pending = true;
            }
        }
        if (!pending) TimerService::global().cancel(timer);
    }
    // Last, so that even an answer given at once finds the timer to cancel.
    hook(std::move(question), QuestionResponder(weak, id));
}

}  // namespace

// Call with the lock held. Refills only when two or fewer chunks are queued or promised, so grants
// come in batches: with 1 queued and 1 credit left it grants 2, with 3 in all it grants nothing.
void exchange_top_up_credit(ExchangeState& s, Actions& actions) {
    if (s.terminal.kind != BodyTerminal::Kind::Open || s.reader_ended) return;
    std::uint64_t n = s.chunks.size() + s.credits;
    if (n > 2) return;
    auto grant = static_cast<std::uint32_t>(kCreditWindow - n);
    s.credits += grant;
    if (s.transport_request) {
        actions.emplace_back(action::GrantCredit{s.transport_request, grant});
    } else if (!s.transport_done) {
        s.pending_ops.emplace_back(GrantOp{grant});
    }
}

// Call without the lock, as many of these actions take it again. They run in list order, which
// callers rely on, and may lead to further calls of this function.
void exchange_run_actions(const ExchangeRef& exchange, Actions actions) {
    struct Runner {
        const ExchangeRef& exchange;
        void operator()(action::GrantCredit& a) const { a.handle->grant_credit(a.n); }
        void operator()(action::SendVerdict& a) const { a.handle->answer(a.id, std::move(a.verdict)); }
        void operator()(action::CancelTransport& a) const { a.handle->cancel(); }
        void operator()(action::StartAttempt&) const { exchange_start_attempt(exchange); }
        void operator()(action::DeliverHead& a) const {
            ResponseHead head{a.head.content_length, std::move(a.head.headers), std::move(a.head.url), a.head.status,
                              BodyStream(exchange)};
            a.completion(std::move(head));
        }
        void operator()(action::DeliverError& a) const { a.completion(std::unexpected(std::move(a.error))); }
        void operator()(action::Wake& a) const { std::move(a.waker).wake(); }
        void operator()(action::PumpBodySink&) const { exchange_pump_body(exchange); }
        void operator()(action::Ask<RedirectQuestion, RedirectHook>& a) const {
            ask_hook(exchange, a.id, a.hook, std::move(a.question));
        }
        void operator()(action::Ask<ChallengeInfo, SignInHook>& a) const {
            ask_hook(exchange, a.id, a.hook, std::move(a.question));
        }
        void operator()(action::Ask<ServerTrust, TrustHook>& a) const {
            ask_hook(exchange, a.id, a.hook, std::move(a.question));
        }
        void operator()(action::CancelTimer& a) const { TimerService::global().cancel(a.id); }
        void operator()(action::NotifyUploadProgress& a) const { a.observer(a.sent, a.total); }
    };
    for (Action& a : actions) std::visit(Runner{exchange}, a);
}

void ExchangeState::answer_prompt(std::uint64_t id, PromptAnswer answer) {
    ExchangeRef self = shared_from_this();
    Actions actions;
    {
        std::lock_guard guard(lock);
        auto found = std::ranges::find(prompts, id, &PendingPrompt::id);
        // Taking the prompt out of the list makes the first answer count. A second one, or a
        // time-out that comes late, finds nothing.
        if (found == prompts.end()) return;
        PendingPrompt prompt = std::move(*found);
        prompts.erase(found);
        if (prompt.timer) actions.emplace_back(action::CancelTimer{*prompt.timer});
        if (phase != Phase::Finished) {
            using Kind = PromptAnswer::Kind;
            using Verdict = TransportVerdict::Kind;
            if (auto* sign_in = std::get_if<PendingPrompt::SignIn>(&prompt.question)) {
                auth_answer_locked(*this, sign_in->challenge, sign_in->info, sign_in->url, answer,
                                   std::move(sign_in->head), actions);
            } else if (auto* redirect = std::get_if<PendingPrompt::Redirect>(&prompt.question)) {
                // Any answer but DontFollow and Cancel follows the redirect, including the
                // NoAnswer of a time-out.
                if (answer.kind == Kind::DontFollow) {
                    deliver_response_locked(*this, std::move(redirect->head), actions);
                } else if (answer.kind == Kind::Cancel) {
                    fail_locked(*this, HttpError::cancelled(), actions);
                } else {
                    ++redirects;
                    restart_locked(*this, std::move(redirect->request), actions);
                }
            } else if (auto* transport = std::get_if<PendingPrompt::TransportSignIn>(&prompt.question)) {
                TransportVerdict verdict = TransportVerdict::of(Verdict::Continue);
                if (answer.kind == Kind::Credentials) {
                    verdict = TransportVerdict{Verdict::Credentials, answer.user, answer.password};
                } else if (answer.kind == Kind::Cancel) {
                    verdict = TransportVerdict::of(Verdict::Abort);
                } else {
                    // No credentials were given, so the transport goes on without them and the 401
                    // or 407 that may follow is not asked about again.
                    prompts_declined = true;
                }
                send_verdict_locked(*this, transport->question_id, std::move(verdict), actions);
            } else {
                auto& trust = std::get<PendingPrompt::TrustReview>(prompt.question);
                // Answers that neither trust nor refuse, such as a time-out's NoAnswer, leave the
                // decision to the transport.
                Verdict verdict = answer.kind == Kind::Trust                                     ? Verdict::Accept
                                  : answer.kind == Kind::Distrust || answer.kind == Kind::Cancel ? Verdict::Reject
                                                                                                 : Verdict::Continue;
                send_verdict_locked(*this, trust.question_id, TransportVerdict::of(verdict), actions);
            }
        }
    }
    exchange_run_actions(self, std::move(actions));
}

ExchangeRef exchange_start(const HttpClientRef& client, HttpRequest request, HeadCompletion completion) {
    HttpClientRef snapshot = http_client_snapshot(*client, request);
    // The request's own limit takes precedence over the client's. It is armed once and covers
    // every redirect and sign-in attempt, as well as reading the body.
    std::optional<std::chrono::nanoseconds> limit =
        request.total_timeout ? request.total_timeout : snapshot->total_timeout;
    bool supported = http_client_supports(*snapshot);
    auto exchange = std::make_shared<ExchangeState>(snapshot, std::move(request), std::move(completion));
    if (!supported) {
        // The completion is called with the error before this function returns.
        exchange_fail_now(exchange, HttpError::unsupported());
        return exchange;
    }
    if (limit) {
        std::weak_ptr<ExchangeState> weak = exchange;
        auto job = [weak] {
            if (ExchangeRef alive = weak.lock()) exchange_fail_now(alive, HttpError::timeout());
        };
        if (snapshot->runtime) {
            snapshot->runtime->schedule_after(*limit, job);
        } else {
            std::uint64_t id = TimerService::global().schedule(*limit, job);
            std::lock_guard guard(exchange->lock);
            exchange->timeout_timer = id;
        }
    }
    exchange_start_attempt(exchange);
    return exchange;
}

// Ends the exchange without telling anyone: the completion is destroyed uncalled, and queued
// chunks are dropped.
void exchange_cancel(const ExchangeRef& exchange) {
    Actions actions;
    HeadCompletion completion;
    std::unique_ptr<BodySink> sink;
    {
        std::lock_guard guard(exchange->lock);
        ExchangeState& s = *exchange;
        if (s.phase == Phase::Finished) return;
        s.phase = Phase::Finished;
        s.reader_ended = true;
        s.terminal = BodyTerminal{};
        s.chunks.clear();
        s.waker.reset();
        release_locked(s, actions);
        completion = std::move(s.completion);
        sink = std::move(s.body_sink);
    }
    // Destroyed outside the lock, because what they captured may run code that comes back to this
    // exchange.
    completion = nullptr;
    sink.reset();
    exchange_run_actions(exchange, std::move(actions));
}

// For a body read to its end. Unlike `exchange_cancel`, it leaves the queue, terminal and sink
// untouched.
void exchange_finish(const ExchangeRef& exchange) {
    Actions actions;
    {
        std::lock_guard guard(exchange->lock);
        if (exchange->phase == Phase::Finished) return;
        exchange->phase = Phase::Finished;
        release_locked(*exchange, actions);
    }
    exchange_run_actions(exchange, std::move(actions));
}

void exchange_fail_now(const ExchangeRef& exchange, HttpError error) {
    Actions actions;
    {
        std::lock_guard guard(exchange->lock);
        fail_locked(*exchange, std::move(error), actions);
    }
    exchange_run_actions(exchange, std::move(actions));
}

void exchange_install_body_sink(const ExchangeRef& exchange, std::unique_ptr<BodySink> sink) {
    std::unique_ptr<BodySink> replaced;
    {
        std::lock_guard guard(exchange->lock);
        replaced = std::exchange(exchange->body_sink, std::move(sink));
    }
    replaced.reset();
    // Chunks or an end may already be waiting, and no later event need come to start the pump.
    exchange_pump_body(exchange);
}

// Returns a copy, so a second call gives the same report. It is empty until the transport has sent
// one.
std::optional<ExchangeReportRecord> exchange_take_report(ExchangeState& exchange) {
    std::lock_guard guard(exchange.lock);
    return exchange.report;
}

}  // namespace vuro::http::detail
