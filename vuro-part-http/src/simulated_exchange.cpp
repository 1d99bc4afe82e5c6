/*
 * Plays back a prepared response or error as the event stream of a real HTTP exchange, paced by
 * the simulation clock. Each step posts the head, one chunk, or the end, then schedules its
 * successor; chunks also need credit from the receiver. A separate watchdog timer fails the
 * exchange after too long without progress. Events are queued in outbox_ under the lock and handed
 * to the sink by flush without it, so the sink may call back into the exchange.
 */
#include <fmt/format.h>

#include "simulation_internal.hpp"

namespace vuro::http {

namespace {

std::uint64_t total_length(const std::vector<Bytes>& chunks) {
    std::uint64_t total = 0;
    for (const Bytes& c : chunks) total += c.size();
    return total;
}

}  // namespace

SimulatedExchange::SimulatedExchange(std::shared_ptr<HttpSimulation> simulation, std::string url,
                                     std::chrono::nanoseconds timeout, std::uint64_t upload_size, TransportSink sink,
                                     Pending pending)
    : simulation_(std::move(simulation)),
      url_(std::move(url)),
      timeout_(timeout),
      sink_(std::move(sink)),
      pending_(std::move(pending)),
      last_activity_(simulation_->clock()->now()),
      upload_size_(upload_size) {}

// The job holds only a weak reference, so a pending timer does not keep a dropped exchange alive.
// This needs the exchange to be owned by a shared_ptr already, so it cannot be used from the
// constructor.
void SimulatedExchange::schedule(std::chrono::nanoseconds delay, void (SimulatedExchange::*job)()) {
    std::weak_ptr<SimulatedExchange> weak = weak_from_this();
    simulation_->clock()->schedule_after(delay, [weak, job] {
        if (std::shared_ptr<SimulatedExchange> self = weak.lock()) (self.get()->*job)();
    });
}

void SimulatedExchange::start(std::chrono::nanoseconds first_delay) {
    schedule(first_delay, &SimulatedExchange::step);
    schedule(timeout_, &SimulatedExchange::watchdog);
}

void SimulatedExchange::step() {
    {
        std::lock_guard guard(lock_);
        if (finished_) return;
    }
    HttpSimulation::Flags flags = simulation_->flags();
    if (flags.offline) {
        fail(HttpError::other(std::string(kSimulatedFailure)));
        return;
    }
    if (flags.hold) {
        // step_scheduled_ is left as it is while held, so a credit grant during the hold cannot
        // start a second chain of steps. The hold does not count as activity, and the watchdog can
        // still end the exchange.
        schedule(kHoldRetry, &SimulatedExchange::step);
        return;
    }

    {
        std::lock_guard guard(lock_);
        if (finished_) return;  // ended (cancel, watchdog) while the settings were read
        step_scheduled_ = false;
        // The prepared outcome is taken once; later steps find monostate and go on to the queued
        // chunks.
        Pending pending = std::exchange(pending_, std::monostate{});
        if (auto* response = std::get_if<SimulatedResponse>(&pending)) {
            // Counts chunks delivered before the connection drops. 0 fails before the head; 2
            // sends the head and two chunks, then fails; a count above the number of chunks has no
            // effect.
            disconnect_after_ = response->disconnect_after;
            if (disconnect_after_ == 0u) {
                end_locked(TransportFailed{HttpError::other(std::string(kSimulatedFailure))});
            } else {
                std::uint64_t length = total_length(response->chunks);
                queue_.assign(std::make_move_iterator(response->chunks.begin()),
                              std::make_move_iterator(response->chunks.end()));
                head_delivered_ = true;
                // The upload is reported in one event, already complete, and before the head. An
                // empty or undeclared upload reports nothing.
                if (upload_size_ != 0) post_locked(UploadProgress{upload_size_, upload_size_});
                post_locked(TransportHead{length, std::move(response->headers), url_, response->status});
            }
        } else if (auto* error = std::get_if<HttpError>(&pending)) {
            end_locked(TransportFailed{std::move(*error)});
        } else if (disconnect_after_ && *disconnect_after_ == delivered_) {
            end_locked(TransportFailed{HttpError::other(std::string(kSimulatedFailure))});
        } else if (!queue_.empty()) {
            if (credit_ == 0) return;  // a later grant schedules the next step
            --credit_;
            ++delivered_;
            post_locked(TransportData{std::move(queue_.front())});
            queue_.pop_front();
        } else {
            end_locked(TransportEnd{});
        }
        last_activity_ = simulation_->clock()->now();
    }
    flush();
    schedule_next_step();
}

void SimulatedExchange::post_locked(TransportEvent event) { outbox_.push_back(std::move(event)); }

// Callers hold the lock and have checked finished_, so one final event is posted at most. The
// outbox is not cleared: events posted earlier still go out ahead of it.
void SimulatedExchange::end_locked(TransportEvent event) {
    finished_ = true;
    queue_.clear();
    pending_ = std::monostate{};
    post_locked(std::move(event));
}

void SimulatedExchange::flush() {
    std::unique_lock guard(lock_);
    // Also covers a sink that calls cancel from inside an event: the nested flush returns and the
    // outer loop delivers the failure in order.
    if (delivering_) return;  // the thread already delivering takes what was posted
    delivering_ = true;
    while (!outbox_.empty()) {
        TransportEvent event = std::move(outbox_.front());
        outbox_.pop_front();
        guard.unlock();
        sink_(std::move(event));
        guard.lock();
    }
    delivering_ = false;
}

// Does nothing before the head, while a step is already due, or when chunks wait without credit.
// The end needs neither credit nor transfer time.
void SimulatedExchange::schedule_next_step() {
    std::optional<std::uint64_t> bandwidth = simulation_->bandwidth();
    std::chrono::nanoseconds delay{0};
    {
        std::lock_guard guard(lock_);
        if (finished_ || step_scheduled_ || !head_delivered_) return;
        if (!queue_.empty()) {
            if (credit_ == 0) return;
            delay = HttpSimulation::transfer_time(queue_.front().size(), bandwidth);
        }
        step_scheduled_ = true;
    }
    schedule(delay, &SimulatedExchange::step);
}

void SimulatedExchange::watchdog() {
    std::chrono::nanoseconds elapsed{0};
    {
        std::lock_guard guard(lock_);
        if (finished_) return;
        SimulationClock::Instant now = simulation_->clock()->now();
        if (now > last_activity_) elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - last_activity_);
    }
    if (elapsed >= timeout_) {
        fail(HttpError::timeout());
        return;
    }
    // Sleeps only for what remains. With a 30 s timeout and activity at 20 s, the check at 30 s
    // finds 10 s elapsed and runs again 20 s later, at 50 s.
    schedule(timeout_ - elapsed, &SimulatedExchange::watchdog);
}

void SimulatedExchange::fail(HttpError error) {
    {
        std::lock_guard guard(lock_);
        if (finished_) return;
        end_locked(TransportFailed{std::move(error)});
    }
    flush();
}

void SimulatedExchange::grant_credit(std::uint32_t n) {
    {
        std::lock_guard guard(lock_);
        credit_ = add_credit(credit_, n);
    }
    schedule_next_step();
}

// Ignores the verdict, as no state in this class waits for one.
void SimulatedExchange::answer(std::uint64_t, TransportVerdict) {}

void SimulatedExchange::cancel() { fail(HttpError::cancelled()); }

}  // namespace vuro::http
