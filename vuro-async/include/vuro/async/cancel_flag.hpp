// A shared cancel flag: false at creation, set once by whoever gives up, read
// by the work before it starts. Copies share the flag.
#pragma once

#include <atomic>
#include <memory>

namespace vuro {

class CancelFlag {
public:
    CancelFlag() : flag_(std::make_shared<std::atomic<bool>>(false)) {}

    void set() const {
        if (flag_) flag_->store(true, std::memory_order_release);
    }
    bool is_set() const { return flag_ && flag_->load(std::memory_order_acquire); }

private:
    std::shared_ptr<std::atomic<bool>> flag_;
};

}  // namespace vuro
