#include "vuro/toolkit/drop_target.hpp"

#include <cstdint>

#include "vuro/base/log.hpp"
#include "vuro/spec/transfer.hpp"
#include "vuro/toolkit/native_events.hpp"
#include "thread_registry.hpp"

namespace vuro {
namespace {

struct DropTargetsTag {};
using Targets = detail::ThreadRegistry<VuroCtx, DropTargetSpec, DropTargetsTag>;

}  // namespace

VuroCtx tk_drop_target_context(VuroXamlHandle element) {
    return static_cast<VuroCtx>(reinterpret_cast<std::uintptr_t>(element));
}

void tk_drop_target_set(VuroXamlHandle element, DropTargetSpec spec) {
    Targets::put(tk_drop_target_context(element), std::move(spec));
}

void tk_drop_target_remove(VuroXamlHandle element) { Targets::remove(tk_drop_target_context(element)); }

std::int32_t tk_drop_target_callback(VuroCtx context, double, double, const std::uint8_t* data, std::size_t length,
                                     std::int32_t) noexcept {
    return native_event_guard(std::int32_t{0}, [&]() -> std::int32_t {
        if (!data || length == 0) return 0;
        auto target = Targets::read(context, [](const DropTargetSpec& spec) { return spec; });
        if (!target || !target->drop) return 0;
        auto payload = spec_transfer_decode(ByteView(data, length));
        if (!payload) {
            log_warn(kToolkitLogTarget, "refusing a drop whose transfer data cannot be read");
            return 0;
        }
        return target->drop(*payload) ? 1 : 0;
    });
}

}  // namespace vuro
