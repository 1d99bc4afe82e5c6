// Signal<T>: the copyable handle {node key, creation location} of a reactive
// value on this thread. The node belongs to the owner it was created under and
// goes with it; from then on every copy of the handle names a disposed signal:
// `get`/`with` stop with a message naming where it was created, the `try_`
// reads answer none, writes are ignored.
//
// Reads inside a running effect make it a dependent. A write stamps the node,
// marks its dependents and, outside batches and drains, asks for a flush; it
// never runs an effect itself. A write while a `with` read of the same signal
// is in flight stops. The runtime is held during `update` closures, so they
// must not use any reactive operation.
#pragma once

#include <concepts>
#include <cstdint>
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
    // Stores and notifies only when the value differs by T's equality.
    void set_if_changed(T value) const;
    // Runs `f` on the value in place and notifies, also when `f` changed nothing.
    template <class F>
    void update(F&& f) const;
    // Counter signals: one more, wrapping.
    void bump() const
        requires std::unsigned_integral<T>;
    void toggle() const
        requires std::same_as<T, bool>;
    void add(T amount) const
        requires std::same_as<T, std::size_t>;
    // One less, staying at 0; notifies also at 0.
    void decrement() const
        requires std::same_as<T, std::size_t>;

private:
    template <class Step>
    void write(Step&& step) const;

    ReactiveKey key_{};
    std::source_location created_at_{};
};

namespace reactive_detail {

template <class T, class... A>
ValueCell* make_cell(A&&... args) {
    return make_pooled<TypedCell<T>>(std::forward<A>(args)...);
}

// Shared borrow of a cell for the length of a read closure.
class ReadBorrow {
public:
    explicit ReadBorrow(ValueCell* cell) : cell_(cell) {
        if (cell_->borrow < 0) read_during_write();
        cell_->borrow += 1;
    }
    ReadBorrow(const ReadBorrow&) = delete;
    ReadBorrow& operator=(const ReadBorrow&) = delete;
    ~ReadBorrow() { cell_->borrow -= 1; }

private:
    ValueCell* cell_;
};

class WriteBorrow {
public:
    explicit WriteBorrow(ValueCell* cell) : cell_(cell) { cell_->borrow = -1; }
    WriteBorrow(const WriteBorrow&) = delete;
    WriteBorrow& operator=(const WriteBorrow&) = delete;
    ~WriteBorrow() { cell_->borrow = 0; }

private:
    ValueCell* cell_;
};

}  // namespace reactive_detail

// A new signal under the current owner.
template <class T>
Signal<T> signal_new(T value, std::source_location location = std::source_location::current()) {
    static_assert(!std::is_same_v<T, const char*>, "spell the text type: signal_new(std::string(...))");
    auto* cell = reactive_detail::make_cell<T>(std::move(value));
    return Signal<T>(reactive_detail::insert_signal(cell, nullptr), location);
}

// A new signal under `owner` (live or not).
template <class T>
Signal<T> signal_new_in(OwnerKey owner, T value, std::source_location location = std::source_location::current()) {
    auto* cell = reactive_detail::make_cell<T>(std::move(value));
    return Signal<T>(reactive_detail::insert_signal(cell, &owner), location);
}

OwnerKey reactive_root_owner();

// A new signal under the root owner: it lives as long as the thread's runtime.
template <class T>
Signal<T> signal_new_root(T value, std::source_location location = std::source_location::current()) {
    return signal_new_in(reactive_root_owner(), std::move(value), location);
}

