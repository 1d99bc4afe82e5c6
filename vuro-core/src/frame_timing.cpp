/*
 * Delivers frame times to the callbacks registered for a node, with one outstanding frame request
 * per node. app_frame_request asks the requester for a frame and stores the handle; the frame
 * comes back through app_frame_tick, which runs the node's pending callbacks in one reactive
 * batch, flushes, and asks again if some still want frames. Registrations and requests share the
 * thread's frame_timing cell, and its borrows are closed before callbacks, the requester or handle
 * destructors run, because these may come back into this code. Tokens tell a current request or
 * registration from an outdated one.
 */
#include "vuro/core/frame_timing.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "vuro/core/core_thread_state.hpp"
#include "vuro/reactive/batch.hpp"

namespace vuro {
namespace {

// 2^64 is the first double past the range of std::uint64_t; casting it or anything larger to whole
// seconds would be undefined.
constexpr double kTwoTo64 = 18446744073709551616.0;

bool is_valid_time(double seconds) { return seconds >= 0 && seconds < kTwoTo64; }  // NaN fails both

// A copy of what a tick needs from one registration, taken under the borrow so that callbacks may
// add or remove registrations while the list is walked. The shared pointer keeps the callback
// alive even if its registration is erased meanwhile.
struct Due {
    std::uint64_t id;
    std::uint64_t token;
    std::shared_ptr<RefCell<FrameHandler>> callback;
};

bool has_pending(const FrameTimingState& frames, NodeId node) {
    return std::ranges::any_of(frames.registrations,
                               [&](const auto& entry) { return entry.second.node == node && entry.second.pending; });
}

// The timing of one registration for this frame; none when it no longer wants it.
std::optional<FrameTiming> timing_of(std::uint64_t id, std::uint64_t token, double now, std::optional<double> target) {
    auto frames = tree_core_state().frame_timing.borrow_mut();
    if (frames->background) return std::nullopt;
    const auto found = frames->registrations.find(id);
    if (found == frames->registrations.end()) return std::nullopt;
    FrameRegistration& registration = found->second;
    // The token has moved on if the registration was renewed after the tick took its copy, for
    // instance by a change of background state in an earlier callback.
    if (!registration.pending || registration.token != token) return std::nullopt;
    // Time never runs backwards for a registration: with a last frame at 5.0 and now at 4.9, t
    // stays 5.0 and the delta is 0. A first frame also gets a delta of 0.
    double t = now;
    if (registration.has_last_frame && !std::isnan(registration.last_frame_time))
        t = std::max(now, registration.last_frame_time);
    const double delta = registration.has_last_frame ? t - registration.last_frame_time : 0;
    registration.last_frame_time = t;
    registration.has_last_frame = true;
    FrameTiming timing{std::nullopt, frame_duration_from_seconds(t), frame_duration_from_seconds(delta)};
    // A target that lies before t, or that cannot be converted, is left out rather than reported.
    if (target && std::isfinite(*target) && *target >= t && *target < kTwoTo64)
        timing.target = frame_duration_from_seconds(*target);
    return timing;
}

// Ends the node's outstanding request unless one of its registrations still
// wants frames in the foreground.
void stop_if_idle(NodeId node) {
    // Declared outside the borrow's scope so that the handle is destroyed after the borrow has
    // ended.
    std::optional<FrameRequestHandle> dropped;
    {
        auto frames = tree_core_state().frame_timing.borrow_mut();
        if (!frames->background && has_pending(*frames, node)) return;
        const auto found = frames->requests.find(node);
        if (found == frames->requests.end()) return;
        // A tick already on its way carries the old token and will run no callbacks.
        found->second.token += 1;
        found->second.requested = false;
        dropped = std::exchange(found->second.handle, std::nullopt);
    }
}

}  // namespace

FrameDuration frame_duration_from_seconds(double seconds) {
    // The negated test sends NaN, along with zero and negative values, to a zero duration. Callers
    // keep the value below 2^64.
    if (!(seconds > 0)) return {};
    double whole = std::floor(seconds);
    double nanos = std::round((seconds - whole) * 1e9);
    // Rounding can reach a full second: 1.9999999999 gives 1 s and 1e9 ns, which is carried over
    // to 2 s and 0 ns.
    if (nanos >= 1e9) {
        whole += 1;
        nanos = 0;
    }
    return {static_cast<std::uint64_t>(whole), static_cast<std::uint32_t>(nanos)};
}

// Does nothing in the background, without a pending registration or a requester, or while a
// request is outstanding or a tick is running, so it may be called freely after any change.
void app_frame_request(NodeId node) {
    CoreThreadState& state = tree_core_state();
    std::uint64_t token = 0;
    SharedFn<FrameRequestHandle(NodeId, FrameCallback)> requester;
    {
        auto frames = state.frame_timing.borrow_mut();
        if (frames->background || !has_pending(*frames, node)) return;
        requester = *state.frame_requester.borrow();
        if (!requester) return;
        FrameRequest& request = frames->requests[node];
        if (request.requested || request.in_frame) return;
        // Marked before the requester is called, so that a second call made in the meantime stops
        // at the check above instead of asking twice.
        token = ++request.token;
        request.requested = true;
    }
    FrameRequestHandle handle =
        requester(node, [node, token](double now) { app_frame_tick(node, token, std::nullopt, now); });
    std::optional<FrameRequestHandle> replaced;
    {
        auto frames = state.frame_timing.borrow_mut();
        const auto found = frames->requests.find(node);
        if (found == frames->requests.end()) return;  // forgotten meanwhile: the handle cancels as it goes
        replaced = std::exchange(found->second.handle, std::move(handle));
    }
}

// The order matters: retire the request, copy the due callbacks, run them, flush, clear in_frame,
// then ask again. An invalid time uses up the request without running callbacks, and the call at
// the end asks for another frame.
void app_frame_tick(NodeId node, std::uint64_t token, std::optional<double> target, double now) {
    std::vector<Due> due;
    std::optional<FrameRequestHandle> finished;
    {
        auto frames = tree_core_state().frame_timing.borrow_mut();
        const auto found = frames->requests.find(node);
        if (found != frames->requests.end() && found->second.requested && found->second.token == token) {
            found->second.requested = false;
            finished = std::exchange(found->second.handle, std::nullopt);
            if (is_valid_time(now)) {
                // Holds back app_frame_request while the callbacks run; the call at the end covers
                // whatever they asked for.
                found->second.in_frame = true;
                for (const auto& [id, registration] : frames->registrations)
                    if (registration.node == node && registration.pending)
                        due.push_back({id, registration.token, registration.callback});
            }
        }
    }
    // The old handle goes before the callbacks run and with no borrow open.
    finished.reset();
    // The map is ordered by id already; keep the order explicit for readers.
    std::ranges::stable_sort(due, {}, &Due::id);
    reactive_batch([&] {
        for (Due& entry : due) {
            const std::optional<FrameTiming> timing = timing_of(entry.id, entry.token, now, target);
            if (!timing) continue;
            bool done = true;  // a callback running further up the stack counts as finished
            if (auto cell = entry.callback->try_borrow_mut()) {
                // The cell stays borrowed during the call, which is how a nested run of the same
                // callback is noticed.
                const FrameHandler handler = **cell;
                done = handler(*timing);
            }
            if (!done) continue;
            // Looked up afresh, since the callback may have erased or renewed its own
            // registration; a changed token leaves the new one pending.
            auto frames = tree_core_state().frame_timing.borrow_mut();
            const auto found = frames->registrations.find(entry.id);
            if (found != frames->registrations.end() && found->second.token == entry.token) {
                found->second.pending = false;
                // A later restart then begins with a delta of 0 instead of counting the pause.
                found->second.has_last_frame = false;
            }
        }
    });
    due.clear();
    // Runs while in_frame is still set, so frame requests raised by the flush also wait for the
    // single one below.
    reactive_flush_now();
    {
        auto frames = tree_core_state().frame_timing.borrow_mut();
        if (const auto found = frames->requests.find(node); found != frames->requests.end())
            found->second.in_frame = false;
    }
    stop_if_idle(node);
    app_frame_request(node);
}

void app_frame_set_background(bool background) {
    std::set<NodeId> nodes;
    {
        auto frames = tree_core_state().frame_timing.borrow_mut();
        if (frames->background == background) return;
        frames->background = background;
        for (auto& [id, registration] : frames->registrations) {
            // Ticks under way skip these registrations, and the time spent away is not counted:
            // after a last frame at 10 s and a return at 70 s, the next delta is 0, not 60.
            registration.token += 1;
            registration.has_last_frame = false;
            nodes.insert(registration.node);
        }
        for (const auto& [node, request] : frames->requests) nodes.insert(node);
    }
    // Both calls borrow the state themselves, hence the separate set of nodes. Entering the
    // background, the first cancels and the second returns early; on return, the second asks for
    // frames where callbacks are pending.
    for (const NodeId node : nodes) {
        stop_if_idle(node);
        app_frame_request(node);
    }
}

void app_frame_forget_node(NodeId node) {
    std::vector<FrameRegistration> registrations;
    std::optional<FrameRequest> request;
    {
        auto frames = tree_core_state().frame_timing.borrow_mut();
        for (auto it = frames->registrations.begin(); it != frames->registrations.end();) {
            if (it->second.node != node) {
                ++it;
                continue;
            }
            // Moved out before the erase, so that the callback is not destroyed under the borrow.
            registrations.push_back(std::move(it->second));
            it = frames->registrations.erase(it);
        }
        if (const auto found = frames->requests.find(node); found != frames->requests.end()) {
            request = std::move(found->second);
            frames->requests.erase(found);
        }
    }
    // Released here, with no borrow held: dropping the handle cancels the request.
}

}  // namespace vuro
