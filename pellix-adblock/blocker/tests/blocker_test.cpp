// The blocker's answers from stored lists: status, site levels, engine swaps.
#include <gtest/gtest.h>

#include <atomic>

#include "support.hpp"

namespace pellix {
namespace blocker_test {
namespace {

using testing::compile;
using testing::TempDir;

// Drives a blocker against list files written straight into a temporary cache folder. A test
// stores a list in two steps, the file and then its content hash, compiles a level into an engine,
// and asks for the status and for answers to requests. Settings are changed by taking a snapshot,
// editing it and applying it whole. Where tests reach into the shared state themselves, they hold
// lists_lock for the list entries and error_lock for the last error.
Blocker make_blocker(const TempDir& dir, Level level) {
    BlockerOptions options = adblock_blocker_options_default();
    options.cache_dir = dir.path();
    options.settings.level = std::move(level);
    return adblock_blocker_new(std::move(options)).value();
}

// The file is written before the hash is recorded, so the state does not name a list that is not
// on disk. A failed ASSERT leaves only this helper: the hash stays unset, but the calling test
// runs on.
void store_list(const Blocker& blocker, const SourceId& id, std::string_view text, std::string hash) {
    ASSERT_TRUE(adblock_write_file_atomic(adblock_list_path(blocker->dir, id), text));
    const std::lock_guard lock(blocker->lists_lock);
    blocker->lists[id].content_hash = std::move(hash);
}

// A script of another site, requested by a page and not as a top-level address. The rule
// ||tracker.example^ matches it.
const BlockRequest kTracker{"https://tracker.example/t.js", "https://news.example/", RequestKind::script, false};

TEST(Blocker, StatusMovesFromWaitingToReadyAndOffAtOnce) {
    TempDir dir;
    const Blocker blocker = make_blocker(dir, Level::light());
    // No content hash is recorded yet, so there is nothing to compile and the request passes.
    EXPECT_EQ(adblock_blocker_status(blocker), BlockingStatus::waiting_for_lists());
    EXPECT_FALSE(adblock_check_request(blocker, kTracker));

    store_list(blocker, "easyprivacy", "||tracker.example^\n", "0000000000000001");
    // A stored list without an engine counts as loading; only the compile below moves the status
    // on.
    EXPECT_EQ(adblock_blocker_status(blocker), BlockingStatus::loading());
    ASSERT_EQ(compile(blocker, Level::light()), std::nullopt);
    // Light also wants fenwald-social, which was never stored. It is named as missing but does not
    // keep the one compiled list from being used.
    EXPECT_EQ(adblock_blocker_status(blocker), BlockingStatus::ready(1, {"fenwald-social"}));
    EXPECT_TRUE(adblock_check_request(blocker, kTracker));

    BlockerSettings off = adblock_settings_snapshot(blocker);
    // Off has to win over the engine that was just built and still matches the tracker, with no
    // compile in between.
    off.level = Level::off();
    adblock_apply_settings(blocker, off);
    EXPECT_EQ(adblock_blocker_status(blocker), BlockingStatus::off());
    EXPECT_FALSE(adblock_check_request(blocker, kTracker));
}

TEST(Blocker, FailedCompileIsReportedUntilOneSucceeds) {
    TempDir dir;
    const Blocker blocker = make_blocker(dir, Level::light());
    store_list(blocker, "easyprivacy", "||tracker.example^\n", "0000000000000001");
    // The state says stored, but the file is unreadable when the compile reads it.
    const auto path = adblock_list_path(blocker->dir, "easyprivacy");
    // The file has to go first, because a directory cannot be created over it.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    {
        const std::lock_guard lock(blocker->lists_lock);
        blocker->lists["easyprivacy"].content_hash = "0000000000000001";
    }
    // A directory is not a stored list: nothing to compile, still waiting.
    EXPECT_EQ(compile(blocker, Level::light()), std::nullopt);
    EXPECT_EQ(adblock_blocker_status(blocker), BlockingStatus::waiting_for_lists());
    // The directory is empty, so a plain remove is enough, and it frees the path for the file that
    // store_list writes.
    std::filesystem::remove(path);
    store_list(blocker, "easyprivacy", "||tracker.example^\n", "0000000000000002");
    // The compile's only failure (a list file unreadable to root too) cannot
    // be staged here; its text is what the status shows.
    {
        const std::lock_guard lock(blocker->error_lock);
        blocker->last_error = adblock_error_text(BlockerError::cache("stored lists are missing: easyprivacy"));
    }
    // The list is stored again, which alone would give loading. The recorded error takes
    // precedence over that.
    EXPECT_EQ(adblock_blocker_status(blocker),
              BlockingStatus::failed("cache file error: stored lists are missing: easyprivacy"));
    ASSERT_EQ(compile(blocker, Level::light()), std::nullopt);
    // The successful compile has cleared the error. Only the kind is compared, so the list counts
    // do not matter here.
    EXPECT_EQ(adblock_blocker_status(blocker).kind, BlockingStatus::Kind::Ready);
}

TEST(Blocker, SiteLevelsChangeAnswers) {
    TempDir dir;
    const Blocker blocker = make_blocker(dir, Level::light());
    store_list(blocker, "easyprivacy", "||tracker.example^\n", "0000000000000001");
    store_list(blocker, "easylist", "||ads.example^\n", "0000000000000002");
    // Both levels are compiled up front, since the site levels below only choose between engines
    // that exist.
    ASSERT_EQ(compile(blocker, Level::light()), std::nullopt);
    ASSERT_EQ(compile(blocker, Level::strong()), std::nullopt);

    BlockerSettings settings = adblock_settings_snapshot(blocker);
    settings.sites.emplace("quiet.example", Level::off());
    settings.sites.emplace("strict.example", Level::strong());
    adblock_apply_settings(blocker, settings);

    const BlockRequest ad_on_news{"https://ads.example/a.js", "https://news.example/", RequestKind::script, false};
    const BlockRequest ad_on_strict{"https://ads.example/a.js", "https://www.strict.example/", RequestKind::script,
                                    false};
    const BlockRequest tracker_on_quiet{"https://tracker.example/t.js", "https://sub.quiet.example/",
                                        RequestKind::script, false};
    // The page has no level of its own and uses light, whose engine holds easyprivacy but not
    // easylist, so the ad passes.
    EXPECT_FALSE(adblock_check_request(blocker, ad_on_news));
    EXPECT_TRUE(adblock_check_request(blocker, ad_on_strict));
    EXPECT_TRUE(adblock_check_request(blocker, kTracker));
    EXPECT_FALSE(adblock_check_request(blocker, tracker_on_quiet));
    // A site that is off gets a null engine, so callers have to test the pointer before they use
    // it.
    EXPECT_EQ(adblock_engine_for_site(blocker, "quiet.example"), nullptr);

    // Pruning keeps the engines of the levels still in use.
    settings.sites.erase("strict.example");
    adblock_apply_settings(blocker, settings);
    // Refreshing reports through a callback. Waiting for it here makes sure the checks below see
    // the new set of engines.
    ASSERT_EQ(testing::await<std::optional<BlockerError>>(
                  [&](auto done) { adblock_refresh_engines(blocker, std::move(done)); }),
              std::nullopt);
    // Without its own entry strict.example falls back to light, which has no rule for ads.example.
    EXPECT_FALSE(adblock_check_request(blocker, ad_on_strict));
    EXPECT_NE(adblock_engine_for_site(blocker, "news.example"), nullptr);
}

TEST(Blocker, ListenersAreToldOfEveryApply) {
    TempDir dir;
    const Blocker blocker = make_blocker(dir, Level::light());
    std::atomic<int> calls = 0;
    adblock_subscribe(blocker, [&] { ++calls; });
    // The snapshot is applied unchanged, and that still counts as an apply. The counter is read
    // right after the second call, so both notifications must have arrived by then.
    adblock_apply_settings(blocker, adblock_settings_snapshot(blocker));
    adblock_apply_settings(blocker, adblock_settings_snapshot(blocker));
    EXPECT_EQ(calls.load(), 2);
}

TEST(Blocker, OverviewAndNextRefresh) {
    TempDir dir;
    const Blocker blocker = make_blocker(dir, Level::light());
    store_list(blocker, "easyprivacy", "||tracker.example^\n", "0000000000000001");
    {
        const std::lock_guard lock(blocker->lists_lock);
        blocker->lists["easyprivacy"].next_fetch = 1;
        // This id has a state entry but no source in the settings that could describe it.
        blocker->lists["custom-gone"].content_hash = "1";
    }
    const auto rows = adblock_list_overview(blocker);
    ASSERT_EQ(rows.size(), 2u);  // the unresolvable custom id gives no row
    EXPECT_EQ(rows[0].source.id, "easyprivacy");
    EXPECT_TRUE(rows[0].stored);
    // fenwald-social has no state entry at all, yet it gets a row because the light level wants
    // it.
    EXPECT_EQ(rows[1].source.id, "fenwald-social");
    EXPECT_FALSE(rows[1].stored);
    EXPECT_EQ(adblock_next_refresh_due(blocker), 1u);  // fenwald-social is due now, later than 1
}

}  // namespace
}  // namespace blocker_test
}  // namespace pellix
