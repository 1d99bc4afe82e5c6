// Starting the application's blocker, its held background job, and the
// fixture-mode level override.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include <vuro/prefs/testing/file_fixture.hpp>
#include <vuro/reactive/batch.hpp>

#include "../../blocker/tests/list_servers.hpp"
#include "../../blocker/tests/support.hpp"
#include "pellix/adblock/blocker/update_job.hpp"
#include "pellix/adblock/lib/catalog.hpp"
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
        // Stored before the blocker is opened, because opening takes the level from the
        // preferences once.
        vuro::reactive_batch([] { vuro::prefs_string_set(kPrefBlockingLevel, "strong"); });
        // Shared with the listener, which may run on another thread and outlive this scope.
        const auto notices = std::make_shared<std::atomic<int>>(0);
        const auto fixtures = library_blocker_open(true, [notices] { ++*notices; });
        ASSERT_TRUE(fixtures);
        EXPECT_EQ((*fixtures)->dir, other.path() / "adblock-fixtures");
        EXPECT_EQ(adblock_current_level(*fixtures), Level::strong());
        // Opening alone starts no job; that is left to the hold.
        EXPECT_FALSE((*fixtures)->job_started.load());
        // Released, the job runs; with no network every list of the level
        // fails and is recorded, each followed by one notice.
        BlockerJobHold::start(*fixtures)->release();
        const auto strong_lists = static_cast<int>(adblock_settings_sources(*fixtures).size());
        // At least, not exactly: other notices than those of the failed lists may be counted too.
        ASSERT_TRUE(testing::eventually([&] { return notices->load() >= strong_lists; }));
        EXPECT_TRUE(std::filesystem::exists(other.path() / "adblock-fixtures" / "state.json"));
    });
}

// Runs the hold against served lists with two clocks moved by hand: `clock` decides which lists
// are due, and `timers` holds the job's wait for its next run.
class JobHold : public ::testing::Test {
protected:
    // A later start, `days` after an earlier run stored Light's lists; a
    // month on they are due again.
    Blocker later_start(std::int64_t days) {
        // Each list blocks a host named after its id: `easyprivacy` is served as
        // `||easyprivacy.example^`, the host that `blocks` asks about.
        for (const SourceId& id : adblock_settings_list_ids({}, Level::light())) {
            servers.serve(adblock_find_source({}, id).value().urls.at(0), {200, "||" + id + ".example^\n", {}});
        }
        (void)testing::await<UpdateReport>([&](auto done) { adblock_update(start(), false, std::move(done)); });
        (void)servers.seen();
        // The requests of the first run were taken out of `seen` above, so later checks see new
        // ones only. With `days` 30 the clock moves 30 * 86'400 = 2'592'000 seconds.
        clock->seconds += days * 86'400;
        // A second blocker on the same folder stands for the next start of the program and finds
        // the lists the first one stored.
        return start();
    }

    Blocker start() {
        BlockerOptions options = adblock_blocker_options_default();
        options.cache_dir = dir.path();
        options.clock = clock;
        options.client = servers.client();
        options.timers = timers;
        return adblock_blocker_new(std::move(options)).value();
    }

    // A script from another site is asked for, and `easyprivacy.example` is blocked only by the
    // rule served for that list.
    static bool blocks(const Blocker& blocker) {
        return adblock_check_request(blocker, BlockRequest{"https://easyprivacy.example/t.js", "https://news.example/",
                                                           RequestKind::script, false});
    }

    testing::TempDir dir;
    testing::ListServers servers;
    std::shared_ptr<testing::TestClock> clock = std::make_shared<testing::TestClock>();
    std::shared_ptr<vuro::http::ManualClock> timers = std::make_shared<vuro::http::ManualClock>();
};

TEST_F(JobHold, StoredListsBlockAtOnceAndTheDueOnesDownloadOnlyOnceReleased) {
    const Blocker blocker = later_start(30);
    const auto hold = BlockerJobHold::start(blocker);
    ASSERT_TRUE(
        testing::eventually([&] { return adblock_blocker_status(blocker).kind == BlockingStatus::Kind::Ready; }));
    EXPECT_TRUE(blocks(blocker));
    // The compile has arrived but the release has not, so the job stands still and no request has
    // gone out, though the lists are due.
    EXPECT_FALSE(blocker->job_started.load());
    EXPECT_TRUE(servers.seen().empty());

    // Released twice on purpose: the second call must change nothing.
    hold->release();
    hold->release();
    // One run: both due lists asked for once, then its timer for the next run.
    ASSERT_TRUE(testing::eventually([&] { return timers->pending() == 1; }));
    EXPECT_EQ(servers.seen().size(), 2u);
    EXPECT_TRUE(blocks(blocker));
}

TEST_F(JobHold, AReleaseDuringTheStartCompileWaitsForItAndNothingIsCompiledTwice) {
    const Blocker blocker = later_start(0);  // nothing due: the job only checks the engines
    const auto compiles = std::make_shared<std::atomic<int>>(0);
    // The listener holds the blocker weakly, since a strong handle kept by the blocker's own
    // listener would keep it alive for good.
    adblock_subscribe(blocker, [compiles, weak = std::weak_ptr<BlockerShared>(blocker)] {
        // Counts notices that arrive while a compile is running, which is how a second compile
        // would show.
        if (const auto alive = weak.lock(); alive && alive->compiling.load() > 0) ++*compiles;
    });
    // The release may come while the compile still runs; then the end of the compile is the
    // arrival that starts the job.
    BlockerJobHold::start(blocker)->release();
    // The pending timer marks the end of the job's run, by which time a second compile would have
    // been counted.
    ASSERT_TRUE(testing::eventually([&] { return timers->pending() == 1; }));
    EXPECT_EQ(compiles->load(), 1);
    EXPECT_TRUE(blocks(blocker));
    EXPECT_TRUE(servers.seen().empty());
}

TEST_F(BlockerStart, ForcedLevelOnlyInFixtureModeAndOnlyPresetWords) {
    on_fresh_thread([&] {
        const auto level = [] { return vuro::prefs_string_signal(kPrefBlockingLevel).get_untracked(); };
        env.set("PELLIX_BLOCKING", "strong");
        // The variable is set, but outside fixture mode it is not even read, so the default level
        // stays.
        vuro::reactive_batch([] { library_blocking_env_override(false); });
        EXPECT_EQ(level(), "light");
        vuro::reactive_batch([] { library_blocking_env_override(true); });
        EXPECT_EQ(level(), "strong");
        // "strong" is already stored, so a word that is wrongly accepted would show as a changed
        // preference. "Strong" fails because the words are compared exactly.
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
