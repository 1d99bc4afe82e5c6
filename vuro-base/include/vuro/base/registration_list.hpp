// A process-wide registration list: modules append their records at start-up
// through explicit register calls, readers take a copy in registration order.
// Any thread may append or read; the lock is held only to copy.
#pragma once

#include <mutex>
#include <span>
#include <vector>

namespace vuro {

template <class T>
class RegistrationList {
public:
    void append(std::span<const T> records) {
        std::lock_guard lock(mutex_);
        records_.insert(records_.end(), records.begin(), records.end());
    }
    std::vector<T> snapshot() const {
        std::lock_guard lock(mutex_);
        return records_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<T> records_;
};

}  // namespace vuro
