// The toolkit backend's posting and event entry points of the user-interface
// thread: callables posted from any thread run on it, and every native event
// reaches the one installed sink.
#pragma once

#include <cstdint>

#include "vuro/base/callables.hpp"
#include "vuro/core/piece_event.hpp"

namespace vuro {

// Receives every native event: the packed node (all ones for none) and the event.
using NativeEventSink = SharedFn<void(std::uint64_t, PieceEvent)>;

class TkEvents {
public:
    virtual void tk_post_main(OnceFn<void()> callable) = 0;  // any thread
    virtual void tk_post_delayed(std::uint64_t delay_ms, OnceFn<void()> callable) = 0;
    virtual void tk_set_event_sink(NativeEventSink sink) = 0;
    virtual void tk_emit_event(std::uint64_t packed_node, PieceEvent event) = 0;

protected:
    ~TkEvents() = default;
};

}  // namespace vuro
