/*
 * Holds posted callables in a queue until run_posted is called, and passes emitted events straight
 * to the current sink.
 */
#include "vuro/core_fake/fake_events.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

namespace vuro {

void FakeEvents::run_posted() {
    while (!posted_.empty()) {
        // Moved out and popped before the call, so a callable may post more work, which this same
        // loop then runs. One that always posts itself again keeps the loop from ending.
        OnceFn<void()> callable = std::move(posted_.front());
        posted_.pop_front();
        callable();
    }
}

void FakeEvents::tk_post_main(OnceFn<void()> callable) {
    record("tk_post_main()");
    posted_.push_back(std::move(callable));
}

void FakeEvents::tk_post_delayed(std::uint64_t delay_ms, OnceFn<void()> callable) {
    record(fmt::format("tk_post_delayed({})", delay_ms));
    // The delay reaches only the line: work runs in posting order, so a 500 ms callable posted
    // first runs before a later tk_post_main.
    posted_.push_back(std::move(callable));
}

void FakeEvents::tk_set_event_sink(NativeEventSink sink) {
    record("tk_set_event_sink()");
    sink_ = std::move(sink);
}

void FakeEvents::tk_emit_event(std::uint64_t packed_node, PieceEvent event) {
    // Without a sink the event is dropped, and no line is recorded either way.
    if (sink_) (*sink_)(packed_node, std::move(event));
}

}  // namespace vuro
