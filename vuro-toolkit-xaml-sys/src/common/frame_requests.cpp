/*
 * Holds waiting callbacks by context and hands each out once per request. A tick works from a
 * snapshot of contexts and tokens, so callbacks may change the map freely while it runs.
 */
#include "common/frame_requests.hpp"

#include <utility>
#include <vector>

#include "common/contain.hpp"

namespace vuro::xaml {

bool FrameRequests::request(VuroCtx ctx, VuroXamlFrameCallback callback) {
    if (callback == nullptr || requests_.contains(ctx)) return false;
    requests_.emplace(ctx, Request{callback, next_token_++});
    return true;
}

bool FrameRequests::cancel(VuroCtx ctx) { return requests_.erase(ctx) > 0; }

std::size_t FrameRequests::tick(double seconds) {
    std::vector<std::pair<VuroCtx, std::uint64_t>> due;
    due.reserve(requests_.size());
    for (const auto& [ctx, request] : requests_) due.emplace_back(ctx, request.token);
    std::size_t delivered = 0;
    for (const auto& [ctx, token] : due) {
        auto it = requests_.find(ctx);
        // An earlier callback of this tick may have cancelled this context, or cancelled and
        // requested it again; the newer request carries another token and is left for the next
        // tick.
        if (it == requests_.end() || it->second.token != token) continue;
        VuroXamlFrameCallback callback = it->second.callback;
        requests_.erase(it);
        run_callback("frame callback", [&] { callback(ctx, seconds); });
        ++delivered;
    }
    return delivered;
}

FrameRequests& frame_requests() {
    static FrameRequests requests;
    return requests;
}

}  // namespace vuro::xaml
