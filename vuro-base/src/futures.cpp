/*
 * Supplies a waker whose operations do nothing, and the panic for polling a finished task.
 */
#include "vuro/base/futures.hpp"

namespace vuro {

namespace {
// The first entry returns null, the same pointer noop() starts with.
constexpr WakerVTable kNoopVTable{
    [](const void*) -> const void* { return nullptr; },
    [](const void*) {},
    [](const void*) {},
    [](const void*) {},
};
}  // namespace

const WakerVTable* Waker::noop_vtable() noexcept { return &kNoopVTable; }

Waker Waker::noop() noexcept { return Waker(nullptr, &kNoopVTable); }

namespace detail {
void task_polled_after_completion() { panic("Task polled after completion"); }
}  // namespace detail

}  // namespace vuro
