/*
 * Ties list downloads and engine compiles together and repeats them on a timer. A background round
 * first compiles from the lists already stored, then runs adblock_update, which downloads what is
 * due and compiles again if a list changed or a level has no engine, and finally schedules the
 * next round. Installed engines sit in a map guarded by engines_lock, which is held only for short
 * lookups and swaps, not during a compile. Results travel through callbacks, some of which run
 * before the starting call returns.
 */
#include "pellix/adblock/blocker/update_job.hpp"

#include <memory>

#include "blocking_work.hpp"
#include "pellix/adblock/blocker/list_refresh.hpp"
#include "pellix/adblock/lib/catalog.hpp"

namespace pellix {

namespace {

// adblock_update compares this list from before and after a refresh; a replaced, added or removed
// engine makes the two differ.
std::vector<std::uint64_t> installed_keys(const Blocker& blocker) {
    std::vector<std::uint64_t> keys;
    const std::shared_lock lock(blocker->engines_lock);
    for (const auto& [level, set] : blocker->engines) keys.push_back(set->key);
    return keys;
}

// Lets an update compile although no list changed, for instance when a level has newly come into
// use.
bool some_level_lacks_engine(const Blocker& blocker) {
    const std::shared_lock settings(blocker->settings_lock);
    const std::shared_lock engines(blocker->engines_lock);
    for (const Level& level : adblock_levels_in_use(blocker->settings)) {
        if (!blocker->engines.contains(level)) return true;
    }
    return false;
}

// Compiles the levels one after another, keeping the last error.
struct EngineRefresh : std::enable_shared_from_this<EngineRefresh> {
    Blocker blocker;
    // One snapshot for the whole pass, so a settings change midway does not mix old and new
    // settings between levels.
    BlockerSettings settings;
    std::vector<Level> levels;
    std::size_t next = 0;
    std::optional<BlockerError> last_error;
    CompileDone done;

    void step() {
        if (next == levels.size()) {
            std::exchange(done, {})(std::move(last_error));
            return;
        }
        // Advanced before the call, because adblock_compile_level may call back at once and enter
        // step() again.
        const Level& level = levels[next++];
        adblock_compile_level(blocker, settings, level, [self = shared_from_this()](std::optional<BlockerError> error) {
            // An error does not stop the remaining levels, and a later success does not clear it.
            if (error) self->last_error = std::move(error);
            self->step();
        });
    }
};

void schedule_next_run(const Blocker& blocker) {
    const std::uint64_t delay = adblock_job_delay(adblock_next_refresh_due(blocker), adblock_now_unix(blocker));
    // Shared by the timer callback and the blocker, so a newer schedule can turn off this wake-up
    // while it is pending.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    blocker->timers->schedule_after(std::chrono::seconds(delay),
                                    [weak = std::weak_ptr<BlockerShared>(blocker), cancelled] {
                                        if (cancelled->load()) return;
                                        // A pending wake-up never keeps the blocker alive.
                                        const Blocker alive = weak.lock();
                                        if (alive && alive->job_started.load()) adblock_spawn_background_job(alive);
                                    });
    const std::lock_guard lock(blocker->job_timer_lock);
    // Turns off the previous wake-up before its flag is replaced; otherwise two chains of rounds
    // could run side by side.
    if (blocker->job_timer) blocker->job_timer->store(true);
    blocker->job_timer = std::move(cancelled);
}

}  // namespace

// Brings one level up to date and calls done once on each path. With no stored lists its engine is
// removed, with an unchanged key nothing happens, and otherwise the compile runs off this thread
// and the new set is swapped in.
void adblock_compile_level(Blocker blocker, BlockerSettings settings, Level level, CompileDone done) {
    const Level default_level = adblock_current_level(blocker);
    StoredLists inputs = adblock_stored_lists(blocker, settings, level);
    if (inputs.stored.empty()) {
        {
            // The inner scope frees the lock before done runs, since done may go straight on to
            // the next level and take it again.
            const std::unique_lock lock(blocker->engines_lock);
            blocker->engines.erase(level);
        }
        done(std::nullopt);
        return;
    }
    const std::uint64_t key = adblock_engine_key(level, inputs.stored);
    bool current = false;
    {
        const std::shared_lock lock(blocker->engines_lock);
        const auto found = blocker->engines.find(level);
        current = found != blocker->engines.end() && found->second->key == key;
    }
    if (current) {
        done(std::nullopt);
        return;
    }
    // Raised before listeners are told and lowered before they are told again, whatever the
    // outcome, so the count cannot stay up after a failure.
    blocker->compiling.fetch_add(1);
    adblock_notify_listeners(blocker);
    const std::filesystem::path dir = blocker->dir;
    detail::run_blocking<std::expected<EngineSet, BlockerError>>(
        [dir, level, inputs = std::move(inputs)]() mutable {
            return adblock_compile_engine(dir, level, inputs.stored, std::move(inputs.missing));
        },
        [blocker, level, is_default = level == default_level,
         done = std::move(done)](std::optional<std::expected<EngineSet, BlockerError>> compiled) mutable {
            blocker->compiling.fetch_sub(1);
            std::optional<BlockerError> error;
            // On either error the map is left alone, so a set installed earlier for this level
            // stays in use.
            if (!compiled) {
                error = BlockerError::job_not_run();
            } else if (!*compiled) {
                error = std::move(compiled->error());
            } else {
                auto set = std::make_shared<const EngineSet>(std::move(**compiled));
                const std::unique_lock lock(blocker->engines_lock);
                blocker->engines.insert_or_assign(level, std::move(set));
            }
            // Only the level that was current when the compile was requested sets or clears the
            // blocker's error; other levels report through done alone.
            if (is_default) {
                const std::lock_guard lock(blocker->error_lock);
                if (error) {
                    blocker->last_error = adblock_error_text(*error);
                } else {
                    blocker->last_error.reset();
                }
            }
            adblock_notify_listeners(blocker);
            done(std::move(error));
        });
}

