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

using vuro::testing::stop_of;

// Makes `depth` effects, each inside the first run of the one before.
inline void nest_effects(int depth) {
    if (depth > 0) vuro::reactive_effect_new([depth] { nest_effects(depth - 1); }, 0);
}

// Runs `body` on a fresh thread twice: on a new runtime, and on one whose
// arena has freed slots to reuse and whose lists have room (signals and
// nested effects made and disposed first), since creation takes other steps
// then.
template <class F>
void on_fresh_thread(F&& body) {
    vuro::testing::on_fresh_thread(body);
    vuro::testing::on_fresh_thread([&] {
        const vuro::OwnerKey warm = vuro::reactive_owner_new();
        vuro::with_owner(warm, [] {
            for (int i = 0; i < 64; ++i) {
                auto s = vuro::signal_new(i);
                vuro::reactive_effect_new([s] { s.get(); }, 0);
            }
            nest_effects(8);
        });
        vuro::reactive_owner_dispose(warm);
        body();
    });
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
