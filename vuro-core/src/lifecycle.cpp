/*
 * Delivers lifecycle phases to registered handlers and writes the exit line to the log. A phase
 * arrives as a pending action at the turn service, passes through app_lifecycle_emit, which adds
 * the shutdown steps for the two closing phases, and reaches app_lifecycle_dispatch, which runs a
 * copy of the handler list in one reactive batch. Handlers and the flags for warnings already
 * given live in the core thread state, while the exit flag is shared by the whole process. A
 * separate check warns about handlers for phases that the backend does not deliver.
 */
#include "vuro/core/lifecycle.hpp"

#include <array>
#include <atomic>
#include <cstdlib>
#include <string_view>

#include <fmt/format.h>

#include "vuro/base/log.hpp"
#include "vuro/base/text.hpp"
#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/frame_timing.hpp"
#include "vuro/core/main_tasks.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/core/windows.hpp"
#include "vuro/reactive/batch.hpp"

namespace vuro {

namespace {

constexpr std::string_view kLifecycleLog = "vuro_core::lifecycle";

// Process-wide, unlike the core thread state, and never cleared, so one DidExit does the exit work
// whichever thread gets there first.
std::atomic<bool> g_exited{false};

// Indexed by the numeric value of the phase, so the order must match the enum. A forgotten name
// would compile and leave an empty view.
constexpr std::array<std::string_view, kLifecyclePhases> kPhaseNames = {
    "WillLaunch",
    "DidLaunch",
    "DidBecomeActive",
    "WillResignActive",
    "WillEnterForeground",
    "DidEnterBackground",
    "DidReceiveMemoryWarning",
    "WillTerminate",
    "DidExit",
};

// Unset, empty and invalid UTF-8 all count as no version.
std::optional<std::string> env_app_version() {
    const char* value = std::getenv("VURO_APP_VERSION");
    if (value == nullptr || *value == '\0' || !utf8_is_valid(value)) return std::nullopt;
    return std::string(value);
}

void write_exit_line() {
    std::string line =
        app_exit_line(app_launch_record(), std::chrono::steady_clock::now(), app_working_set(), env_app_version());
    if (std::optional<std::string> summary = app_memory_profile_finish()) line += ". " + *summary;
    log_info(kLifecycleLog, "{}", line);
}

}  // namespace

// The turn service casts a raw number to a phase unchecked, so a value past the table has to be
// answered here.
std::string_view lifecycle_phase_name(LifecyclePhase phase) {
    const auto index = static_cast<std::size_t>(phase);
    return index < kPhaseNames.size() ? kPhaseNames[index] : std::string_view("unknown phase");
}

void app_lifecycle_warn_unsupported(LifecyclePhase phase) {
    const auto index = static_cast<std::size_t>(phase);
    if (index >= kLifecyclePhases) return;
    CoreThreadState& state = tree_core_state();
    // With a tree, lifecycle_supported decides. Without one, only the phases in the range below go
    // on to the warning; the others return with their flag unset, so a later call can still warn.
    if (tree_is_installed()) {
        if (lifecycle_supported(static_cast<std::uint8_t>(phase))) return;
    } else if (phase < LifecyclePhase::WillEnterForeground || phase > LifecyclePhase::DidReceiveMemoryWarning) {
        return;
    }
    // The exchange marks the phase and returns the old mark, which gives one warning per phase and
    // core state.
    if (std::exchange(state.lifecycle_warned[index], true)) return;
    log_warn(kLifecycleLog,
             "an `on_lifecycle({})` handler was registered, but this backend never delivers that phase, so it will "
             "not run. Guard it with `vuro::lifecycle_supported(..)` or a `vuro::require_lifecycle!(..)` "
             "compile-time check (docs/lifecycle.md).",
             lifecycle_phase_name(phase));
}

// The phases are collected first so that the borrow of the handler table has ended before the
// warnings look at the state again.
void app_lifecycle_check_registered() {
    std::vector<LifecyclePhase> phases;
    {
        const auto handlers = tree_core_state().lifecycle_handlers.borrow();
        for (std::size_t i = 0; i < kLifecyclePhases; ++i)
            if (!(*handlers)[i].empty()) phases.push_back(static_cast<LifecyclePhase>(i));
    }
    for (const LifecyclePhase phase : phases) app_lifecycle_warn_unsupported(phase);
}

// Returns a copy, so no borrow is held while handlers run and one of them may register another. An
// unknown phase has no handlers.
std::vector<LifecycleHandler> app_lifecycle_handlers(LifecyclePhase phase) {
    const auto index = static_cast<std::size_t>(phase);
    if (index >= kLifecyclePhases) return {};
    return (*tree_core_state().lifecycle_handlers.borrow())[index];
}

// Each handler has its own try block, so one that throws does not keep the later ones from
// running. The result says whether any threw.
bool app_lifecycle_run_handlers(const std::vector<LifecycleHandler>& handlers, LifecyclePhase phase) {
    bool panicked = false;
    reactive_batch([&] {
        for (const LifecycleHandler& handler : handlers) {
            try {
                handler();
            } catch (...) {
                panicked = true;
                log_warn(kLifecycleLog,
                         "an on_lifecycle({}) handler panicked and was contained \u2014 the app continues.",
                         lifecycle_phase_name(phase));
            }
        }
    });
    // Runs once, after the batch has returned, however many handlers threw.
    if (panicked) reactive_reset_after_unwind();
    return panicked;
}

void app_lifecycle_dispatch(LifecyclePhase phase) {
    // The background flag changes before the handlers run, and also when there are none. Phases
    // not named here leave it as it was.
    if (phase == LifecyclePhase::DidBecomeActive || phase == LifecyclePhase::WillEnterForeground)
        app_frame_set_background(false);
    else if (phase == LifecyclePhase::DidEnterBackground)
        app_frame_set_background(true);
    const std::vector<LifecycleHandler> handlers = app_lifecycle_handlers(phase);
    if (handlers.empty()) return;
    app_lifecycle_run_handlers(handlers, phase);
}

void app_lifecycle_emit(LifecyclePhase phase) {
    switch (phase) {
        case LifecyclePhase::WillTerminate:
            app_window_save_all_frames();
            // Closed before the handlers run: unfinished tasks are dropped, and a task that a
            // handler spawns now gets id 0 and is never polled.
            app_executor_shutdown();
            app_lifecycle_dispatch(phase);
            return;
        case LifecyclePhase::DidExit:
            if (g_exited.exchange(true)) return;
            // A thread without core state has no handlers to run, but the exit line is still
            // written.
            if (tree_core_state_get() != nullptr) {
                // Returns at once if WillTerminate already closed the executor; this covers an
                // exit that came without that phase.
                app_executor_shutdown();
                app_lifecycle_dispatch(phase);
            }
            if (log_enabled(Level::Info)) write_exit_line();
            return;
        default: app_lifecycle_dispatch(phase); return;
    }
}

void app_lifecycle_install_turn_service() {
    tree_set_turn_service(TurnService::Lifecycle, [](PendingAction action) {
        const auto* lifecycle = action.event.get<PieceEvent::Lifecycle>();
        if (lifecycle == nullptr) return;
        const auto phase = static_cast<LifecyclePhase>(lifecycle->phase);
        // Counted before the phase is emitted, so its handlers run with the new count in place.
        if (phase == LifecyclePhase::DidBecomeActive) window_registry_count_main_activation();
        app_lifecycle_emit(phase);
    });
}

// Hours are not wrapped into days: 3725 seconds give 01:02:05 and 90000 give 25:00:00.
std::string app_format_uptime(std::optional<std::uint64_t> seconds) {
    if (!seconds) return "an unknown time";
    return fmt::format("{:02}:{:02}:{:02}", *seconds / 3600, *seconds / 60 % 60, *seconds % 60);
}

// With the name Demo, version 1.2 and 65 seconds of uptime the line starts "Clean exit for Demo
// v1.2 (release) after 00:01:05".
std::string app_exit_line(const std::optional<LaunchRecord>& record, std::chrono::steady_clock::time_point now,
                          std::optional<std::uint64_t> working_set, const std::optional<std::string>& env_version) {
    std::string name = "the app";
    std::optional<std::string> version = env_version;
    std::optional<std::uint64_t> uptime;
    if (record) {
        if (!record->name.empty()) name = record->name;
        // A recorded version wins, even an empty one.
        if (record->version) version = record->version->empty() ? std::nullopt : record->version;
        // Whole seconds, cut towards zero. A negative span becomes 0 before the unsigned cast,
        // which would otherwise turn it into a huge uptime.
        const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - record->launched).count();
        uptime = elapsed > 0 ? static_cast<std::uint64_t>(elapsed) : 0;
    }
    return fmt::format("Clean exit for {}{} (release) after {}. Memory usage: {}", name,
                       version ? " v" + *version : std::string(), app_format_uptime(uptime),
                       working_set ? app_megabytes(*working_set) + " MB" : std::string("unknown"));
}

}  // namespace vuro
