// Triggers: value-less signals. Readers record a read of the trigger's key
// inside their effect (`reactive_track`); every notification re-runs them.
#pragma once

#include <source_location>

#include "vuro/reactive/keys.hpp"

namespace vuro {

struct Trigger {
    ReactiveKey key;
    std::source_location location;
    friend bool operator==(const Trigger& a, const Trigger& b) { return a.key == b.key; }
};

// A trigger under the current owner.
Trigger reactive_trigger_new(std::source_location location = std::source_location::current());
// Marks the trigger changed (its readers dirty, a flush requested when due);
// a disposed trigger is ignored.
void reactive_trigger_notify(Trigger trigger);

}  // namespace vuro
