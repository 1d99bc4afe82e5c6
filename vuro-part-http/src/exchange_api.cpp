/*
 * Gives callers two poll-driven handles on an exchange: one waits for the response head, the other
 * reads the body chunk by chunk. Starting a request makes a slot shared by the head handle and the
 * exchange's completion, and head polls read that slot under its own lock. Body polls work on the
 * exchange's record instead: they decide under its lock and run the gathered actions after
 * releasing it. Releasing or overwriting either handle cancels its exchange unless a final answer
 * has marked the handle finished.
 */
#include "exchange_state.hpp"

namespace vuro::http {

namespace detail {

// The head of the streaming way, filled once by the exchange's completion.
struct HeadSlot {
    std::mutex lock;
    std::optional<HeadResult> value;
    // Stays true after the value has been taken, so a later poll sees a closed slot and does not
    // wait for a second completion.
    bool completed = false;
    std::optional<Waker> waker;

    void complete(std::optional<HeadResult> result) {
        // The waker is taken under the lock but woken after it, because the woken task may poll at
        // once and need the same lock.
        std::optional<Waker> woken;
        {
            std::lock_guard guard(lock);
            value = std::move(result);
            completed = true;
            woken = std::exchange(waker, std::nullopt);
        }
        if (woken) std::move(*woken).wake();
    }
};

namespace {

// The completion's hold on the slot: dropped uncalled, it closes the slot
// without a value, so the head poll answers Cancelled.
class HeadSlotWriter {
public:
    explicit HeadSlotWriter(std::shared_ptr<HeadSlot> slot) : slot_(std::move(slot)) {}
    // The move leaves the source's pointer null, so destroying the moved-from writer does not
    // close the slot.
    HeadSlotWriter(HeadSlotWriter&&) noexcept = default;
    HeadSlotWriter& operator=(HeadSlotWriter&&) = delete;
    ~HeadSlotWriter() {
        if (slot_) slot_->complete(std::nullopt);
    }
    // Clears slot_ before completing, so the destructor cannot overwrite the result with an empty
    // one. It may be called only once per writer.
    void write(HeadResult result) { std::exchange(slot_, nullptr)->complete(std::move(result)); }

private:
    std::shared_ptr<HeadSlot> slot_;
};

}  // namespace
}  // namespace detail

struct BodyStreamAccess {
    static detail::ExchangeState* exchange(const BodyStream& s) { return s.exchange_.get(); }
    static const detail::ExchangeRef& ref(const BodyStream& s) { return s.exchange_; }
    static void mark_finished(BodyStream& s) { s.finished_ = true; }
};

BodyStream& BodyStream::operator=(BodyStream&& other) noexcept {
    if (this != &other) {
        release();
        exchange_ = std::move(other.exchange_);
        finished_ = other.finished_;
    }
    return *this;
}

void BodyStream::release() {
    // The handle is emptied before the cancel runs, and the local reference keeps the record alive
    // through that call.
    std::shared_ptr<detail::ExchangeState> exchange = std::move(exchange_);
    exchange_.reset();
    if (exchange && !finished_) detail::exchange_cancel(exchange);
}

// Hands the exchange over without cancelling it; the stream is left empty and its later polls
// answer BodyEnd.
std::shared_ptr<detail::ExchangeState> BodyStream::detach() {
    finished_ = true;
    return std::move(exchange_);
}

Poll<BodyChunk> http_body_stream_poll(BodyStream& stream, Context& cx) {
    using detail::BodyTerminal;
    detail::ExchangeRef exchange = BodyStreamAccess::ref(stream);
    if (!exchange) return BodyChunk(BodyEnd{});
    detail::Actions actions;
    std::optional<BodyChunk> answer;
    {
        std::lock_guard guard(exchange->lock);
        detail::ExchangeState& s = *exchange;
        // Queued chunks go out before the terminal: with two chunks queued and a failure recorded,
        // the third poll reports the failure.
        if (!s.chunks.empty()) {
            answer = std::move(s.chunks.front());
            s.chunks.pop_front();
        } else {
            // Taking the terminal leaves Open behind, so an error is reported once; reader_ended
            // then makes later polls answer BodyEnd.
            BodyTerminal terminal = std::exchange(s.terminal, BodyTerminal{});
            if (terminal.kind == BodyTerminal::Kind::Failed) {
                s.reader_ended = true;
                answer = std::move(*terminal.error);
            } else if (terminal.kind == BodyTerminal::Kind::Ended || s.reader_ended) {
                s.reader_ended = true;
                answer = BodyEnd{};
            }
        }
        detail::exchange_top_up_credit(s, actions);
        // Stored under the same lock as the emptiness check, so a chunk queued under that lock
        // cannot arrive unnoticed between the two.
        if (!answer) s.waker = cx.waker();
    }
    detail::exchange_run_actions(exchange, std::move(actions));
    if (!answer) return Pending{};
    if (!std::holds_alternative<Bytes>(*answer)) {
        detail::exchange_finish(exchange);
        BodyStreamAccess::mark_finished(stream);
    }
    return std::move(*answer);
}

std::optional<ExchangeReportRecord> http_body_stream_report(const BodyStream& stream) {
    detail::ExchangeState* exchange = BodyStreamAccess::exchange(stream);
    if (!exchange) return std::nullopt;
    return detail::exchange_take_report(*exchange);
}

ExchangeHandle& ExchangeHandle::operator=(ExchangeHandle&& other) noexcept {
    if (this != &other) {
        release();
        exchange_ = std::move(other.exchange_);
        head_ = std::move(other.head_);
        finished_ = other.finished_;
    }
    return *this;
}

void ExchangeHandle::release() {
    std::shared_ptr<detail::ExchangeState> exchange = std::move(exchange_);
    exchange_.reset();
    head_.reset();
    if (exchange && !finished_) detail::exchange_cancel(exchange);
}

ExchangeHandle http_client_start(const HttpClientRef& client, HttpRequest request) {
    auto slot = std::make_shared<detail::HeadSlot>();
    detail::HeadCompletion completion = [writer = detail::HeadSlotWriter(slot)](HeadResult result) mutable {
        writer.write(std::move(result));
    };
    detail::ExchangeRef exchange = detail::exchange_start(client, std::move(request), std::move(completion));
    return ExchangeHandle(std::move(exchange), std::move(slot));
}

Poll<HeadResult> http_exchange_poll_head(ExchangeHandle& handle, Context& cx) {
    if (!handle.head_) return HeadResult(std::unexpected(HttpError::cancelled()));
    std::optional<HeadResult> answer;
    {
        std::lock_guard guard(handle.head_->lock);
        // The value can be taken once; a further poll finds the slot completed but empty and
        // answers Cancelled.
        if (handle.head_->value) {
            answer = std::move(*handle.head_->value);
            handle.head_->value.reset();
        } else if (handle.head_->completed) {
            answer = HeadResult(std::unexpected(HttpError::cancelled()));
        } else {
            handle.head_->waker = cx.waker();
            return Pending{};
        }
    }
    handle.finished_ = true;
    return std::move(*answer);
}

}  // namespace vuro::http
