// A once-slot keeps the cancel handle of the latest piece of started work
// with a generation counter. Before starting new work its owner fires the
// slot, which cancels the previous work and yields the generation under which
// the new work runs; a completion that finds another generation is stale.
#pragma once

#include <cstdint>
#include <optional>

#include "vuro/base/callables.hpp"
#include "vuro/base/ref_cell.hpp"

namespace vuro {

class DeferredOnceSlot {
public:
    std::uint64_t generation() const { return generation_; }
    // Stores `f`, releasing uncalled whatever was stored.
    void arm(OnceFn<void()> f);
    // Takes the stored callable out without calling it.
    std::optional<OnceFn<void()>> take();

private:
    friend std::uint64_t reactive_deferred_once_fire(DeferredOnceSlot& slot);
    std::uint64_t generation_ = 0;
    RefCell<std::optional<OnceFn<void()>>> pending_;
};

// Advances the generation, then takes the stored callable out and calls it
// once; answers the new generation.
std::uint64_t reactive_deferred_once_fire(DeferredOnceSlot& slot);

}  // namespace vuro
