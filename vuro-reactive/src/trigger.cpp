// Triggers are u64 signals that only readers' tracking and notifications use.
#include "vuro/reactive/trigger.hpp"

#include <cstdint>

#include "vuro/reactive/signal.hpp"

namespace vuro {

Trigger reactive_trigger_new(std::source_location location) {
    return {signal_new<std::uint64_t>(0, location).key(), location};
}

void reactive_trigger_notify(Trigger trigger) {
    // A node that holds no u64 counter is not a trigger: the write changes nothing.
    Signal<std::uint64_t>(trigger.key, trigger.location).bump();
}

}  // namespace vuro
