// Signal<T>: the copyable handle {node key, creation location} of a reactive
// value on this thread. The node belongs to the owner it was created under and
// goes with it; from then on every copy of the handle names a disposed signal:
// `get`/`with` stop with a message naming where it was created, the `try_`
// reads answer none, writes are ignored.
//
// Reads inside a running effect make it a dependent. A write marks the
// node's dependents and, outside batches and drains, asks for a flush; it
// never runs an effect itself. A write while a `with` read of the same signal
// is in flight stops. The runtime is held during `update` closures, so they
// must not use any reactive operation.
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <source_location>
#include <type_traits>
#include <utility>

#include "vuro/base/type_key.hpp"
#include "vuro/reactive/detail/runtime.hpp"
#include "vuro/reactive/keys.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro {

template <class T>
class Signal {
    static_assert(std::is_object_v<T> && !std::is_const_v<T>, "a signal holds a plain value type");

public:
    // A handle that names no signal: it reads as disposed.
    Signal() = default;
    Signal(ReactiveKey key, std::source_location created_at) noexcept : key_(key), created_at_(created_at) {}

    ReactiveKey key() const noexcept { return key_; }
    const std::source_location& created_at() const noexcept { return created_at_; }
    friend bool operator==(const Signal& a, const Signal& b) noexcept { return a.key_ == b.key_; }

    // Tracked reads. A disposed signal (or one holding another type) stops
    // the reads that promise a value, reported at `at`.
    T get(std::source_location at = std::source_location::current()) const;
    template <class F>
    auto with(F&& f, std::source_location at = std::source_location::current()) const;
    std::optional<T> try_get() const;
    // Answers f's result, or none; a closure without result answers whether it ran.
    template <class F>
    auto try_with(F&& f) const;

    // The same reads inside an untracked section.
    T get_untracked() const;
    template <class F>
    auto with_untracked(F&& f) const;

    void set(T value) const;
    // A hint that a write will follow soon, for loops over many signals whose
    // nodes lie beyond the nearer caches; changes nothing.
    void prefetch() const noexcept {
        if (detail::RuntimeCore* rt = detail::tls_free_runtime) rt->nodes.prefetch(key_.index);
    }
    // Stores and notifies only when the value differs by T's equality.
    void set_if_changed(T value) const;
    // Runs `f` on the value in place and notifies, also when `f` changed nothing.
    template <class F>
    void update(F&& f) const;
    // Counter signals: one more, wrapping.
    void bump() const requires std::unsigned_integral<T>;
    void toggle() const requires std::same_as<T, bool>;
    void add(T amount) const requires std::same_as<T, std::size_t>;
    // One less, staying at 0; notifies also at 0.
    void decrement() const requires std::same_as<T, std::size_t>;

private:
    // `kRunsProgramCode`: the step may run program code (an update closure,
    // T's own assignment or equality), so the runtime must be held around it.
    // Steps are taken by value, so a scalar's step carries its argument.
    template <bool kRunsProgramCode, class Step>
    void write(Step step) const;
    // The write with the runtime held, for steps that may run program code
    // and for a runtime found in use or gone.
    template <class Step>
    void write_held(Step step) const;

    ReactiveKey key_{};
    std::source_location created_at_{};
};

namespace detail {

// Inserts the node of a new signal holding `value` under `owner` (the current
// owner when null).
template <class T>
ReactiveKey new_signal_node(T&& value, const OwnerKey* owner) {
    if constexpr (kInlineValue<T>) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof(T));
        if (owner == nullptr) return insert_inline_signal(TypeKey::of<T>(), bits);
        return insert_signal({TypeKey::of<T>(), nullptr, bits}, owner);
    } else {
        return insert_signal({TypeKey::of<T>(), make_pooled<TypedCell<T>>(std::move(value)), 0}, owner);
    }
}

// Shared borrow of a signal's value for the length of a read closure.
class ReadBorrow {
public:
    ReadBorrow(ReactiveKey key, Node& n) : key_(key) {
        if (n.borrow < 0) read_during_write();
        n.set_borrow(n.borrow + 1);
    }
    ReadBorrow(const ReadBorrow&) = delete;
    ReadBorrow& operator=(const ReadBorrow&) = delete;
    ~ReadBorrow() { end_read_borrow(key_); }

private:
    ReactiveKey key_;
};

// A write in progress on a signal's value (its node cannot move meanwhile:
// the runtime is held).
class WriteBorrow {
public:
    explicit WriteBorrow(Node& n) : n_(n) { n_.set_borrow(-1); }
    WriteBorrow(const WriteBorrow&) = delete;
    WriteBorrow& operator=(const WriteBorrow&) = delete;
    ~WriteBorrow() { n_.set_borrow(0); }

private:
    Node& n_;
};

// Records a read of signal `n` by the tracking run that did not fall at the
// cursor, and answers the node (which stays in place).
Node& record_signal_read(RuntimeCore& rt, ReactiveKey key, Node& n);

