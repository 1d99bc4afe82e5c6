// One-shot frame requests: at most one pending request per context; a tick
// delivers every request that was pending when the tick began (a request
// made from inside a callback waits for the next tick) and removes it first,
// so a callback may request again or cancel others. User-interface thread
// only.
#pragma once

#include <cstdint>
#include <map>

#include "vuro/xaml/types.h"

namespace vuro::xaml {

class FrameRequests {
public:
    // False when a request for ctx is already pending (it stands unchanged)
    // or the callback is null.
    bool request(VuroCtx ctx, VuroXamlFrameCallback callback);
    bool cancel(VuroCtx ctx);
    bool pending(VuroCtx ctx) const { return requests_.contains(ctx); }
    bool empty() const { return requests_.empty(); }
    std::size_t size() const { return requests_.size(); }
    // Delivers the requests pending at the start of the tick; answers how many ran.
    std::size_t tick(double seconds);
    void clear() { requests_.clear(); }

private:
    struct Request {
        VuroXamlFrameCallback callback;
        std::uint64_t token;
    };
    std::map<VuroCtx, Request> requests_;
    std::uint64_t next_token_ = 1;
};

FrameRequests& frame_requests();

}  // namespace vuro::xaml
