/*
 * Simulates a WebSocket whose peer is a responder function. Opening runs after the simulated
 * latency and ends in an opened or failed event; each sent message then goes to the responder, and
 * its reply is queued. Replies leave one at a time, when the socket is open, credit is available
 * and the transfer time has passed. close and fail both set closed_, and whichever comes first
 * emits the single final event and drops queued replies.
 */
#include "simulation_internal.hpp"

namespace vuro::http {

namespace {

HttpError simulated_failure() { return HttpError::other(std::string(kSimulatedFailure)); }

}  // namespace

SimulatedWebSocket::SimulatedWebSocket(std::shared_ptr<HttpSimulation> simulation, std::string url, WebSocketSink sink,
                                       std::optional<WebSocketResponder> responder)
    : simulation_(std::move(simulation)),
      url_(std::move(url)),
      sink_(std::move(sink)),
      responder_(std::move(responder)) {}

// Carries the outcome already decided by the caller, so even a failed attempt is reported after
// the latency and not during the open call. The timer's weak reference lets a dropped socket
// disappear quietly.
void SimulatedWebSocket::start_opening(std::optional<std::string> protocol, SimulationClock::Instant deadline,
                                       bool attempt_failed) {
    std::weak_ptr<SimulatedWebSocket> weak = weak_from_this();
    Opening opening{std::move(protocol), deadline, attempt_failed};
    simulation_->clock()->schedule_after(simulation_->latency(), [weak, opening = std::move(opening)]() mutable {
        if (std::shared_ptr<SimulatedWebSocket> self = weak.lock()) self->open_step(std::move(opening));
    });
}

void SimulatedWebSocket::open_step(Opening opening) {
    {
        std::lock_guard guard(lock_);
        if (closed_) return;
    }
    HttpSimulation::Flags flags = simulation_->flags();
    // The deadline is tested before the other outcomes, and it is absolute, so retries under hold
    // do not extend it: a socket held past its deadline times out at the next retry.
    if (simulation_->clock()->now() >= opening.deadline) {
        fail(HttpError::timeout());
    } else if (flags.offline || opening.attempt_failed || !responder_) {
        fail(simulated_failure());
    } else if (flags.hold) {
        std::weak_ptr<SimulatedWebSocket> weak = weak_from_this();
        simulation_->clock()->schedule_after(kHoldRetry, [weak, opening = std::move(opening)]() mutable {
            if (std::shared_ptr<SimulatedWebSocket> self = weak.lock()) self->open_step(std::move(opening));
        });
    } else {
        {
            std::lock_guard guard(lock_);
            if (closed_) return;
        }
        sink_(WebSocketOpened{std::move(opening.protocol)});
        // Open only once `Opened` was handed over, so replies to messages
        // sent while opening cannot overtake it.
        {
            std::lock_guard guard(lock_);
            opened_ = true;
        }
        schedule_delivery();
    }
}

// Allowed while the socket is still opening; the reply then waits in the queue. done is called
// before send returns, on every path, and when the socket fails the sink hears of it first.
void SimulatedWebSocket::send(WebSocketMessage message, Completion done) {
    bool closed;
    {
        std::lock_guard guard(lock_);
        closed = closed_;
    }
    if (closed) {
        done(std::unexpected(HttpError::cancelled()));
        return;
    }
    // Each message counts as an attempt of its own under WS-SEND and the URL, so the failure rate
    // applies per message. One failed message ends the whole socket.
    if (simulation_->record_attempt("WS-SEND", url_)) {
        fail(simulated_failure());
        done(std::unexpected(simulated_failure()));
        return;
    }
    if (!responder_) {
        fail(HttpError::unsupported());
        done(std::unexpected(HttpError::unsupported()));
        return;
    }
    // Runs without the lock, so the responder may use the socket.
    std::expected<WebSocketMessage, HttpError> reply = (*responder_)(std::move(message));
    if (!reply) {
        fail(reply.error());
        done(std::unexpected(std::move(reply.error())));
        return;
    }
    // A close reply takes effect at once: replies still queued are dropped, yet the send itself
    // succeeds.
    if (auto* close_reply = std::get_if<WebSocketClose>(&*reply)) {
        close(close_reply->code, std::move(close_reply->reason));
        done({});
        return;
    }
    bool full;
    {
        std::lock_guard guard(lock_);
        full = queue_.size() >= kQueueLimit;
        if (!full) queue_.push_back(std::move(*reply));
    }
    // A full queue fails only this send. The socket stays open, but the responder has already seen
    // the message and its reply is lost.
    if (full) {
        done(std::unexpected(HttpError::other("simulated WebSocket queue full")));
        return;
    }
    done({});
    schedule_delivery();
}

// Succeeds for any socket that has not closed or failed, including one still opening.
void SimulatedWebSocket::probe(Completion done) {
    bool closed;
    {
        std::lock_guard guard(lock_);
        closed = closed_;
    }
    if (closed)
        done(std::unexpected(HttpError::cancelled()));
    else
        done({});
}

void SimulatedWebSocket::close(std::uint16_t code, std::string reason) {
    {
        std::lock_guard guard(lock_);
        if (closed_) return;
        closed_ = true;
        queue_.clear();
    }
    sink_(WebSocketClosed{code, std::move(reason)});
}

void SimulatedWebSocket::grant_credit(std::uint32_t n) {
    {
        std::lock_guard guard(lock_);
        credit_ = add_credit(credit_, n);
    }
    schedule_delivery();
}

void SimulatedWebSocket::schedule_delivery() {
    std::chrono::nanoseconds delay{0};
    {
        std::lock_guard guard(lock_);
        // delivery_scheduled_ keeps a single timer running, so calls from send, grant_credit and
        // deliver do not add up. Whichever condition is missing, the call that supplies it comes
        // back here.
        if (!opened_ || closed_ || delivery_scheduled_ || credit_ == 0 || queue_.empty()) return;
        delivery_scheduled_ = true;
        // The delay is for the front message alone: 500 bytes at 1000 bytes per second wait half a
        // second.
        delay = HttpSimulation::transfer_time(payload_length(queue_.front()), simulation_->bandwidth());
    }
    std::weak_ptr<SimulatedWebSocket> weak = weak_from_this();
    simulation_->clock()->schedule_after(delay, [weak] {
        if (std::shared_ptr<SimulatedWebSocket> self = weak.lock()) self->deliver();
    });
}

void SimulatedWebSocket::deliver() {
    HttpSimulation::Flags flags = simulation_->flags();
    if (flags.offline) {
        fail(simulated_failure());
        return;
    }
    // Retries with delivery_scheduled_ still set, so grants made during the hold start no second
    // timer.
    if (flags.hold) {
        std::weak_ptr<SimulatedWebSocket> weak = weak_from_this();
        simulation_->clock()->schedule_after(kHoldRetry, [weak] {
            if (std::shared_ptr<SimulatedWebSocket> self = weak.lock()) self->deliver();
        });
        return;
    }
    std::optional<WebSocketMessage> message;
    {
        std::lock_guard guard(lock_);
        // Cleared before the sink runs, so credit granted from inside the sink can schedule the
        // next message.
        delivery_scheduled_ = false;
        if (closed_ || credit_ == 0 || queue_.empty()) return;
        --credit_;
        message = std::move(queue_.front());
        queue_.pop_front();
    }
    sink_(std::move(*message));
    schedule_delivery();
}

void SimulatedWebSocket::fail(HttpError error) {
    {
        std::lock_guard guard(lock_);
        if (closed_) return;
        closed_ = true;
        queue_.clear();
    }
    sink_(WebSocketFailed{std::move(error)});
}

}  // namespace vuro::http
