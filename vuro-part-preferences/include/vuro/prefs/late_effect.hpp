// Effects that act on changes only: the first run reads the input (so the
// effect follows it) and does nothing else; each later run hands the new
// value to the work, untracked. Registering one therefore never acts on the
// values present at that moment.
#pragma once

#include <source_location>
#include <utility>

#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro::detail {

template <class Read, class Work>
class LateEffect {
public:
    LateEffect(Read read, Work work) : read_(std::move(read)), work_(std::move(work)) {}

    void operator()() const {
        auto value = read_();
        if (!std::exchange(recorded_, true)) return;
        untrack([&] { work_(std::move(value)); });
    }

private:
    Read read_;
    Work work_;
    mutable bool recorded_ = false;
};

// Registers the effect under the current owner, in the later phase, so it
// sees the values the earlier phase settled.
template <class Read, class Work>
void late_effect_new(Read read, Work work, std::source_location location = std::source_location::current()) {
    reactive_effect_new(LateEffect<Read, Work>(std::move(read), std::move(work)), 1, location);
}

}  // namespace vuro::detail
