// Running code in a changed reactive context: untracked (reads record no
// dependency) or under another owner (what it creates belongs there), and
// the owner-level operations that go with them: contexts looked up along the
// owner chain, cleanups run at disposal, and deferral to the turn's end.
// The runtime is free while the given callable runs; each wrapper restores
// what it changed on return and on unwinding.
#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "vuro/base/callables.hpp"
#include "vuro/base/type_key.hpp"
#include "vuro/reactive/detail/runtime.hpp"
#include "vuro/reactive/keys.hpp"

namespace vuro {

// Runs `f` with dependency recording switched off; effects that `f` creates
// still track their own reads.
template <class F>
decltype(auto) untrack(F&& f) {
    reactive_detail::push_untracked();
    reactive_detail::ObserverPop pop;
    return std::invoke(std::forward<F>(f));
}

// Runs `f` with `owner` as the current owner, live or not. Under a gone owner
// what `f` creates belongs to no owner and is never disposed.
template <class F>
decltype(auto) with_owner(OwnerKey owner, F&& f) {
    struct Restore {
        explicit Restore(OwnerKey key) : saved(key) {}
        Restore(const Restore&) = delete;
        Restore& operator=(const Restore&) = delete;
        ~Restore() { reactive_detail::exchange_current_owner(saved); }
        OwnerKey saved;
    } restore(reactive_detail::exchange_current_owner(owner));
    return std::invoke(std::forward<F>(f));
}

// The nearest value of type T provided on `owner` or one of its ancestors
// (callers pass the current owner); none without a provider.
template <class T>
std::optional<T> use_context(OwnerKey owner) {
    reactive_detail::Hold h;
    auto& owners = h.rt().owners;
    const TypeKey wanted = TypeKey::of<T>();
    for (const reactive_detail::Owner* o = owners.get(owner.slot()); o != nullptr;
         o = owners.get(o->parent.slot())) {
        for (const auto& [key, box] : o->contexts) {
            if (key != wanted) continue;
            if (const T* value = box.template get<T>()) return *value;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Makes `value` the context value of its type on `owner`, releasing one
// provided before; on a gone owner the value is released.
template <class T>
void provide_context(OwnerKey owner, T value) {
    reactive_detail::provide_context_box(owner, AnyBox(std::move(value)));
}

// Registers `f` to run once when `owner` is disposed; on a gone owner `f` is
// released without running.
template <class F>
void on_cleanup(OwnerKey owner, F&& f) {
    reactive_detail::add_cleanup(owner, OnceFn<void()>(std::forward<F>(f)));
}

// While a batch or a drain is in progress, queues `f` to run at the end of
// the current round and answers none; otherwise hands `f` back for the
// caller to run at once.
template <class F>
std::optional<std::decay_t<F>> run_or_defer(F&& f) {
    if (!reactive_detail::runtime_busy()) return std::optional<std::decay_t<F>>(std::forward<F>(f));
    reactive_detail::defer_to_turn_end(OnceFn<void()>(std::forward<F>(f)));
    return std::nullopt;
}

}  // namespace vuro