// A tracked read of a T that copies trivially, answered as an R, taken here
// when the runtime is free and the node live with the right type: the general
// path otherwise, with nothing done yet.
template <class T, class R, class General>
[[gnu::always_inline]] inline R fast_get(ReactiveKey k, General&& general) {
    // The key read once, as one word.
    const auto word = std::bit_cast<std::uint64_t>(k);
    const auto version = static_cast<std::uint32_t>(word);
    const auto index = static_cast<std::uint32_t>(word >> 32);
    RuntimeCore* rt = tls_free_runtime;
    if (rt == nullptr) [[unlikely]]
        return general();
    const Edge* next = rt->cursor;
    if (next->index == index) [[likely]] {
        // Read in the same place as last run: a live node has this index, so
        // it is in range. (The end marks have index 0, which only a key of
        // even version, never live, can have.)
        if (rt->nodes.slot_version_unchecked(index) != version || (version & 1u) == 0) [[unlikely]]
            return general();
        Node& n = rt->nodes.get_unchecked(index);
        if (!n.template holds_unborrowed<T>()) [[unlikely]]
            return general();
        rt->cursor = next + 1;  // the edge stays
        return *n.value<T>();
    }
    if (rt->nodes.slot_version(index) != version || (version & 1u) == 0) [[unlikely]]
        return general();
    Node& n = rt->nodes.get_unchecked(index);
    if (!n.template holds_unborrowed<T>()) [[unlikely]]
        return general();
    if (rt->tracking != nullptr) return *record_signal_read(*rt, k, n).template value<T>();
    return *n.value<T>();
}

// The general tracked read of a T that copies trivially.
template <class T>
[[gnu::noinline]] T tracked_get(ReactiveKey key, std::source_location created, std::source_location at) {
    RuntimeCore& rt = free_runtime();
    if (!is_live(rt, key)) disposed_read(created, at);
    Node& n = node_at(rt, key);
    track_read(rt, key, n);
    if (!n.template holds<T>()) disposed_read(created, at);
    return *n.value<T>();
}

template <class T>
[[gnu::noinline]] std::optional<T> tracked_try_get(ReactiveKey key) {
    Node* n = tracked_node(free_runtime(), key);
    if (n == nullptr || !n->template holds<T>()) return std::nullopt;
    return *n->value<T>();
}

// Takes a flush that a write found due, with the runtime held for it.
[[gnu::noinline]] void request_flush_after_write();

}  // namespace detail

// A new signal under the current owner.
template <class T>
Signal<T> signal_new(T value, std::source_location location = std::source_location::current()) {
    static_assert(!std::is_same_v<T, const char*>, "spell the text type: signal_new(std::string(...))");
    return Signal<T>(detail::new_signal_node(std::move(value), nullptr), location);
}

// A new signal under `owner` (live or not).
template <class T>
Signal<T> signal_new_in(OwnerKey owner, T value, std::source_location location = std::source_location::current()) {
    return Signal<T>(detail::new_signal_node(std::move(value), &owner), location);
}

OwnerKey reactive_root_owner();

// A new signal under the root owner: it lives as long as the thread's runtime.
template <class T>
Signal<T> signal_new_root(T value, std::source_location location = std::source_location::current()) {
    return signal_new_in(reactive_root_owner(), std::move(value), location);
}

template <class T>
[[gnu::always_inline]] inline T Signal<T>::get(std::source_location at) const {
    if constexpr (std::is_trivially_copyable_v<T>) {
        // No program code runs while the value is copied, so the copy is made
        // in place, on a runtime checked free.
        return detail::fast_get<T, T>(key_, [&] { return detail::tracked_get<T>(key_, created_at_, at); });
    } else {
        return with([](const T& v) { return v; }, at);
    }
}

template <class T>
template <class F>
auto Signal<T>::try_with(F&& f) const {
    using R = std::invoke_result_t<F, const T&>;
    static_assert(!std::is_reference_v<R>, "reads answer by value: no reference into the cell outlives the read");
    using Out = std::conditional_t<std::is_void_v<R>, bool, std::optional<R>>;
    detail::Node* n = detail::tracked_node(detail::free_runtime(), key_);
    if (n == nullptr || !n->template holds<T>()) return Out{};
    detail::ReadBorrow borrow(key_, *n);
    auto call = [&](const T& value) {
        if constexpr (std::is_void_v<R>) {
            std::invoke(std::forward<F>(f), value);
            return true;
        } else {
            return Out(std::invoke(std::forward<F>(f), value));
        }
    };
    if constexpr (detail::kInlineValue<T>) {
        const T value = *n->value<T>();  // the node may move while f runs
        return call(value);
    } else {
        auto* cell = static_cast<detail::ValueCell*>(n->payload);
        cell->refs += 1;
        detail::CellRef ref(cell);
        return call(detail::cell_value<T>(cell));
    }
}

template <class T>
template <class F>
auto Signal<T>::with(F&& f, std::source_location at) const {
    using R = std::invoke_result_t<F, const T&>;
    auto result = try_with(std::forward<F>(f));
    if (!result) detail::disposed_read(created_at_, at);
    if constexpr (!std::is_void_v<R>) return R(std::move(*result));
}

