/*
 * Creates the shared blocker state and answers queries on it: whether a request is blocked, how
 * blocking stands, which lists are stored and when a refresh is due. A request check goes from the
 * page's host to a level, from the level to the engine set compiled for it, and from there to the
 * set's own check. Settings, engines, list states, the last error and the listeners each have a
 * lock of their own, held for short stretches. New settings are stored before the background job
 * is spawned and before listeners hear of them, so both find the new values.
 */
#include "pellix/adblock/blocker/blocker.hpp"

#include <algorithm>

#include <vuro/spec/app_dirs.hpp>

#include "pellix/adblock/lib/catalog.hpp"
#include "pellix/adblock/lib/list_text.hpp"
#include "pellix/adblock/lib/site_level.hpp"
#include "stored_file.hpp"

namespace pellix {

namespace {

class SystemClock final : public BlockerClock {
public:
    std::chrono::system_clock::time_point now() const override { return std::chrono::system_clock::now(); }
};

// The level of the host's site; the default level when no site level applies.
Level level_for_host(const BlockerSettings& settings, std::string_view host) {
    if (auto level = adblock_site_level(settings.sites, host)) return std::move(*level);
    return settings.level;
}

}  // namespace

// The clock is created on the first call and shared by later ones; initialisation of a
// function-local static is thread-safe, so concurrent first calls get the same object.
std::shared_ptr<const BlockerClock> adblock_system_clock() {
    static const auto clock = std::make_shared<const SystemClock>();
    return clock;
}

// Engine sets are looked up by level, so levels that compare equal must also give equal keys here,
// or a compiled set would not be found.
std::size_t LevelHash::operator()(const Level& level) const {
    // The Custom key already hashes the sources and both flags.
    return static_cast<std::size_t>(adblock_fnv1a64(adblock_level_key(level)));
}

// Leaves the cache directory, HTTP client and timers unset; adblock_blocker_new fills those in.
BlockerOptions adblock_blocker_options_default() {
    BlockerOptions options;
    options.settings.level = Level::light();
    options.clock = adblock_system_clock();
    return options;
}

// A caller's cache directory is used as it is, while the system one gets an "adblock" subfolder.
// With neither, creation fails, as there is nowhere to keep lists. A null client, clock or timer
// source is replaced by a default, so later code can use them without a check.
std::expected<Blocker, BlockerError> adblock_blocker_new(BlockerOptions options) {
    std::filesystem::path dir;
    if (options.cache_dir) {
        dir = std::move(*options.cache_dir);
    } else if (auto cache = vuro::spec_cache_dir()) {
        dir = *cache / "adblock";
    } else {
        return std::unexpected(BlockerError::no_cache_directory());
    }
    auto blocker = std::make_shared<BlockerShared>();
    // Must run before dir is moved into the blocker on the next line. A state that cannot be
    // loaded counts as having no known lists, and creation goes on.
    blocker->lists = adblock_state_load(dir).value_or(ListStates{});
    blocker->dir = std::move(dir);
    blocker->client = options.client ? std::move(options.client) : vuro::http::http_client_new();
    blocker->clock = options.clock ? std::move(options.clock) : adblock_system_clock();
    blocker->max_list_bytes = options.max_list_bytes;
    blocker->list_time_limit = options.list_time_limit;
    blocker->max_rules = options.max_rules;
    blocker->timers = options.timers ? std::move(options.timers) : vuro::http::default_simulation_clock();
    blocker->settings = std::move(options.settings);
    return blocker;
}

// Each lock is released before the next step, and none is held when the job is spawned or
// listeners run, as either may read the blocker again. Before the job has first been started, new
// settings are only stored and announced.
void adblock_apply_settings(const Blocker& blocker, BlockerSettings settings) {
    {
        const std::unique_lock lock(blocker->settings_lock);
        blocker->settings = std::move(settings);
    }
    {
        const std::lock_guard lock(blocker->retained_lock);
        blocker->retained.clear();
    }
    if (blocker->job_started.load()) adblock_spawn_background_job(blocker);
    adblock_notify_listeners(blocker);
}

// Returns a copy, so callers can walk the settings at length without holding the lock or seeing
// them change halfway.
BlockerSettings adblock_settings_snapshot(const Blocker& blocker) {
    const std::shared_lock lock(blocker->settings_lock);
    return blocker->settings;
}

Level adblock_current_level(const Blocker& blocker) {
    const std::shared_lock lock(blocker->settings_lock);
    return blocker->settings.level;
}

std::vector<Source> adblock_settings_sources(const Blocker& blocker) {
    return adblock_sources_in_use(adblock_settings_snapshot(blocker));
}

void adblock_subscribe(const Blocker& blocker, BlockerListener listener) {
    const std::lock_guard lock(blocker->listeners_lock);
    blocker->listeners.push_back(std::move(listener));
}

// Listeners are copied under the lock and called outside it, so one may subscribe another without
// deadlock. A listener added during the calls is first called at the next notification.
void adblock_notify_listeners(const Blocker& blocker) {
    std::vector<BlockerListener> listeners;
    {
        const std::lock_guard lock(blocker->listeners_lock);
        listeners = blocker->listeners;
    }
    for (const BlockerListener& listener : listeners) listener();
}

// Null means that nothing is to be blocked for the host right now: its level is off, or no set is
// compiled for exactly that level. The settings lock is held while the engines lock is taken, so
// code that needs both must take them in this order.
EngineSetRef adblock_engine_for_site(const Blocker& blocker, std::string_view host) {
    const std::shared_lock settings(blocker->settings_lock);
    const Level level = level_for_host(blocker->settings, host);
    if (level.is_off()) return nullptr;
    const std::shared_lock engines(blocker->engines_lock);
    const auto found = blocker->engines.find(level);
    return found == blocker->engines.end() ? nullptr : found->second;
}

bool adblock_check_request(const Blocker& blocker, const BlockRequest& request) {
    // The level follows the page, not the host being fetched: a script from host B on a page of
    // host A is judged by A's level. A main-frame load, or a request with no source, is judged by
    // its own host.
    const std::string_view site = request.main_frame || request.source_url.empty()
                                      ? adblock_url_host(request.url)
                                      : adblock_url_host(request.source_url);
    // The handle keeps the set alive even when a new one replaces it meanwhile.
    const EngineSetRef set = adblock_engine_for_site(blocker, site);
    return set && adblock_engine_check(*set, request);
}

// The order of the checks decides what is shown. A compiled set counts as ready even if a later
// compile failed or is still running, and a running compile hides the last error.
BlockingStatus adblock_blocker_status(const Blocker& blocker) {
    const Level level = adblock_current_level(blocker);
    if (level.is_off()) return BlockingStatus::off();
    {
        const std::shared_lock lock(blocker->engines_lock);
        if (const auto found = blocker->engines.find(level); found != blocker->engines.end()) {
            return BlockingStatus::ready(found->second->lists.size(), found->second->missing);
        }
    }
    if (blocker->compiling.load() > 0) return BlockingStatus::loading();
    {
        const std::lock_guard lock(blocker->error_lock);
        if (blocker->last_error) return BlockingStatus::failed(*blocker->last_error);
    }
    // No set, no compile and no error are left here. If some list is on disk a compile can still
    // follow, so this reads as loading; otherwise the lists have to be fetched first.
    const StoredLists stored = adblock_stored_lists(blocker, adblock_settings_snapshot(blocker), level);
    return stored.stored.empty() ? BlockingStatus::waiting_for_lists() : BlockingStatus::loading();
}

// Splits the level's list ids into stored and missing, keeping their order in both. The lists lock
// is held throughout, so the hashes belong to one state of the table.
StoredLists adblock_stored_lists(const Blocker& blocker, const BlockerSettings& settings, const Level& level) {
    StoredLists out;
    const std::lock_guard lock(blocker->lists_lock);
    for (SourceId& id : adblock_settings_list_ids(settings, level)) {
        const std::optional<Source> source = adblock_find_source(settings, id);
        const auto state = blocker->lists.find(id);
        std::filesystem::path path = adblock_list_path(blocker->dir, id);
        // All four conditions are needed: a list with a recorded hash whose file was deleted
        // counts as missing, and so does a file with no recorded hash.
        if (source && state != blocker->lists.end() && state->second.content_hash && detail::is_stored_file(path)) {
            out.stored.push_back(StoredList{std::move(path), *state->second.content_hash, std::move(id), source->format,
                                            source->purpose});
        } else {
            out.missing.push_back(std::move(id));
        }
    }
    return out;
}

// Rows come first for lists of the levels in use, then for other lists with a recorded state, each
// id once. The states are copied so that the file checks below run without the lock.
std::vector<ListInfo> adblock_list_overview(const Blocker& blocker) {
    const BlockerSettings settings = adblock_settings_snapshot(blocker);
    ListStates states;
    {
        const std::lock_guard lock(blocker->lists_lock);
        states = blocker->lists;
    }
    std::vector<SourceId> ids;
    const auto collect = [&](const SourceId& id) {
        if (std::ranges::find(ids, id) == ids.end()) ids.push_back(id);
    };
    for (const Level& level : adblock_levels_in_use(settings)) {
        for (const SourceId& id : adblock_settings_list_ids(settings, level)) collect(id);
    }
    for (const auto& [id, state] : states) collect(id);

    std::vector<ListInfo> rows;
    for (const SourceId& id : ids) {
        std::optional<Source> source = adblock_find_source(settings, id);
        // A state can outlive its source, for example after a custom source is taken out of the
        // settings; such an id gets no row.
        if (!source) continue;
        const auto state = states.find(id);
        rows.push_back(ListInfo{state == states.end() ? std::nullopt : std::optional(state->second), std::move(*source),
                                detail::is_stored_file(adblock_list_path(blocker->dir, id))});
    }
    return rows;
}

std::optional<std::uint64_t> adblock_now_unix(const Blocker& blocker) {
    const auto since = blocker->clock->now().time_since_epoch();
    // A system time before 1970 would wrap to a huge value when made unsigned, so it gives no time
    // at all.
    if (since.count() < 0) return std::nullopt;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(since).count());
}

// Returns the earliest due time in Unix seconds, or nothing when no source is in use. With now at
// 1000, one list due at 1600 and another never fetched, the result is 1000.
std::optional<std::uint64_t> adblock_next_refresh_due(const Blocker& blocker) {
    const std::vector<Source> sources = adblock_settings_sources(blocker);
    if (sources.empty()) return std::nullopt;
    const std::uint64_t now = adblock_now_unix(blocker).value_or(0);
    std::optional<std::uint64_t> earliest;
    const std::lock_guard lock(blocker->lists_lock);
    for (const Source& source : sources) {
        // Due at once unless the state below says otherwise. A list whose last fetch worked but
        // whose file has gone keeps this value, so it is fetched again without waiting for its
        // next_fetch.
        std::uint64_t due = now;
        const auto state = blocker->lists.find(source.id);
        // A list that failed waits out its back-off even with no text stored.
        if (state != blocker->lists.end() && state->second.next_fetch &&
            (state->second.failures > 0 || detail::is_stored_file(adblock_list_path(blocker->dir, source.id))))
            due = *state->second.next_fetch;
        earliest = std::min(earliest.value_or(due), due);
    }
    return earliest;
}

}  // namespace pellix
