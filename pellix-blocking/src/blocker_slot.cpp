/*
 * Holds the process's one blocker and ties it to the preferences, the first page and the status
 * signals. Starting applies the forced level, fills the slot once and then installs the
 * preferences watcher; settings that differ from those in force become a numbered settings task.
 * Without a blocker no watcher is installed and no task starts. The background job is released
 * when the first page is done or after the longest wait, whichever comes first.
 */
#include "pellix/blocking/blocker_slot.hpp"

#include <atomic>
#include <mutex>

#include <vuro/base/log.hpp>
#include <vuro/prefs/typed.hpp>
#include <vuro/reactive/post.hpp>
#include <vuro/reactive/reactive.hpp>

#include "pellix/adblock/lib/level_setting.hpp"
#include "pellix/blocking/blocker_start.hpp"
#include "pellix/blocking/blocking_signals.hpp"
#include "pellix/blocking/blocking_tasks.hpp"
#include "pellix/blocking/prefs_watch.hpp"
#include "pellix/preferences/blocking.hpp"
#include "pellix/preferences/keys.hpp"

namespace pellix {
namespace {

struct Slot {
    std::once_flag once;
    std::optional<Blocker> blocker;
    std::shared_ptr<BlockerJobHold> job;
    std::atomic<bool> filled{false};
};

constexpr std::uint32_t kFirstPageLongestWaitMs = 30'000;

// Never deleted, so no destructor runs at exit while another thread may still be using the
// blocker.
Slot& slot() {
    static Slot* const made = new Slot;
    return *made;
}

}  // namespace

void library_blocker_fill(bool fixture_mode) {
    Slot& s = slot();
    std::call_once(s.once, [&] {
        // The notice is posted to the main thread because the signals are per thread: raised
        // elsewhere, it would change another set.
        s.blocker = library_blocker_open(fixture_mode, [] { vuro::post_main([] { adblock_status_refresh(); }); });
        if (s.blocker) s.job = BlockerJobHold::start(*s.blocker);
        // Set last, also when no blocker could be made. The release pairs with the acquire loads
        // below, which read the slot without going through `call_once`.
        s.filled.store(true, std::memory_order_release);
    });
}

const std::optional<Blocker>& library_blocker() {
    library_blocker_fill(false);
    return slot().blocker;
}

void library_blocking_first_page_done() {
    const Slot& s = slot();
    if (s.filled.load(std::memory_order_acquire) && s.job) s.job->release();
}

void adblock_status_refresh() {
    blocking_signals().revision.bump();
    if (!vuro::log_enabled(vuro::Level::Info)) return;
    std::optional<BlockingStatus> status;
    const Slot& s = slot();
    // Reads the slot directly, since `library_blocker()` would open the blocker just to report on
    // it.
    if (s.filled.load(std::memory_order_acquire) && s.blocker) status = adblock_blocker_status(*s.blocker);
    vuro::log_info(kBlockingLogTarget, "content blocking: {}", adblock_blocking_status_debug(status));
}

void blocking_start_settings_task(const Blocker& blocker, BlockerSettings settings) {
    const BlockingSignals& signals = blocking_signals();
    signals.requested_generation.bump();
    signals.kept_lists.set(std::nullopt);
    // Untracked, so that a calling effect does not come to depend on the generation it has just
    // raised.
    adblock_app_settings_task(std::move(settings), blocker, signals.requested_generation.get_untracked());
}

void blocking_apply_settings() {
    const std::optional<Blocker>& blocker = library_blocker();
    if (!blocker) return;
    BlockerSettings settings = prefs_blocking_settings_read();
    if (settings == adblock_settings_snapshot(*blocker)) return;
    blocking_start_settings_task(*blocker, std::move(settings));
}

void library_blocking_start(bool fixture_mode) {
    // Must come before the slot is filled, because opening the blocker reads the level preference.
    library_blocking_env_override(fixture_mode);
    library_blocker_fill(fixture_mode);
    const std::optional<Blocker>& blocker = library_blocker();
    if (!blocker) return;
    // A first page that never ends loading holds the downloads no longer.
    vuro::post_delayed(kFirstPageLongestWaitMs, [] { library_blocking_first_page_done(); });
    adblock_blocking_prefs_watch(*blocker, [blocker = *blocker](BlockerSettings settings) {
        vuro::reactive_batch([&] { blocking_start_settings_task(blocker, std::move(settings)); });
    });
}

std::string_view library_current_level_label() {
    return library_level_label(vuro::prefs_string_signal(kPrefBlockingLevel).get());
}

// Compares the stored text as it is, while the label falls back to light for a word such as
// "Strong".
bool library_level_is_current(std::string_view word) {
    return vuro::prefs_string_signal(kPrefBlockingLevel).get() == word;
}

}  // namespace pellix
