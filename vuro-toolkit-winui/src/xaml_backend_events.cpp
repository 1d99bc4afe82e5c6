// The tree host's toolkit backend over the native layer, its events facet:
// posting from any thread, and the one sink every native event reaches.

#include "vuro/toolkit/xaml_backend.hpp"

#include <cstdint>
#include <limits>
#include <utility>

#include "vuro/toolkit/native_events.hpp"
#include "vuro/toolkit/toolkit_run.hpp"

namespace vuro {

void XamlBackend::tk_post_main(OnceFn<void()> callable) { vuro::tk_post(std::move(callable)); }

void XamlBackend::tk_post_delayed(std::uint64_t delay_ms, OnceFn<void()> callable) {
    constexpr std::uint64_t kLongest = std::numeric_limits<std::uint32_t>::max();
    if (delay_ms <= kLongest) {
        vuro::tk_post_delayed(static_cast<std::uint32_t>(delay_ms), std::move(callable));
        return;
    }
    vuro::tk_post_delayed(static_cast<std::uint32_t>(kLongest),
                          [this, rest = delay_ms - kLongest, callable = std::move(callable)]() mutable {
                              tk_post_delayed(rest, std::move(callable));
                          });
}

void XamlBackend::tk_set_event_sink(NativeEventSink sink) { vuro::tk_set_event_sink(std::move(sink)); }

void XamlBackend::tk_emit_event(std::uint64_t packed_node, PieceEvent event) {
    vuro::tk_emit_event(packed_node, std::move(event));
}

}  // namespace vuro
