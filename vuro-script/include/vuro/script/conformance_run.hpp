// Conformance runs inside the running application. `tests` lists the
// registered tests; `run_tests` starts a run as a task of the user-interface
// thread and, asked again once the task has recorded every selected test,
// hands the report over and empties the slot. At most one run exists per
// thread. Tests run one after another; each ends as a record (pass, fail or
// skip) and the run never stops early.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/base/futures.hpp"
#include "vuro/base/json_value.hpp"
#include "vuro/script/conformance_actions.hpp"
#include "vuro/script/conformance_guard.hpp"
#include "vuro/script_protocol/reports.hpp"
#include "vuro/script_protocol/step.hpp"
#include "vuro/script_protocol/step_reply.hpp"

namespace vuro::script {

// A further requirement of a test: a support level like a capability's
// (2: unsupported).
using ConformanceProbe = SharedFn<std::uint8_t()>;

struct RegisteredTest {
    std::optional<double> time_limit_secs;
    std::string name;
    std::vector<std::string> proves;          // capability names, or "kind:" and a piece kind
    std::vector<std::uint8_t> required_caps;  // capability codes (`kCapNames`)
    std::vector<std::pair<std::string, ConformanceProbe>> probes;
    std::vector<std::string> initial_shots;                   // taken once the page shows, before the body
    SharedFn<void()> page;                                    // empty: none
    SharedFn<BoxFuture<TestOutcome>(TestActionDriver)> body;  // empty: the test passes
    bool headless = false;
};

// What runs need from the application. `conformance_core_host` fills every
// member but `actions.run_step`, which the step interpreter supplies.
struct ConformanceHost {
    SharedFn<std::vector<RegisteredTest>()> tests;  // sorted by name
    SharedFn<std::optional<std::string>()> check;   // a registration problem, if any
    SharedFn<std::uint8_t(std::uint8_t)> capability_level;
    SharedFn<void(bool)> capture;                     // opened URLs and announcements
    SharedFn<bool(const RegisteredTest&)> show_page;  // false: the app shows no test host
    SharedFn<std::optional<std::string>()> take_page_panic;
    SharedFn<void()> clear_page;
    SharedFn<void()> drain;                                  // pending reactive effects
    SharedFn<std::vector<std::string>()> placeholder_kinds;  // kinds drawn as placeholders so far
    ActionServices actions;
    SharedFn<void(BoxFuture<void>)> spawn;  // a task of the user-interface thread, polled once at once
};

ConformanceHost conformance_core_host();
// This thread's host; the core's until replaced.
void conformance_set_host(ConformanceHost host);

// The `run_tests` step: "tests running" (retryable) while a run is started
// or goes on, then the report once, as `data`.
StepReply conformance_run_tests(std::vector<std::string> filter, ShotPolicy shots,
                                std::optional<double> case_timeout_secs);
// The `tests` step: one description per registered test, by name.
std::expected<JsonValue, std::string> conformance_list_tests();

ConformanceTestRecord conformance_test_record_new(const RegisteredTest& test);
// {"kind", "name", "proves", "requires"} of one test.
JsonValue conformance_test_description(const RegisteredTest& test);
// The problem a registry with a repeated name has, as both steps report it.
std::optional<std::string> conformance_duplicate_check(std::span<const RegisteredTest> tests);

}  // namespace vuro::script
