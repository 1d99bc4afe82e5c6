// The recording backend's posting and events: native events are raised
// through the installed sink; posted callables wait until a test runs them.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>

#include "vuro/core/backend/events.hpp"
#include "vuro/core_fake/recorder.hpp"

namespace vuro {

class FakeEvents : public virtual TkEvents, public virtual FakeRecorder {
public:
    // Raises a native event through the installed sink, as a native callback would.
    void raise(std::uint64_t packed_node, PieceEvent event) { tk_emit_event(packed_node, std::move(event)); }
    std::size_t posted_count() const { return posted_.size(); }
    void run_posted();

    void tk_post_main(OnceFn<void()> callable) override;
    void tk_post_delayed(std::uint64_t delay_ms, OnceFn<void()> callable) override;
    void tk_set_event_sink(NativeEventSink sink) override;
    void tk_emit_event(std::uint64_t packed_node, PieceEvent event) override;

private:
    std::optional<NativeEventSink> sink_;
    std::deque<OnceFn<void()>> posted_;
};

}  // namespace vuro
