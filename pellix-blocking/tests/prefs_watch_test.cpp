// The watcher of the blocking preferences hands on only real changes.
#include <gtest/gtest.h>

#include <vector>

#include <vuro/prefs/testing/file_fixture.hpp>
#include <vuro/reactive/batch.hpp>

#include "pellix/blocking/prefs_watch.hpp"
#include "pellix/preferences/blocking.hpp"
#include "pellix/preferences/keys.hpp"

namespace pellix {
namespace prefs_watch_test {
namespace {

using vuro::testing::on_fresh_thread;
using BlockingPrefs = vuro::testing::PrefsFileTest;

TEST_F(BlockingPrefs, OneWatcherStartsWorkOnlyWhenSettingsDiffer) {
    on_fresh_thread([&] {
        BlockerOptions options = adblock_blocker_options_default();
        options.cache_dir = dir.path() / "adblock";
        // Read from the same preferences the watcher follows, so the blocker starts in step with
        // them and nothing is reported at first.
        options.settings = prefs_blocking_settings_read();
        const Blocker blocker = adblock_blocker_new(std::move(options)).value();
        std::vector<BlockerSettings> started;
        // The callback only records, so the blocker keeps the settings it was built with and later
        // changes are still compared with those.
        adblock_blocking_prefs_watch(blocker, [&](BlockerSettings settings) { started.push_back(settings); });
        EXPECT_TRUE(started.empty());

        vuro::reactive_batch([] { vuro::prefs_string_set(kPrefBlockingLevel, "strong"); });
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0].level, Level::strong());

        // Back to what the blocker runs with: nothing to do.
        vuro::reactive_batch([] { vuro::prefs_string_set(kPrefBlockingLevel, "light"); });
        // Light differs from the strong recorded last, so the comparison is with the blocker and
        // not with the previous report.
        EXPECT_EQ(started.size(), 1u);

        vuro::reactive_batch([] { prefs_blocking_site_set("https://news.example/", Level::off()); });
        ASSERT_EQ(started.size(), 2u);
        // The level is light again, so this site entry alone made the settings differ; its key is
        // the host, not the full address.
        EXPECT_EQ(started[1].sites.at("news.example"), Level::off());
    });
}

}  // namespace
}  // namespace prefs_watch_test
}  // namespace pellix
