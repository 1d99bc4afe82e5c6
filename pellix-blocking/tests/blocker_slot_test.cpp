// The process-wide blocker slot when the blocker cannot be made, the status
// refresh, and the level label.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <vuro/base/log.hpp>
#include <vuro/prefs/testing/file_fixture.hpp>
#include <vuro/prefs/typed.hpp>
#include <vuro/reactive/batch.hpp>

#include "pellix/blocking/blocker_slot.hpp"
#include "pellix/blocking/blocking_signals.hpp"
#include "pellix/preferences/keys.hpp"

namespace pellix {
namespace blocker_slot_test {
namespace {

using vuro::testing::on_fresh_thread;
using BlockerSlot = vuro::testing::PrefsFileTest;

// The slot is filled once per process, so this is its only test: there
// are no cache folder, the blocker cannot be made, and blocking is unavailable.
TEST_F(BlockerSlot, AnUnavailableBlockerIsReportedOnceAndStartsNothing) {
    // With none of these variables left to derive a folder from, opening the blocker has to fail.
    for (const char* name : {"VURO_CACHE_DIR", "VURO_DATA_DIR", "XDG_CACHE_HOME", "HOME"}) env.unset(name);
    on_fresh_thread([&] {
        const vuro::LogCapture log;
        library_blocking_start(true);
        EXPECT_FALSE(library_blocker());
        // The one record comes from opening. Asking again through `library_blocker()` neither
        // tries nor logs a second time.
        ASSERT_EQ(log.records().size(), 1u);
        EXPECT_EQ(log.records()[0].level, vuro::Level::Warn);
        EXPECT_TRUE(log.records()[0].message.starts_with("content blocking unavailable: "));
        std::vector<std::jthread> callers;
        // Four threads ask at once and get the same empty answer; a repeated attempt would add a
        // warning to the count checked below.
        for (int i = 0; i < 4; ++i) callers.emplace_back([] { EXPECT_FALSE(library_blocker()); });
        // Clearing joins the threads, so all four have finished before the test goes on.
        callers.clear();

        const BlockingSignals& signals = blocking_signals();
        vuro::reactive_batch([] { vuro::prefs_string_set(kPrefBlockingLevel, "strong"); });
        vuro::reactive_batch([] { blocking_apply_settings(); });
        // The stored level has changed, but without a blocker no generation is requested.
        EXPECT_EQ(signals.requested_generation.get_untracked(), 0u);

        vuro::reactive_batch([] { adblock_status_refresh(); });
        vuro::reactive_batch([] { adblock_status_refresh(); });
        EXPECT_EQ(signals.revision.get_untracked(), 2u);
        // The revision rises without a blocker too, and the two status lines join the one warning:
        // 1 + 2 = 3 records.
        ASSERT_EQ(log.records().size(), 3u);
        EXPECT_EQ(log.records()[2].message, "content blocking: None");
    });
}

TEST_F(BlockerSlot, LevelLabelFollowsTheStoredWord) {
    on_fresh_thread([&] {
        // Nothing is stored yet, so this is the default level.
        EXPECT_EQ(library_current_level_label(), "blocking_light");
        EXPECT_TRUE(library_level_is_current("light"));
        const struct {
            const char* word;
            std::string_view label;
        } cases[] = {{"strong", "blocking_strong"}, {"custom", "blocking_custom"}, {"Strong", "blocking_light"}};
        // "Strong" is not a known word, as case counts: its label falls back to light, yet the
        // stored text is still not equal to "light".
        for (const auto& [word, label] : cases) {
            vuro::reactive_batch([&] { vuro::prefs_string_set(kPrefBlockingLevel, word); });
            EXPECT_EQ(library_current_level_label(), label) << word;
            EXPECT_TRUE(library_level_is_current(word));
            EXPECT_FALSE(library_level_is_current("light"));
        }
    });
}

}  // namespace
}  // namespace blocker_slot_test
}  // namespace pellix
