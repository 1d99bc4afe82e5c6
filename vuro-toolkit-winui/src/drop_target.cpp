#include "vuro/toolkit/drop_target.hpp"

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "vuro/base/log.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/base/thread_local.hpp"
#include "vuro/spec/transfer.hpp"
#include "vuro/toolkit/native_events.hpp"

namespace vuro {
namespace {

using Targets = RefCell<std::unordered_map<VuroCtx, DropTargetSpec>>;
struct DropTargetsTag {};
using TargetsSlot = ThreadLocal<std::unique_ptr<Targets>, DropTargetsTag>;

const Targets& targets() {
    auto& slot = TargetsSlot::get();
    if (!slot) slot = std::make_unique<Targets>();
    return *slot;
}

std::optional<DropTargetSpec> target_of(VuroCtx context) {
    auto map = targets().borrow();
    auto it = map->find(context);
    if (it == map->end()) return std::nullopt;
    return it->second;
}

}  // namespace

VuroCtx tk_drop_target_context(VuroXamlHandle element) {
    return static_cast<VuroCtx>(reinterpret_cast<std::uintptr_t>(element));
}

void tk_drop_target_set(VuroXamlHandle element, DropTargetSpec spec) {
    std::optional<DropTargetSpec> previous;
    auto map = targets().borrow_mut();
    auto& slot = (*map)[tk_drop_target_context(element)];
    previous = std::exchange(slot, std::move(spec));
    map.release();
}

void tk_drop_target_remove(VuroXamlHandle element) {
    std::optional<DropTargetSpec> previous;
    auto map = targets().borrow_mut();
    if (auto it = map->find(tk_drop_target_context(element)); it != map->end()) {
        previous = std::move(it->second);
        map->erase(it);
    }
    map.release();
}

std::int32_t tk_drop_target_callback(VuroCtx context, double, double, const std::uint8_t* data, std::size_t length,
                                     std::int32_t) noexcept {
    return native_event_guard(std::int32_t{0}, [&]() -> std::int32_t {
        if (!data || length == 0) return 0;
        auto target = target_of(context);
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
