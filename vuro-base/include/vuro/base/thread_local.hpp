// Per-thread state with an explicit lifetime: not yet created, alive from the
// first access until the thread exits, then destroyed. Reaching a state during
// or after its destruction stops with the access-error text; the fast path of
// `get` is one test of the marker.
//
//   struct RegistryTag {};
//   using RegistryState = vuro::ThreadLocal<Registry, RegistryTag>;
//   RegistryState::get().add(...);
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "vuro/base/panic.hpp"

namespace vuro {

inline constexpr const char* kThreadLocalAccessError =
    "cannot access a Thread Local Storage value during or after destruction: AccessError";

enum class LocalState : std::uint8_t { NotCreated, Alive, Destroyed };

// Hash keys for a per-thread keyed map: the first call on a thread draws a
// pair from the system's random source; each call answers the current pair and
// then increments the first key, so no two maps of a thread share keys.
struct HashKeys {
    std::uint64_t k0;
    std::uint64_t k1;
};
HashKeys next_thread_hash_keys();

namespace detail {
[[noreturn]] void thread_local_unreachable();
}

template <class T, class Tag = T>
class ThreadLocal {
public:
    // The state, created on first access with T's default value.
    static T& get() {
        if (state_ == LocalState::Alive) [[likely]]
            return *value_;
        return create([] { return T(); });
    }
    // The state, created on first access from `init` when not yet created.
    template <class F>
    static T& get_or_init(F&& init) {
        if (state_ == LocalState::Alive) [[likely]]
            return *value_;
        return create(std::forward<F>(init));
    }
    // Null during or after destruction, for callers that accept the absence.
    static T* try_get() {
        if (state_ == LocalState::Alive) [[likely]]
            return value_;
        if (state_ == LocalState::Destroyed) return nullptr;
        return &create([] { return T(); });
    }
    static LocalState state() { return state_; }

private:
    struct Destroyer {
        ~Destroyer() {
            T* value = std::exchange(value_, nullptr);
            state_ = LocalState::Destroyed;
            delete value;
        }
    };

    template <class F>
    static T& create(F&& init) {
        if (state_ == LocalState::Destroyed) panic(kThreadLocalAccessError);
        T* fresh = new T(std::forward<F>(init)());
        // Building the value may have reached this same state (re-entrant creation).
        switch (state_) {
            case LocalState::NotCreated: {
                value_ = fresh;
                state_ = LocalState::Alive;
                thread_local Destroyer destroyer;  // registers the exit-time destructor once
                (void)destroyer;
                break;
            }
            case LocalState::Alive: delete std::exchange(value_, fresh); break;
            case LocalState::Destroyed: delete fresh; detail::thread_local_unreachable();
        }
        return *value_;
    }

    static inline thread_local constinit LocalState state_ = LocalState::NotCreated;
    static inline thread_local constinit T* value_ = nullptr;
};

// A cell filled once by its first reader; a fill that re-enters itself stops
// with "reentrant init".
template <class T>
class OnceCell {
public:
    const T* get() const { return value_ ? &*value_ : nullptr; }

    template <class F>
    const T& get_or_init(F&& init, std::source_location loc = std::source_location::current()) {
        if (value_) return *value_;
        T made = std::forward<F>(init)();
        if (value_) panic("reentrant init", loc);
        value_.emplace(std::move(made));
        return *value_;
    }

private:
    std::optional<T> value_;
};

}  // namespace vuro
