// Carries one step from the script server's thread to the user-interface
// thread and its reply back. Every attempt posts a fresh copy of the step and
// waits on a one-slot channel; a waiter that gives up marks the job abandoned
// so that it never runs later. Retryable failures are tried again, with the
// same sequence number, until the step's own deadline.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "vuro/base/callables.hpp"
#include "vuro/script_protocol/step.hpp"
#include "vuro/script_protocol/step_reply.hpp"

namespace vuro::script {

// Runs one step on the user-interface thread; the number is the step's
// sequence number.
using StepInterpreter = SharedFn<StepReply(Step, std::uint32_t)>;

struct MainHandOff {
    StepInterpreter interpret;
    // Whether the application is ready to run steps on this (user-interface)
    // thread; empty means "a tree is installed".
    SharedFn<bool()> ready;
    // Runs on the user-interface thread once the step has its final reply,
    // to drop what its attempts left behind; empty: nothing to drop.
    SharedFn<void(const Step&)> step_ended;
};

// The process-wide step counter; the first number handed out is 1.
std::uint32_t step_sequence_next();

// The step's own time-out: `timeout_secs` of wait_for, web_eval, assert_text
// and run_tests when above 0, otherwise 5 s.
double step_timeout_secs(const Step& step);

// VURO_SCRIPT_MAIN_TIMEOUT_SECS as given (finite and above 0), else 30.
double main_timeout_secs(std::optional<std::string_view> env_value);

// Blocks the calling (server) thread until the step has a final reply: the
// interpreter's, "the app is still starting", or the stalled reply when the
// user-interface thread did not answer within the wait per attempt.
StepReply script_run_on_main(const Step& step, const MainHandOff& hand_off);

}  // namespace vuro::script
