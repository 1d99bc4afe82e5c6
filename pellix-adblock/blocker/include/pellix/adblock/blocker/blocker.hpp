// The blocker: the one service object of ad and tracker blocking. It owns the
// blocking folder, the settings in force, the states of the downloaded lists
// and the compiled engines of every level in use. The rest of the browser
// reaches blocking only through it, from any thread.
//
// Invariants: a request is decided from a handle to an immutable EngineSet
// taken under a short read lock, so installing a new set never waits for a
// request and a request never waits for a compile: the old set answers until
// the new one is in place. Locks nest settings -> engines, never the reverse.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <vuro/base/callables.hpp>
#include <vuro/http/client.hpp>

#include "pellix/adblock/blocker/engine_set.hpp"
#include "pellix/adblock/lib/blocking_status.hpp"
#include "pellix/adblock/lib/level.hpp"
#include "pellix/adblock/lib/records.hpp"
#include "pellix/adblock/lib/state_file.hpp"

namespace pellix {

// The wall-clock time source of the blocker; tests give a manual one.
class BlockerClock {
public:
    virtual ~BlockerClock() = default;
    virtual std::chrono::system_clock::time_point now() const = 0;
};

std::shared_ptr<const BlockerClock> adblock_system_clock();

struct LevelHash {
    std::size_t operator()(const Level& level) const;
};

using BlockerListener = vuro::SharedFn<void()>;

inline constexpr std::uint64_t kDefaultMaxListBytes = 16 * 1024 * 1024;
inline constexpr std::uint64_t kDefaultMaxRules = 150'000;
// A list's download as a whole. The request's own limit runs from one byte
// to the next, so a server could hold a download, and the run with every
// list after it, for good with a byte now and then; ten minutes bring the
// largest list taken at some 28 kB/s.
inline constexpr std::chrono::seconds kDefaultListTimeLimit{600};

struct BlockerOptions {
    BlockerSettings settings;
    std::optional<std::filesystem::path> cache_dir;  // the blocking folder itself
    std::shared_ptr<const BlockerClock> clock;       // none: the system clock
    vuro::http::HttpClientRef client;                // none: a default client
    std::uint64_t max_list_bytes = kDefaultMaxListBytes;
    std::chrono::nanoseconds list_time_limit = kDefaultListTimeLimit;
    std::uint64_t max_rules = kDefaultMaxRules;
    // Runs the update job's wake-ups; none: the process timer thread.
    std::shared_ptr<vuro::http::SimulationClock> timers;
};

// The block every handle of one blocker shares. The refresh, the compile and
// the update job read and write its fields under the locks named here.
struct BlockerShared {
    std::filesystem::path dir;
    vuro::http::HttpClientRef client;
    std::shared_ptr<const BlockerClock> clock;
    std::uint64_t max_list_bytes = kDefaultMaxListBytes;
    std::chrono::nanoseconds list_time_limit = kDefaultListTimeLimit;
    std::uint64_t max_rules = kDefaultMaxRules;
    std::shared_ptr<vuro::http::SimulationClock> timers;

    mutable std::shared_mutex settings_lock;
    BlockerSettings settings;
    mutable std::mutex lists_lock;
    ListStates lists;
    mutable std::shared_mutex engines_lock;
    std::unordered_map<Level, EngineSetRef, LevelHash> engines;
    mutable std::mutex retained_lock;
    std::vector<Level> retained;  // kept by pruning besides the levels in use
    mutable std::mutex error_lock;
    std::optional<std::string> last_error;  // of the last failed compile
    std::atomic<std::uint32_t> compiling{0};
    mutable std::mutex job_timer_lock;
    std::shared_ptr<std::atomic<bool>> job_timer;  // the pending wake-up's cancel mark
    mutable std::mutex listeners_lock;
    std::vector<BlockerListener> listeners;
    std::atomic<bool> update_running{false};
    std::atomic<bool> job_started{false};
};

// A shared handle: copies share one blocker, which lives while any runs.
using Blocker = std::shared_ptr<BlockerShared>;

BlockerOptions adblock_blocker_options_default();
// Fails only when no blocking folder is given and there is no cache folder.
std::expected<Blocker, BlockerError> adblock_blocker_new(BlockerOptions options);

// Replaces the settings, forgets the retained levels, starts an update run
// when the background job runs, and tells the listeners.
void adblock_apply_settings(const Blocker& blocker, BlockerSettings settings);
BlockerSettings adblock_settings_snapshot(const Blocker& blocker);
Level adblock_current_level(const Blocker& blocker);
std::vector<Source> adblock_settings_sources(const Blocker& blocker);

// The listener may be called on any thread, several at once.
void adblock_subscribe(const Blocker& blocker, BlockerListener listener);
void adblock_notify_listeners(const Blocker& blocker);

bool adblock_check_request(const Blocker& blocker, const BlockRequest& request);
// The engines for pages of the host: none under Off or before a compile.
EngineSetRef adblock_engine_for_site(const Blocker& blocker, std::string_view host);
BlockingStatus adblock_blocker_status(const Blocker& blocker);

struct StoredLists {
    std::vector<StoredList> stored;
    std::vector<SourceId> missing;  // unknown, never downloaded, or file gone
};
StoredLists adblock_stored_lists(const Blocker& blocker, const BlockerSettings& settings, const Level& level);

struct ListInfo {
    std::optional<ListState> state;
    Source source;
    bool stored = false;  // the list file is present
};
std::vector<ListInfo> adblock_list_overview(const Blocker& blocker);

std::optional<std::uint64_t> adblock_next_refresh_due(const Blocker& blocker);
std::optional<std::uint64_t> adblock_now_unix(const Blocker& blocker);

// Starts the update job once; later calls do nothing.
void adblock_start_background_job(const Blocker& blocker);
// Starts one run of the update job; it drives itself on the threads that
// complete what it waits for.
void adblock_spawn_background_job(const Blocker& blocker);

}  // namespace pellix
