// The phases of the application's life as application code sees them. The
// framework emits a phase at fixed points (start-up, window activation, the
// end of the run); its handlers run on the user-interface thread in one
// reactive batch, in registration order, each contained on its own so one
// failing handler keeps neither the others nor the application from running.
// `DidExit` is handled at most once per process and writes the clean-exit
// line that sums the run up.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vuro/core/launch_record.hpp"
#include "vuro/core/registry_records.hpp"

namespace vuro {

std::string_view lifecycle_phase_name(LifecyclePhase phase);

// Warns once per phase and thread when the running backend never delivers
// the phase (without a tree: the foreground, background and memory phases).
void app_lifecycle_warn_unsupported(LifecyclePhase phase);
// The same for every phase that has a handler; run once the tree is installed.
void app_lifecycle_check_registered();

// A snapshot of the phase's handlers: later registrations are not in it.
std::vector<LifecycleHandler> app_lifecycle_handlers(LifecyclePhase phase);
// Runs the handlers in one batch; answers whether one of them failed.
bool app_lifecycle_run_handlers(const std::vector<LifecycleHandler>& handlers, LifecyclePhase phase);
void app_lifecycle_dispatch(LifecyclePhase phase);

// Emits a phase: `WillTerminate` shuts the task executor down first;
// `DidExit` (once per process) does too, then logs the clean-exit line.
void app_lifecycle_emit(LifecyclePhase phase);

// Hands the tree driver's lifecycle events to `app_lifecycle_emit`.
void app_lifecycle_install_turn_service();

// "HH:MM:SS" (hours not wrapped), or "an unknown time".
std::string app_format_uptime(std::optional<std::uint64_t> seconds);
// The clean-exit line without the memory profile's summary. `env_version` is
// VURO_APP_VERSION, used only when there is no record or it has no version.
std::string app_exit_line(const std::optional<LaunchRecord>& record, std::chrono::steady_clock::time_point now,
                          std::optional<std::uint64_t> working_set, const std::optional<std::string>& env_version);

}  // namespace vuro
