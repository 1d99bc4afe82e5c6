/*
 * Tells a capture whether the main window has drawn since a given revision was first asked about.
 * The first question for a revision pins the current frame count and time; later ones compare
 * against that pin until a new frame appears or the wait runs out. Other windows are checked for
 * being alive but not tracked. The services that count frames and tell time are installed per
 * thread.
 */
#include "vuro/core/capture_readiness.hpp"

#include <chrono>

#include "vuro/base/expected.hpp"
#include "vuro/base/log.hpp"
#include "vuro/base/thread_local.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/tree_host.hpp"

namespace vuro {
namespace {

constexpr std::string_view kCaptureTarget = "vuro_core::capture";

// The newest revision asked about; older revisions are settled by it.
struct Pin {
    std::uint32_t revision = 0;
    // The frame count when the revision was pinned; one more frame than this counts as rendered.
    std::uint64_t frames = 0;
    std::uint64_t since_ms = 0;
    bool rendered = false;
    bool gave_up = false;
};

struct CaptureState {
    CaptureServices services;
    std::optional<Pin> pin;
};
struct CaptureStateTag {};
using CaptureThread = ThreadLocal<CaptureState, CaptureStateTag>;

std::uint64_t now_ms(const CaptureServices& services) {
    // The fallback is a steady clock, so changes to the wall clock cannot shorten or stretch the
    // wait.
    if (services.now_ms) return services.now_ms();
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

CaptureReadiness main_window_readiness(CaptureState& state, std::uint32_t revision) {
    const CaptureServices& services = state.services;
    if (!services.drawn_frames) return CaptureReadiness::NotTracked;
    std::optional<Pin>& pin = state.pin;
    // A newer revision replaces the pin and its outcome. The answer is not yet rendered even if
    // frames were drawn before, because only a frame after the pin counts.
    if (!pin || revision > pin->revision) {
        const std::optional<std::uint64_t> frames = services.drawn_frames(true);
        if (!frames) return CaptureReadiness::NotTracked;
        pin = Pin{revision, *frames, now_ms(services)};
        return CaptureReadiness::NotYetRendered;
    }
    // A settled pin stays settled; the frame counter is not asked again for it.
    if (pin->rendered || revision < pin->revision) return CaptureReadiness::Rendered;
    // Giving up is remembered too, so repeated questions about this revision do not wait or warn
    // again.
    if (pin->gave_up) return CaptureReadiness::NotTracked;
    const std::optional<std::uint64_t> frames = services.drawn_frames(false);
    if (!frames) return CaptureReadiness::NotTracked;
    // Pinned at 12 frames, the revision is rendered once the count reads 13. This comes before the
    // time limit, so a late frame still wins.
    if (*frames > pin->frames) {
        pin->rendered = true;
        return CaptureReadiness::Rendered;
    }
    // The difference is unsigned, so a supplied clock must not run backwards.
    if (now_ms(services) - pin->since_ms >= kRenderCheckpointWaitMs) {
        pin->gave_up = true;
        log_warn(kCaptureTarget, "the main window drew nothing within {} ms; capturing without waiting",
                 kRenderCheckpointWaitMs);
        return CaptureReadiness::NotTracked;
    }
    return CaptureReadiness::NotYetRendered;
}

}  // namespace

void tree_set_capture_services(CaptureServices services) {
    CaptureState& state = CaptureThread::get();
    state.services = std::move(services);
    // Counts and times from the old services cannot be compared with the new ones.
    state.pin.reset();
}

std::expected<CaptureReadiness, std::string> tree_capture_readiness(std::optional<NodeId> window,
                                                                    std::uint32_t revision) {
    // No window means the main one. Any other window gives an error if it is gone, and is
    // otherwise reported as not tracked.
    if (window && window != tree_try_root_node()) {
        std::expected<void, std::string> alive =
            with_tree([&](TreeHost& tree) { return tree.check_window_alive(window); });
        if (!alive) return propagate_error(alive);
        return CaptureReadiness::NotTracked;
    }
    return main_window_readiness(CaptureThread::get(), revision);
}

std::optional<CaptureInset> tree_window_chrome() {
    const CaptureServices& services = CaptureThread::get().services;
    return services.content_offset ? services.content_offset() : std::nullopt;
}

}  // namespace vuro