template <class T>
T Signal<T>::get(std::source_location at) const {
    if constexpr (std::is_trivially_copyable_v<T>) {
        // No program code can run while copying, so the copy is made in place.
        reactive_detail::Hold h;
        reactive_detail::ValueCell* cell = reactive_detail::tracked_cell(h.rt(), key_);
        if (cell != nullptr && cell->type == TypeKey::of<T>()) return reactive_detail::cell_value<T>(cell);
        reactive_detail::disposed_read(created_at_, at);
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
    reactive_detail::ValueCell* cell;
    {
        reactive_detail::Hold h;
        cell = reactive_detail::tracked_cell(h.rt(), key_);
        if (cell == nullptr) return Out{};
        cell->refs += 1;
    }
    reactive_detail::CellRef ref(cell);
    reactive_detail::ReadBorrow borrow(cell);
    if (cell->type != TypeKey::of<T>()) return Out{};
    if constexpr (std::is_void_v<R>) {
        std::invoke(std::forward<F>(f), std::as_const(reactive_detail::cell_value<T>(cell)));
        return true;
    } else {
        return Out(std::invoke(std::forward<F>(f), std::as_const(reactive_detail::cell_value<T>(cell))));
    }
}

template <class T>
template <class F>
auto Signal<T>::with(F&& f, std::source_location at) const {
    using R = std::invoke_result_t<F, const T&>;
    auto result = try_with(std::forward<F>(f));
    if (!result) reactive_detail::disposed_read(created_at_, at);
    if constexpr (!std::is_void_v<R>) return R(std::move(*result));
}

template <class T>
std::optional<T> Signal<T>::try_get() const {
    if constexpr (std::is_trivially_copyable_v<T>) {
        reactive_detail::Hold h;
        reactive_detail::ValueCell* cell = reactive_detail::tracked_cell(h.rt(), key_);
        if (cell == nullptr || cell->type != TypeKey::of<T>()) return std::nullopt;
        return reactive_detail::cell_value<T>(cell);
    } else {
        return try_with([](const T& v) { return v; });
    }
}

template <class T>
T Signal<T>::get_untracked() const {
    if constexpr (std::is_trivially_copyable_v<T>) {
        reactive_detail::Hold h;
        reactive_detail::ValueCell* cell = reactive_detail::untracked_cell(h.rt(), key_);
        if (cell != nullptr && cell->type == TypeKey::of<T>()) return reactive_detail::cell_value<T>(cell);
        reactive_detail::disposed_read(created_at_);
    } else {
        return untrack([&] { return get(std::source_location::current()); });
    }
}

template <class T>
template <class F>
auto Signal<T>::with_untracked(F&& f) const {
    return untrack([&] { return with(std::forward<F>(f), std::source_location::current()); });
}

template <class T>
template <class Step>
void Signal<T>::write(Step&& step) const {
    SharedFn<void()> requester;
    {
        reactive_detail::Hold h;
        reactive_detail::Runtime& rt = h.rt();
        reactive_detail::Node* n = rt.nodes.get(key_.slot());
        reactive_detail::ValueCell* cell = n != nullptr ? n->value() : nullptr;
        if (cell == nullptr) return;  // disposed: ignored
        if (cell->borrow != 0) reactive_detail::write_during_read();
        if (cell->type != TypeKey::of<T>()) return;
        bool written;
        {
            reactive_detail::WriteBorrow borrow(cell);
            written = step(reactive_detail::cell_value<T>(cell));
        }
        if (!written || !reactive_detail::notify_written(rt, *n, requester)) return;
    }
    requester();
}

template <class T>
void Signal<T>::set(T value) const {
    write([&](T& v) {
        v = std::move(value);
        return true;
    });
}

template <class T>
void Signal<T>::set_if_changed(T value) const {
    write([&](T& v) {
        if (v == value) return false;
        v = std::move(value);
        return true;
    });
}

template <class T>
template <class F>
void Signal<T>::update(F&& f) const {
    write([&](T& v) {
        std::invoke(f, v);
        return true;
    });
}

template <class T>
void Signal<T>::bump() const
    requires std::unsigned_integral<T>
{
    write([](T& v) {
        v += 1;
        return true;
    });
}

template <class T>
void Signal<T>::toggle() const
    requires std::same_as<T, bool>
{
    write([](T& v) {
        v = !v;
        return true;
    });
}

template <class T>
void Signal<T>::add(T amount) const
    requires std::same_as<T, std::size_t>
{
    write([&](T& v) {
        v += amount;
        return true;
    });
}

template <class T>
void Signal<T>::decrement() const
    requires std::same_as<T, std::size_t>
{
    write([](T& v) {
        if (v > 0) v -= 1;
        return true;
    });
}

}  // namespace vuro
