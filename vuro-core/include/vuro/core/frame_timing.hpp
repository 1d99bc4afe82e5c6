// Per-node frame callbacks: a registration is called once per display frame
// of its node, with the frame's timing, until it answers that it has
// finished. Frames are asked for one at a time per node, through the frame
// requester, and only while some registration of the node still wants one
// and the application is not in the background. Each request carries a
// token; a frame whose token is not the node's latest runs nothing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "vuro/base/callables.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/core/node_appearance.hpp"
#include "vuro/core/node_id.hpp"

namespace vuro {

// Seconds and nanoseconds (below 1e9), from f64 seconds rounded to nearest.
struct FrameDuration {
    std::uint64_t seconds = 0;
    std::uint32_t nanos = 0;
    friend bool operator==(const FrameDuration&, const FrameDuration&) = default;
};
FrameDuration frame_duration_from_seconds(double seconds);

struct FrameTiming {
    std::optional<FrameDuration> target;
    FrameDuration now;    // never earlier than the registration's previous frame
    FrameDuration delta;  // 0 on the first frame after a (re)start
};

// Answers true when it has finished and wants no more frames.
using FrameHandler = SharedFn<bool(const FrameTiming&)>;

struct FrameRegistration {
    bool has_last_frame = false;
    double last_frame_time = 0;
    NodeId node;
    std::shared_ptr<RefCell<FrameHandler>> callback;
    std::uint64_t token = 0;  // bumped by a background switch
    bool pending = true;
};

struct FrameRequest {
    std::optional<FrameRequestHandle> handle;  // dropping it cancels the request
    std::uint64_t token = 0;
    bool requested = false;
    bool in_frame = false;
};

struct FrameTimingState {
    std::map<std::uint64_t, FrameRegistration> registrations;
    std::map<NodeId, FrameRequest> requests;
    bool background = false;
};

void app_frame_request(NodeId node);
// The platform's frame for the request that carried `token`.
void app_frame_tick(NodeId node, std::uint64_t token, std::optional<double> target, double now);
void app_frame_set_background(bool background);
void app_frame_forget_node(NodeId node);

}  // namespace vuro
