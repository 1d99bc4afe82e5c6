// A mutex owning its data. A guard destroyed while a stop unwinds through it
// marks the mutex poisoned; later lockers see the mark and decide: some stop
// with a fixed message ("store poisoned"), others ignore it and go on.
#pragma once

#include <atomic>
#include <exception>
#include <mutex>
#include <string>
#include <utility>

#include "vuro/base/panic.hpp"

namespace vuro {

template <class T>
class PoisonMutex;

template <class T>
class PoisonGuard {
public:
    PoisonGuard(PoisonGuard&& other) noexcept
        : mutex_(std::exchange(other.mutex_, nullptr)), uncaught_(other.uncaught_) {}
    PoisonGuard& operator=(PoisonGuard&&) = delete;
    ~PoisonGuard() { unlock(); }

    T& operator*() const { return mutex_->value_; }
    T* operator->() const { return &mutex_->value_; }

    void unlock() {
        if (!mutex_) return;
        if (std::uncaught_exceptions() > uncaught_) mutex_->poisoned_.store(true);
        std::exchange(mutex_, nullptr)->mutex_.unlock();
    }

private:
    friend class PoisonMutex<T>;
    explicit PoisonGuard(PoisonMutex<T>* m) : mutex_(m), uncaught_(std::uncaught_exceptions()) {}
    PoisonMutex<T>* mutex_;
    int uncaught_;
};

template <class T>
class PoisonMutex {
public:
    PoisonMutex() = default;
    explicit PoisonMutex(T value) : value_(std::move(value)) {}

    // Locks whether or not the mutex is poisoned; `poisoned()` tells.
    PoisonGuard<T> lock_ignoring_poison() {
        mutex_.lock();
        return PoisonGuard<T>(this);
    }

    // Locks, and stops with `message` if the mutex was poisoned.
    PoisonGuard<T> lock_or_panic(std::string message, std::source_location loc = std::source_location::current()) {
        mutex_.lock();
        PoisonGuard<T> guard(this);
        if (poisoned_.load()) {
            guard.unlock();
            panic(std::move(message), loc);
        }
        return guard;
    }

    bool poisoned() const { return poisoned_.load(); }
    void clear_poison() { poisoned_.store(false); }

private:
    friend class PoisonGuard<T>;
    std::mutex mutex_;
    std::atomic<bool> poisoned_{false};
    T value_{};
};

}  // namespace vuro
