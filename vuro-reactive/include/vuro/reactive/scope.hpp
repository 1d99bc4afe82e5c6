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
    detail::push_untracked();
    detail::ObserverPop pop;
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
        ~Restore() { detail::exchange_current_owner(saved); }
        OwnerKey saved;
    } restore(detail::exchange_current_owner(owner));
    return std::invoke(std::forward<F>(f));
}

// The nearest value of type T provided on `owner` or one of its ancestors
// (callers pass the current owner); none without a provider.
template <class T>
std::optional<T> use_context(OwnerKey owner) {
    detail::Hold h;
    const AnyBox* box = detail::find_context_box(h, owner, TypeKey::of<T>());
    if (box == nullptr) return std::nullopt;
    if (const T* value = box->template get<T>()) return *value;
    return std::nullopt;
}

// Makes `value` the context value of its type on `owner`, releasing one
// provided before; on a gone owner the value is released.
template <class T>
void provide_context(OwnerKey owner, T value) {
    detail::provide_context_box(owner, AnyBox(std::move(value)));
}

// Registers `f` to run once when `owner` is disposed; on a gone owner `f` is
// released without running.
template <class F>
void on_cleanup(OwnerKey owner, F&& f) {
    detail::add_cleanup(owner, OnceFn<void()>(std::forward<F>(f)));
}

// While a batch or a drain is in progress, queues `f` to run at the end of
// the current round and answers none; otherwise hands `f` back for the
// caller to run at once.
template <class F>
std::optional<std::decay_t<F>> run_or_defer(F&& f) {
    if (!detail::runtime_busy()) return std::optional<std::decay_t<F>>(std::forward<F>(f));
    detail::defer_to_turn_end(OnceFn<void()>(std::forward<F>(f)));
    return std::nullopt;
}

}  // namespace vuro
