// Forms that hide a signal behind a callable or a value: its reader (a
// tracked get), its writer (a set), and its accessor, which bundles reading
// and writing and is itself kept in a new signal so that a view can hold a
// readable and writable value behind one handle. Each reports reads at its
// own fixed location, not its caller's.
#pragma once

#include <source_location>
#include <utility>

#include "vuro/reactive/signal.hpp"

namespace vuro {

template <class T>
auto signal_reader(Signal<T> signal) {
    return [signal] { return signal.get(std::source_location::current()); };
}

template <class T>
auto signal_writer(Signal<T> signal) {
    return [signal](T value) { signal.set(std::move(value)); };
}

template <class T>
class SignalAccessor {
public:
    explicit SignalAccessor(Signal<T> source) : source_(source) {}

    T get() const { return source_.get(std::source_location::current()); }
    T get_untracked() const { return source_.get_untracked(); }
    void set(T value) const { source_.set(std::move(value)); }
    // Takes a value and only drops it.
    void discard(T) const {}
    Signal<T> source() const { return source_; }
    friend bool operator==(const SignalAccessor&, const SignalAccessor&) = default;

private:
    Signal<T> source_;
};

// A signal under the current owner holding the accessor of `source`; its
// creation location is this operation's own.
template <class T>
Signal<SignalAccessor<T>> signal_accessor_new(Signal<T> source) {
    return signal_new(SignalAccessor<T>(source), std::source_location::current());
}

}  // namespace vuro
