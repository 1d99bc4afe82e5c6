// Starting the application's blocker: one per process, made at first use with
// the settings of the blocking preferences, told to report its changes, and
// with its background job running once the first page is done. In fixture
// mode it keeps its files apart from the real lists. When it cannot be made,
// blocking is unavailable for the whole run.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string_view>

#include "pellix/adblock/blocker/blocker.hpp"

namespace pellix {

inline constexpr std::string_view kBlockingLogTarget = "vuroapp::adblock";

// Makes a blocker: its folder is "adblock" in the cache folder, or
// "adblock-fixtures" in fixture mode. On failure logs a warning and answers
// none. Its background job is left to a `BlockerJobHold`.
std::optional<Blocker> library_blocker_open(bool fixture_mode, BlockerListener listener);

// A blocker's background job, held back until the first page is done: the
// job's first run downloads the lists that are due, which loads the network
// library and its TLS libraries and takes the processor from the first page
// while it loads. The lists already stored compile at once, so blocking
// starts with the first request as before.
class BlockerJobHold {
public:
    // Compiles the stored lists of the levels in use now.
    static std::shared_ptr<BlockerJobHold> start(Blocker blocker);

    // Starts the job once that compile has ended, so that the job's own first
    // compile finds the engines in place instead of making them again. Only
    // the first call counts; any thread.
    void release();

private:
    explicit BlockerJobHold(Blocker blocker) : blocker_(std::move(blocker)) {}
    void arrive();

    Blocker blocker_;
    std::atomic<int> waiting_{2};  // the compile and the release
    std::atomic<bool> released_{false};
};

// Stores a level forced through PELLIX_BLOCKING ("off", "light", "strong" or
// "aggressive", exactly) in fixture mode; anything else is ignored.
void library_blocking_env_override(bool fixture_mode);

}  // namespace pellix
