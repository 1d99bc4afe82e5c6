// Helpers for the reactive tests: a fresh runtime per test body, the text of
// a stop, and a counting flush requester.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "vuro/base/panic.hpp"
#include "vuro/reactive/reactive.hpp"
#include "vuro/testing/support.hpp"

namespace rx_test {

using vuro::testing::on_fresh_thread;
using vuro::testing::stop_of;

// Installs a flush requester that only counts its calls.
inline std::shared_ptr<int> count_flush_requests() {
    auto calls = std::make_shared<int>(0);
    vuro::reactive_set_flush_requester([calls] { *calls += 1; });
    return calls;
}

inline std::string disposed_text(const std::source_location& created) {
    return "vuro-reactive: read of disposed Signal created at " + vuro::format_location(created) +
           " (use try_with in closures that can outlive their scope)";
}

inline const std::string kWriteDuringRead =
    "vuro-reactive: wrote to a Signal while a with()/try_with() read of it is still in flight \u2014 the write would "
    "be lost. Finish the read closure first (copy the value out with get()) and write after it returns.";

}  // namespace rx_test
