/*
 * Opens the blocker from the stored preferences and holds back its background job. The end of the
 * first compile and the first release each arrive once, and the arrival that uses up the count
 * starts the job. A blocker that cannot be made is logged and returned as empty.
 */
#include "pellix/blocking/blocker_start.hpp"

#include <algorithm>
#include <cstdlib>

#include <vuro/base/log.hpp>
#include <vuro/prefs/typed.hpp>
#include <vuro/spec/app_dirs.hpp>

#include "pellix/adblock/blocker/update_job.hpp"
#include "pellix/adblock/lib/level_setting.hpp"
#include "pellix/preferences/blocking.hpp"
#include "pellix/preferences/keys.hpp"

namespace pellix {

std::optional<Blocker> library_blocker_open(bool fixture_mode, BlockerListener listener) {
    BlockerOptions options = adblock_blocker_options_default();
    if (fixture_mode) {
        if (auto cache = vuro::spec_cache_dir()) options.cache_dir = *cache / "adblock-fixtures";
    }
    options.settings = prefs_blocking_settings_read();
    auto made = adblock_blocker_new(std::move(options));
    if (!made) {
        vuro::log_warn(kBlockingLogTarget, "content blocking unavailable: {}", adblock_error_text(made.error()));
        return std::nullopt;
    }
    Blocker blocker = std::move(*made);
    adblock_subscribe(blocker, std::move(listener));
    return blocker;
}

std::shared_ptr<BlockerJobHold> BlockerJobHold::start(Blocker blocker) {
    std::shared_ptr<BlockerJobHold> hold(new BlockerJobHold(std::move(blocker)));
    // The callback owns the hold, so it outlives a caller that drops it. It arrives on an error
    // too, or a failed compile would keep the downloads waiting for good.
    adblock_refresh_engines(hold->blocker_, [hold](std::optional<BlockerError>) { hold->arrive(); });
    return hold;
}

void BlockerJobHold::release() {
    // `exchange` lets just the first release count; another would lower the count again.
    if (!released_.exchange(true)) arrive();
}

void BlockerJobHold::arrive() {
    if (waiting_.fetch_sub(1) == 1) adblock_start_background_job(blocker_);
}

void library_blocking_env_override(bool fixture_mode) {
    if (!fixture_mode) return;
    const char* forced = std::getenv("PELLIX_BLOCKING");
    if (!forced) return;
    // "custom" cannot be forced: it needs the custom lists.
    if (std::ranges::find(kLevelPresetWords, std::string_view(forced)) == kLevelPresetWords.end()) return;
    vuro::prefs_string_set(kPrefBlockingLevel, std::string(forced));
}

}  // namespace pellix
