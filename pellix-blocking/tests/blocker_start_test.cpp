// Starting the application's blocker and the fixture-mode level override.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include <vuro/prefs/testing/file_fixture.hpp>
#include <vuro/reactive/batch.hpp>

#include "../../blocker/tests/support.hpp"
#include "pellix/blocking/blocker_start.hpp"
#include "pellix/preferences/keys.hpp"

namespace pellix {
namespace blocker_start_test {
namespace {

using vuro::testing::on_fresh_thread;
using BlockerStart = vuro::testing::PrefsFileTest;

TEST_F(BlockerStart, FixtureModeKeepsItsOwnFolderAndStartsFromThePreferences) {
    env.set("VURO_CACHE_DIR", other.path().string());
    on_fresh_thread([&] {
        vuro::reactive_batch([] { vuro::prefs_string_set(kPrefBlockingLevel, "strong"); });
        // The job starts at once; with no network every list of the level
        // fails and is recorded, each followed by one notice.
        const auto notices = std::make_shared<std::atomic<int>>(0);
        const auto fixtures = library_blocker_open(true, [notices] { ++*notices; });
        ASSERT_TRUE(fixtures);
        EXPECT_EQ((*fixtures)->dir, other.path() / "adblock-fixtures");
        EXPECT_EQ(adblock_current_level(*fixtures), Level::strong());
        const auto strong_lists = static_cast<int>(adblock_settings_sources(*fixtures).size());
        ASSERT_TRUE(testing::eventually([&] { return notices->load() >= strong_lists; }));
        EXPECT_TRUE(std::filesystem::exists(other.path() / "adblock-fixtures" / "state.json"));
    });
}

TEST_F(BlockerStart, ForcedLevelOnlyInFixtureModeAndOnlyPresetWords) {
    on_fresh_thread([&] {
        const auto level = [] { return vuro::prefs_string_signal(kPrefBlockingLevel).get_untracked(); };
        env.set("PELLIX_BLOCKING", "strong");
        vuro::reactive_batch([] { library_blocking_env_override(false); });
        EXPECT_EQ(level(), "light");
        vuro::reactive_batch([] { library_blocking_env_override(true); });
        EXPECT_EQ(level(), "strong");
        for (const char* ignored : {"Strong", "custom", ""}) {
            env.set("PELLIX_BLOCKING", ignored);
            vuro::reactive_batch([] { library_blocking_env_override(true); });
            EXPECT_EQ(level(), "strong") << ignored;
        }
    });
}

}  // namespace
}  // namespace blocker_start_test
}  // namespace pellix
