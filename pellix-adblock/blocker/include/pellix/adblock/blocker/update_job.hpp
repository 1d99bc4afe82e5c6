// The update job: keeps the blocker's engines in step with the stored lists
// and refreshes the lists as they fall due, on a timer, for the life of the
// program. Every operation here is asynchronous: it returns at once and calls
// its continuation on the thread that completed its last step. Compiles run
// on the worker pool, one level after another.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <vuro/base/callables.hpp>

#include "pellix/adblock/blocker/blocker.hpp"

namespace pellix {

inline constexpr std::uint64_t kJobMinDelaySecs = 60;
inline constexpr std::uint64_t kJobMaxDelaySecs = 86'400;

using CompileDone = vuro::OnceFn<void(std::optional<BlockerError>)>;

// Makes sure `level` has an engine set built from its stored lists now;
// compiles only when their key differs from the installed set's. A failure
// of the default level is kept for the status.
void adblock_compile_level(Blocker blocker, BlockerSettings settings, Level level, CompileDone done);

// Drops the engines of levels neither in use nor retained, then compiles
// every level in use; answers the last error.
void adblock_refresh_engines(Blocker blocker, CompileDone done);

struct UpdateReport {
    std::vector<std::pair<SourceId, UpdateOutcome>> results;
    bool recompiled = false;       // the installed sets' keys changed
    bool already_running = false;  // another pass was refreshing lists
};

// One update pass: refreshes the lists in use, then the engines when a text
// changed or a level in use has none.
void adblock_update(Blocker blocker, bool force, vuro::OnceFn<void(UpdateReport)> done);

// The seconds until the next run, from the earliest due time.
std::uint64_t adblock_job_delay(std::optional<std::uint64_t> due, std::optional<std::uint64_t> now);

}  // namespace pellix