template <class T>
[[gnu::always_inline]] inline std::optional<T> Signal<T>::try_get() const {
    if constexpr (std::is_trivially_copyable_v<T>) {
        return detail::fast_get<T, std::optional<T>>(key_, [&] { return detail::tracked_try_get<T>(key_); });
    } else {
        return try_with([](const T& v) { return v; });
    }
}

template <class T>
T Signal<T>::get_untracked() const {
    if constexpr (std::is_trivially_copyable_v<T>) {
        detail::RuntimeCore& rt = detail::free_runtime();
        if (!detail::is_live(rt, key_) || !detail::node_at(rt, key_).template holds<T>()) [[unlikely]]
            detail::disposed_read(created_at_);
        return *detail::node_at(rt, key_).value<T>();
    } else {
        return untrack([&] { return get(std::source_location::current()); });
    }
}

template <class T>
template <class F>
auto Signal<T>::with_untracked(F&& f) const {
    return untrack([&] { return with(std::forward<F>(f), std::source_location::current()); });
}

namespace detail {
// A write found a node of another type, or a signal with a read in flight:
// a signal with a read in flight stops as any write would; otherwise the
// write is ignored.
[[gnu::noinline]] inline void write_of_another_type(const Node& n) {
    if (n.is_signal() && n.borrow != 0) write_during_read();
}
}  // namespace detail

template <class T>
template <bool kRunsProgramCode, class Step>
[[gnu::always_inline]] inline void Signal<T>::write(Step step) const {
    // Effects carry a type no signal holds, so the type test also tells a
    // signal from an effect.
    if constexpr (!kRunsProgramCode) {
        // Nothing here runs program code, so the runtime is only checked free.
        detail::RuntimeCore* rt = detail::tls_free_runtime;
        if (rt != nullptr) [[likely]] {
            // The key read once, as one word.
            const auto word = std::bit_cast<std::uint64_t>(key_);
            const auto version = static_cast<std::uint32_t>(word);
            const auto index = static_cast<std::uint32_t>(word >> 32);
            if (rt->nodes.slot_version(index) != version || (version & 1u) == 0) return;  // disposed: ignored
            detail::Node& n = rt->nodes.get_unchecked(index);
            // A borrow in flight fails this test too; the slow path tells it.
            if (!n.template holds_unborrowed<T>()) [[unlikely]]
                return detail::write_of_another_type(n);
            if (step(*n.value<T>()) && detail::notify_written(*rt, n)) [[unlikely]]
                detail::request_flush_after_write();
            return;
        }
    }
    write_held(std::move(step));
}

template <class T>
template <class Step>
[[gnu::noinline]] void Signal<T>::write_held(Step step) const {
    detail::Hold h;
    detail::RuntimeCore& rt = h.core();
    detail::Node* n = rt.nodes.get(key_.slot());
    if (n == nullptr) return;  // disposed: ignored
    if (!n->template holds<T>()) return detail::write_of_another_type(*n);
    if (n->borrow != 0) detail::write_during_read();
    bool written;
    if constexpr (detail::kInlineValue<T>) {
        written = step(*n->value<T>());  // no read can see the value meanwhile
    } else {
        detail::WriteBorrow borrow(*n);
        written = step(*n->value<T>());
    }
    if (written && detail::notify_written(rt, *n)) [[unlikely]]
        detail::request_flush(h);
}

template <class T>
[[gnu::always_inline]] inline void Signal<T>::set(T value) const {
    write<!std::is_scalar_v<T>>([value = std::move(value)](T& v) mutable {
        v = std::move(value);
        return true;
    });
}

template <class T>
[[gnu::always_inline]] inline void Signal<T>::set_if_changed(T value) const {
    write<!std::is_scalar_v<T>>([value = std::move(value)](T& v) mutable {
        if (v == value) return false;
        v = std::move(value);
        return true;
    });
}

template <class T>
template <class F>
void Signal<T>::update(F&& f) const {
    write<true>([&](T& v) {
        std::invoke(f, v);
        return true;
    });
}

template <class T>
[[gnu::always_inline]] inline void Signal<T>::bump() const requires std::unsigned_integral<T> {
    write<false>([](T& v) {
        v += 1;
        return true;
    });
}

template <class T>
[[gnu::always_inline]] inline void Signal<T>::toggle() const requires std::same_as<T, bool> {
    write<false>([](T& v) {
        v = !v;
        return true;
    });
}

template <class T>
[[gnu::always_inline]] inline void Signal<T>::add(T amount) const requires std::same_as<T, std::size_t> {
    write<false>([amount](T& v) {
        v += amount;
        return true;
    });
}

template <class T>
[[gnu::always_inline]] inline void Signal<T>::decrement() const requires std::same_as<T, std::size_t> {
    write<false>([](T& v) {
        if (v > 0) v -= 1;
        return true;
    });
}

}  // namespace vuro
