/*
 * Carries a step from a waiting thread to the main thread and brings the reply back. Each try
 * posts a job with a fresh reply slot and waits on it; a retryable reply leads to another try
 * until the step's own deadline has passed. Two times are at work: the deadline limits the
 * retries, and a usually longer wait limits how long one job may go unanswered. One sequence
 * number serves all tries of a step.
 */
#include "vuro/script/hand_off.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "vuro/core/core_thread_state.hpp"
#include "vuro/reactive/post.hpp"

namespace vuro::script {
namespace {

std::atomic<std::uint32_t> g_step_sequence{0};

// One slot, one message. The sending side tells the waiter when it is
// dropped unsent, so a discarded job ends the wait at once.
struct ReplySlot {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<StepReply> reply;
    bool sender_gone = false;
};

// Move-only, because a copy's destructor would report the sender gone while another still meant to
// answer.
class ReplySender {
public:
    explicit ReplySender(std::shared_ptr<ReplySlot> slot) : slot_(std::move(slot)) {}
    ReplySender(ReplySender&&) = default;
    ReplySender& operator=(ReplySender&&) = delete;
    ~ReplySender() {
        // A moved-from sender has no slot and stays silent, so only the last holder reports. After
        // a send this still runs, harmlessly, as the reply is already in the slot.
        if (!slot_) return;
        {
            std::lock_guard lock(slot_->mutex);
            slot_->sender_gone = true;
        }
        slot_->changed.notify_all();
    }
    void send(StepReply reply) {
        {
            std::lock_guard lock(slot_->mutex);
            slot_->reply = std::move(reply);
        }
        slot_->changed.notify_all();
    }

private:
    std::shared_ptr<ReplySlot> slot_;
};

struct MainStepJob {
    ReplySender sender;
    Step step;
    std::shared_ptr<std::atomic<bool>> abandoned;
    std::uint32_t sequence = 0;
    MainHandOff hand_off;
};

void script_main_entry(MainStepJob job) {
    // Keeps a job that starts late from acting on the app after its step was reported as failed. A
    // job already past this line runs on.
    if (job.abandoned->load()) return;  // the waiter has already answered
    const bool ready = job.hand_off.ready ? job.hand_off.ready() : tree_is_installed();
    if (!ready) {
        job.sender.send(StepReply::failure("the app is still starting", true));
        return;
    }
    job.sender.send(job.hand_off.interpret(std::move(job.step), job.sequence));
}

// For steps outside this list a given timeout is not consulted.
bool has_own_timeout(const Step& step) {
    return std::holds_alternative<step::WaitFor>(step) || std::holds_alternative<step::WebEval>(step) ||
           std::holds_alternative<step::AssertText>(step) || std::holds_alternative<step::RunTests>(step);
}

// Far beyond any real wait, yet small enough that the clock's nanosecond
// count cannot overflow, neither in the conversion nor in a deadline.
constexpr double kLongestWaitSecs = 1e9;

std::chrono::steady_clock::duration seconds_to_duration(double secs) {
    // The limit must come before the cast: 1e9 seconds are 1e18 nanoseconds, below the 9.2e18 that
    // fit a signed 64-bit count.
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(std::min(secs, kLongestWaitSecs)));
}

}  // namespace

// fetch_add returns the old value, so the first step gets 1.
std::uint32_t step_sequence_next() { return g_step_sequence.fetch_add(1) + 1; }

double step_timeout_secs(const Step& step) {
    if (!has_own_timeout(step)) return 5;
    const std::optional<double> given = std::visit(
        [](const auto& op) -> std::optional<double> {
            if constexpr (requires { op.timeout_secs; }) {
                return op.timeout_secs;
            } else {
                return std::nullopt;
            }
        },
        step);
    // Zero, negative and NaN timeouts fail the comparison and give the default of 5.
    return given && *given > 0 ? *given : 5;
}

// Anything but a finite positive number gives 30. "+45" is 45 and "1e2" is 100; "5s" leaves a rest
// unread, and "0x10" stops after its 0, so both give 30.
double main_timeout_secs(std::optional<std::string_view> env_value) {
    if (!env_value) return 30;
    // A plain decimal number: no blanks, no hexadecimal form.
    std::string_view text = *env_value;
    if (text.starts_with('+')) text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return 30;
    return std::isfinite(value) && value > 0 ? value : 30;
}

StepReply script_run_on_main(const Step& step, const MainHandOff& hand_off) {
    const std::uint32_t sequence = step_sequence_next();
    const double own_secs = step_timeout_secs(step);
    const auto deadline = std::chrono::steady_clock::now() + seconds_to_duration(own_secs);
    const char* env = std::getenv("VURO_SCRIPT_MAIN_TIMEOUT_SECS");
    // A long step raises the wait along with it: 60 seconds of its own beat the default 30.
    const double wait_secs =
        std::max(own_secs, main_timeout_secs(env ? std::optional<std::string_view>(env) : std::nullopt));
    const auto wait = seconds_to_duration(wait_secs);

    for (;;) {
        if (!reactive_poster_installed()) {
            // The backend has not started yet: as early as a missing tree.
            StepReply reply = StepReply::failure("the app is still starting", true);
            if (std::chrono::steady_clock::now() > deadline) return reply;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        // New for each try, so a late answer to an earlier job cannot be taken for this one. The
        // job shares ownership, and the slot outlives whichever side leaves first.
        auto slot = std::make_shared<ReplySlot>();
        auto abandoned = std::make_shared<std::atomic<bool>>(false);
        post_main([job = MainStepJob{ReplySender(slot), step, abandoned, sequence, hand_off}]() mutable {
            script_main_entry(std::move(job));
        });
        std::optional<StepReply> reply;
        {
            std::unique_lock lock(slot->mutex);
            // The predicate covers a reply that arrived before the wait began.
            slot->changed.wait_for(lock, wait, [&] { return slot->reply.has_value() || slot->sender_gone; });
            reply = std::move(slot->reply);
        }
        if (!reply) {
            abandoned->exchange(true);
            reply = StepReply::failure(
                fmt::format("main thread did not respond within {:.0f}s — raise VURO_SCRIPT_MAIN_TIMEOUT_SECS if "
                            "this machine is just slow",
                            wait_secs),
                false);
            // This reply is not retryable, so the loop ends below whatever time is left.
            reply->main_thread_stalled = true;
        }
        if (reply->ok || !reply->retryable || std::chrono::steady_clock::now() > deadline) {
            if (hand_off.step_ended) {
                // Posted, not called, so the hook runs on the main thread; it is sent once, after
                // the last try.
                post_main([ended = hand_off.step_ended, step] { ended(step); });
            }
            return std::move(*reply);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(reply->quick_retry ? 16 : 100));
    }
}

}  // namespace vuro::script
