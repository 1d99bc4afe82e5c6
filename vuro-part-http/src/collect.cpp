/*
 * Runs an exchange and hands back its whole response through one callback or a pollable
 * HttpPending. Once the head arrives, a Collector is installed as the body sink; it gathers the
 * chunks and calls back with the response or the first error. For http_client_send that callback
 * fills a CompletionSlot shared with the HttpPending, which http_pending_poll empties and
 * http_pending_cancel closes.
 */
#include "vuro/http/collect.hpp"

#include <algorithm>

#include "exchange_state.hpp"

namespace vuro::http {

namespace detail {

struct CompletionSlot {
    std::mutex lock;
    std::optional<ResponseResult> result;
    std::optional<Waker> waker;
    bool cancelled = false;

    void deliver(ResponseResult outcome) {
        std::optional<Waker> woken;
        {
            std::lock_guard guard(lock);
            if (cancelled) return;
            result = std::move(outcome);
            // Taken under the lock but woken after it is released, so a poll started by the wake
            // can lock the slot.
            woken = std::exchange(waker, std::nullopt);
        }
        if (woken) std::move(*woken).wake();
    }
};

namespace {

constexpr std::uint64_t kFirstReservation = 16 * 1024 * 1024;

// Gathers the body into one buffer, failing the exchange past the cap.
class Collector final : public BodySink {
public:
    Collector(ResponseHead& head, std::weak_ptr<ExchangeState> exchange, std::uint64_t limit, FinalCallback done)
        : headers_(std::move(head.headers)),
          url_(std::move(head.url)),
          status_(head.status),
          exchange_(std::move(exchange)),
          limit_(limit),
          done_(std::move(done)) {
        // Reserves the least of the three: a 40 MiB body under a 50 MiB limit reserves 16 MiB and
        // grows from there.
        if (head.content_length) body_.reserve(std::min({*head.content_length, kFirstReservation, limit}));
    }

    bool take(BodyChunk item) override {
        if (auto* bytes = std::get_if<Bytes>(&item)) {
            // The subtraction cannot wrap, because body_ never exceeds limit_. With a limit of 10
            // and 8 bytes held, 2 more fit and 3 fail.
            if (bytes->size() > limit_ - body_.size()) {
                finish(std::unexpected(HttpError::too_large(limit_)));
                return false;
            }
            body_.insert(body_.end(), bytes->begin(), bytes->end());
            return true;
        }
        if (auto* error = std::get_if<HttpError>(&item)) {
            finish(std::unexpected(std::move(*error)));
            return false;
        }
        // An item that is neither bytes nor an error ends the body. The exchange may be gone by
        // now, and then the report is absent.
        std::optional<ExchangeReportRecord> report;
        if (ExchangeRef exchange = exchange_.lock()) report = exchange_take_report(*exchange);
        finish(HttpResponse{std::move(report), std::move(headers_), std::move(body_), std::move(url_), status_});
        return false;
    }

private:
    // Empties done_ before the call, so the callback runs at most once.
    void finish(ResponseResult result) {
        if (done_) std::exchange(done_, nullptr)(std::move(result));
    }

    HeaderList headers_;
    std::string url_;
    std::uint16_t status_;
    Bytes body_;
    // Weak because the exchange is given this sink; a strong pointer back could keep both alive.
    std::weak_ptr<ExchangeState> exchange_;
    std::uint64_t limit_;
    FinalCallback done_;
};

}  // namespace
}  // namespace detail

// The move empties exchange_, so a second run does nothing.
void ExchangeCancel::run() {
    if (std::shared_ptr<detail::ExchangeState> exchange = std::move(exchange_)) detail::exchange_cancel(exchange);
    exchange_.reset();
}

ExchangeCancel http_exchange_start_collecting(const HttpClientRef& client, HttpRequest request, std::uint64_t limit,
                                              FinalCallback done) {
    detail::HeadCompletion on_head = [limit, done = std::move(done)](HeadResult result) mutable {
        if (!result) {
            done(std::unexpected(std::move(result.error())));
            return;
        }
        ResponseHead& head = *result;
        std::shared_ptr<detail::ExchangeState> exchange = head.body.detach();
        // A length equal to the limit passes. A body with no stated length is checked chunk by
        // chunk in Collector::take.
        if (head.content_length && *head.content_length > limit) {
            // Refused before a byte of the body is read.
            detail::exchange_cancel(exchange);
            done(std::unexpected(HttpError::too_large(limit)));
            return;
        }
        auto collector = std::make_unique<detail::Collector>(head, exchange, limit, std::move(done));
        detail::exchange_install_body_sink(exchange, std::move(collector));
    };
    return ExchangeCancel(detail::exchange_start(client, std::move(request), std::move(on_head)));
}

HttpPending::HttpPending(std::shared_ptr<detail::CompletionSlot> slot, ExchangeCancel cancel)
    : slot_(std::move(slot)), cancel_(std::move(cancel)) {}

// Dropping an HttpPending cancels its exchange unless the result was taken.
HttpPending::~HttpPending() {
    if (slot_) http_pending_cancel(*this);
}

const HttpClientRef& http_global_client() {
    // Never destroyed: its network thread may still be running at exit.
    static const HttpClientRef* client = [] {
        HttpClientConfig config;
        config.cookies = CookiePolicy::disabled();
        config.transport_mode = 1;
        return new HttpClientRef(http_client_build(std::move(config)));
    }();
    return *client;
}

HttpPending http_client_send(const HttpClientRef& client, HttpRequest request, std::uint64_t limit) {
    auto slot = std::make_shared<detail::CompletionSlot>();
    // Should the callback run before this function returns, the slot holds the result for the
    // first poll.
    ExchangeCancel cancel = http_exchange_start_collecting(
        client, std::move(request), limit, [slot](ResponseResult result) { slot->deliver(std::move(result)); });
    return HttpPending(std::move(slot), std::move(cancel));
}

HttpPending http_global_send(HttpRequest request, std::uint64_t limit) {
    return http_client_send(http_global_client(), std::move(request), limit);
}

Poll<ResponseResult> http_pending_poll(HttpPending& pending, Context& cx) {
    std::optional<ResponseResult> result;
    {
        std::lock_guard guard(pending.slot_->lock);
        result = std::exchange(pending.slot_->result, std::nullopt);
        if (!result) {
            // Stored under the same lock that found no result, so a delivery cannot slip in
            // between unnoticed. A new poll replaces the waker.
            pending.slot_->waker = cx.waker();
            return Pending{};
        }
    }
    // From here on, cancel and the destructor do nothing. Another poll would stay pending, as the
    // result is gone.
    pending.taken_ = true;
    return std::move(*result);
}

void http_pending_cancel(HttpPending& pending) {
    if (pending.taken_) return;
    {
        std::lock_guard guard(pending.slot_->lock);
        pending.slot_->cancelled = true;
        pending.slot_->waker.reset();
    }
    // Runs outside the lock, which the callback would need if cancelling fires it.
    if (pending.cancel_) std::exchange(pending.cancel_, std::nullopt)->run();
}

}  // namespace vuro::http
