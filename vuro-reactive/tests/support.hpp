// Helpers for the reactive tests: a fresh runtime per test body, the text of
// a stop, and a counting flush requester.
#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "vuro/base/panic.hpp"
#include "vuro/reactive/reactive.hpp"

namespace rx_test {

// Runs `body` on a new thread: it starts with the thread's own fresh runtime.
template <class F>
void on_fresh_thread(F&& body) {
    std::exception_ptr error;
    std::thread([&] {
        try {
            body();
        } catch (...) {
            error = std::current_exception();
        }
    }).join();
    if (error) std::rethrow_exception(error);
}

// The stop raised by `f`, if any.
template <class F>
std::optional<vuro::Panic> stop_of(F&& f) {
    try {
        f();
    } catch (const vuro::Panic& p) {
        return p;
    }
    return std::nullopt;
}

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