void adblock_refresh_engines(Blocker blocker, CompileDone done) {
    auto refresh = std::make_shared<EngineRefresh>();
    refresh->settings = adblock_settings_snapshot(blocker);
    refresh->levels = adblock_levels_in_use(refresh->settings);
    std::vector<Level> keep = refresh->levels;
    {
        const std::lock_guard lock(blocker->retained_lock);
        // Retained levels keep an engine they already have but are not compiled here, as only
        // levels in use are in the work list.
        keep.insert(keep.end(), blocker->retained.begin(), blocker->retained.end());
    }
    {
        const std::unique_lock lock(blocker->engines_lock);
        std::erase_if(blocker->engines,
                      [&](const auto& entry) { return !library_level_list_contains(keep, entry.first); });
    }
    refresh->blocker = std::move(blocker);
    refresh->done = std::move(done);
    refresh->step();
}

void adblock_update(Blocker blocker, bool force, vuro::OnceFn<void(UpdateReport)> done) {
    // The exchange tests and sets in one step, so of two simultaneous callers one goes on and the
    // other gets its report at once.
    if (blocker->update_running.exchange(true)) {
        done(UpdateReport{{}, false, true});
        return;
    }
    std::vector<Source> sources = adblock_settings_sources(blocker);
    adblock_refresh_lists(
        blocker, std::move(sources), force, [blocker, done = std::move(done)](RefreshResult refreshed) mutable {
            // The flag covers only the downloads, so another update may start while engines are
            // still compiling.
            blocker->update_running.store(false);
            if (!refreshed.changed && !some_level_lacks_engine(blocker)) {
                done(UpdateReport{std::move(refreshed.results), false, false});
                return;
            }
            auto before = installed_keys(blocker);
            adblock_refresh_engines(blocker,
                                    [blocker, before = std::move(before), done = std::move(done),
                                     results = std::move(refreshed.results)](std::optional<BlockerError>) mutable {
                                        // Goes by what is installed: a compile that failed and
                                        // left the old set in place does not count as recompiled.
                                        const bool recompiled = installed_keys(blocker) != before;
                                        done(UpdateReport{std::move(results), recompiled, false});
                                    });
        });
}

std::uint64_t adblock_job_delay(std::optional<std::uint64_t> due, std::optional<std::uint64_t> now) {
    if (!due) return kJobMaxDelaySecs;
    std::uint64_t delay = *due;
    // Compared first because the values are unsigned: due 5000 at 4000 gives 1000, while due 3000
    // at 4000 gives 0 and not a huge wrapped number. Without a clock the due time itself is the
    // delay, cut to the maximum below.
    if (now) delay = *due >= *now ? *due - *now : 0;
    if (delay < kJobMinDelaySecs + 1) return kJobMinDelaySecs;
    return std::min(delay, kJobMaxDelaySecs);
}

void adblock_start_background_job(const Blocker& blocker) {
    // Only the call that flips the flag starts a round, so repeated starts do not create a second
    // chain.
    if (!blocker->job_started.exchange(true)) adblock_spawn_background_job(blocker);
}

void adblock_spawn_background_job(const Blocker& blocker) {
    // Engines from the lists already stored come first, so blocking works at
    // start-up without the network.
    adblock_refresh_engines(blocker, [blocker](std::optional<BlockerError>) {
        adblock_update(blocker, false, [blocker](UpdateReport) {
            // Checked after the update, so clearing job_started during a round ends the chain
            // here. The next round is scheduled even if the update failed or found another one
            // running.
            if (blocker->job_started.load()) schedule_next_run(blocker);
        });
    });
}

}  // namespace pellix
