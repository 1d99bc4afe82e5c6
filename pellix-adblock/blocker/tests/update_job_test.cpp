// Lists downloaded over the simulated network, compiled and cached; later
// starts, expiry, failures and their back-off, and the job's schedule.
#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include <vuro/base/file.hpp>

#include "list_servers.hpp"
#include "pellix/adblock/blocker/app_operations.hpp"
#include "pellix/adblock/blocker/list_refresh.hpp"
#include "pellix/adblock/lib/catalog.hpp"
#include "support.hpp"

namespace pellix {
namespace update_job_test {
namespace {

using namespace std::chrono_literals;
using testing::await;
using testing::ListServers;
using testing::Served;
using testing::TempDir;
using testing::TestClock;

// Both lookups throw when they find nothing, so a mistyped id or a source without an address fails
// the test at once instead of serving a reply nobody asks for.
std::string primary_url(std::string_view id) { return adblock_find_source({}, id).value().urls.at(0); }

constexpr std::string_view kPrivacyList = "! Title: Privacy\n||tracker.example^\n";
constexpr std::string_view kSocialList = "! Title: Social\n||social.example^$third-party\n";

// Each test gets its own folder, servers and clocks, and the blockers it starts share them.
// Starting a second blocker in the same test therefore stands for a restart of the program: the
// memory is new, while the stored lists, the engine file and the time carry over.
class UpdateJob : public ::testing::Test {
protected:
    // The test's folder, clocks and list servers.
    BlockerOptions options() const {
        BlockerOptions options = adblock_blocker_options_default();
        // Shared by the blockers of one test, which is what lets a later start find what an
        // earlier one stored.
        options.cache_dir = dir.path();
        options.clock = clock;
        options.client = servers.client();
        options.timers = timers;
        return options;
    }
    // Throws if the blocker cannot be created. Tests that need another option, such as a size cap,
    // call adblock_blocker_new themselves with options().
    Blocker start(Level level = Level::light()) {
        BlockerOptions options = this->options();
        options.settings.level = std::move(level);
        return adblock_blocker_new(std::move(options)).value();
    }

    // Serves the two lists the light level uses. The first reply carries an ETag and the second
    // does not, so a later request for the first can be checked for sending its tag back.
    void serve_light_lists() {
        servers.serve(primary_url("easyprivacy"), {200, std::string(kPrivacyList), {{"ETag", "\"p1\""}}});
        servers.serve(primary_url("fenwald-social"), {200, std::string(kSocialList), {}});
    }

    // Blocks until the run's continuation is called, so a test may read the blocker's state right
    // after it. With `force` a list is fetched even before its next fetch time.
    static UpdateReport update(const Blocker& blocker, bool force = false) {
        return await<UpdateReport>([&](auto done) { adblock_update(blocker, force, std::move(done)); });
    }
    // Drops the error the operation reports; callers judge the result by the status, by a request
    // or by the engines held.
    static void refresh_engines(const Blocker& blocker) {
        (void)await<std::optional<BlockerError>>([&](auto done) { adblock_refresh_engines(blocker, std::move(done)); });
    }

    // Returns a copy made while the lock is held, so the test can compare it with a later state
    // without racing a run. An id with no entry throws.
    static ListState state_of(const Blocker& blocker, const SourceId& id) {
        const std::lock_guard lock(blocker->lists_lock);
        return blocker->lists.at(id);
    }

    // Looks at the top of the folder alone, and in no set order, so callers check the count or
    // expect a single file.
    std::vector<std::string> engine_files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            if (entry.path().filename().string().starts_with("engine-")) names.push_back(entry.path().string());
        }
        return names;
    }

    TempDir dir;
    ListServers servers;
    // Wall time, which decides whether a list is due. It moves when a test sets `seconds`, so two
    // updates in a row see the same time.
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    // Timer time, which fires the job's wake-ups. It is separate from `clock`: advancing one
    // leaves the other where it was.
    std::shared_ptr<vuro::http::ManualClock> timers = std::make_shared<vuro::http::ManualClock>();
};

// Matches the one rule of kPrivacyList, so whether it is blocked tells whether that list is part
// of the engine in use.
const BlockRequest kTracker{"https://tracker.example/t.js", "https://news.example/", RequestKind::script, false};

// The inner block destroys the first blocker before the second is created, so what the second
// knows must come from the folder.
TEST_F(UpdateJob, FirstStartDownloadsCompilesAndCachesThenSecondStartLoadsTheCache) {
    serve_light_lists();
    {
        const Blocker blocker = start();
        const UpdateReport report = update(blocker);
        EXPECT_EQ(report.results,
                  (std::vector<std::pair<SourceId, UpdateOutcome>>{{"easyprivacy", UpdateOutcome::updated()},
                                                                   {"fenwald-social", UpdateOutcome::updated()}}));
        EXPECT_TRUE(report.recompiled);
        EXPECT_EQ(adblock_blocker_status(blocker), BlockingStatus::ready(2, {}));
        EXPECT_TRUE(adblock_check_request(blocker, kTracker));
        EXPECT_EQ(state_of(blocker, "easyprivacy").etag, "\"p1\"");
        // Reading the log also empties it. The check at the end of the test therefore sees the
        // second start's requests alone.
        EXPECT_EQ(servers.seen().size(), 2u);
    }
    ASSERT_EQ(engine_files().size(), 1u);

    const Blocker again = start();
    // No update has run on this blocker yet, so the tracker can be blocked below only through what
    // the first start left on disk.
    refresh_engines(again);
    EXPECT_TRUE(adblock_check_request(again, kTracker));
    const UpdateReport report = update(again);
    // The fetch times were stored too: the clock has not moved since the downloads, so neither
    // list is due and nothing is recompiled.
    EXPECT_EQ(report.results,
              (std::vector<std::pair<SourceId, UpdateOutcome>>{{"easyprivacy", UpdateOutcome::not_due()},
                                                               {"fenwald-social", UpdateOutcome::not_due()}}));
    EXPECT_FALSE(report.recompiled);
    EXPECT_TRUE(servers.seen().empty());
}

// The first blocker is a temporary that is gone once its update returns, so the file is damaged
// with no blocker running.
TEST_F(UpdateJob, DamagedCacheIsRebuiltFromTheStoredLists) {
    serve_light_lists();
    (void)update(start());
    const std::string engine_file = engine_files().at(0);
    const std::string good = vuro::read_file(engine_file).value();
    // Keeps the first half of the file, which leaves an intact beginning with the rest cut off.
    ASSERT_TRUE(vuro::write_file_atomic(engine_file, good.substr(0, good.size() / 2)));

    const Blocker again = start();
    refresh_engines(again);
    EXPECT_EQ(adblock_blocker_status(again), BlockingStatus::ready(2, {}));
    EXPECT_TRUE(adblock_check_request(again, kTracker));
    // The rebuilt engine goes to the same file name with the same bytes, so compiling unchanged
    // lists must give identical output.
    EXPECT_EQ(vuro::read_file(engine_file).value(), good);
    EXPECT_EQ(servers.seen().size(), 2u);  // the first start's downloads only
}

TEST_F(UpdateJob, ExpiredListRefreshesConditionallyAndNewTextRecompiles) {
    serve_light_lists();
    const Blocker blocker = start();
    (void)update(blocker);
    (void)servers.seen();
    // Kept as the baseline: its fetch time sets the clock below, and its hash shows later that a
    // 304 left the text alone.
    const ListState before = state_of(blocker, "easyprivacy");

    // Not yet due, then due at its next fetch time exactly.
    clock->seconds = static_cast<std::int64_t>(*before.next_fetch) - 1;
    // One second before the due time the list must be left alone; at the due time itself it must
    // be fetched. Result 0 is easyprivacy.
    EXPECT_EQ(update(blocker).results.at(0).second, UpdateOutcome::not_due());
    clock->seconds = static_cast<std::int64_t>(*before.next_fetch);
    // A 304 has no body. The run has to keep the stored text and must not take the empty body for
    // a new list.
    servers.serve(primary_url("easyprivacy"), {304, "", {{"ETag", "\"p1\""}}});
    UpdateReport report = update(blocker);
    EXPECT_EQ(report.results.at(0).second, UpdateOutcome::not_modified());
    EXPECT_FALSE(report.recompiled);
    // A log entry is the address, a space and the ETag sent with the request, or \"-\" when there
    // was none. Here the stored tag goes back to the server.
    EXPECT_EQ(servers.seen().at(0), primary_url("easyprivacy") + " \"p1\"");
    EXPECT_EQ(state_of(blocker, "easyprivacy").content_hash, before.content_hash);

    servers.serve(primary_url("easyprivacy"), {200, "||other.example^\n", {}});
    // Forced, because the clock has not moved since the 304 and the test should not depend on when
    // the list is next due.
    report = update(blocker, true);
    EXPECT_EQ(report.results.at(0).second, UpdateOutcome::updated());
    EXPECT_TRUE(report.recompiled);
    // The new text has no rule for tracker.example, so a request still blocked here would come
    // from the old engine.
    EXPECT_FALSE(adblock_check_request(blocker, kTracker));
}

// Each round fails once, checks the delay and moves the clock to the new fetch time. The delay
// starts at 900 seconds and doubles up to 28,800; the next doubling would give 57,600, so it stops
// at 43,200 and stays there.
TEST_F(UpdateJob, FailingListBacksOffByDoublingDelays) {
    servers.serve(primary_url("easyprivacy"), {500, "", {}});
    // When the source has a second address, the error is expected to name that one, since the last
    // address tried is the one reported.
    const std::string mirror = adblock_find_source({}, "easyprivacy")->urls.size() > 1
                                   ? adblock_find_source({}, "easyprivacy")->urls[1]
                                   : std::string();
    // The other list succeeds, so the failures counted below belong to easyprivacy alone.
    servers.serve(primary_url("fenwald-social"), {200, std::string(kSocialList), {}});
    const Blocker blocker = start();

    for (const std::uint64_t delay : {900u, 1800u, 3600u, 7200u, 14400u, 28800u, 43200u, 43200u}) {
        SCOPED_TRACE(delay);
        const UpdateReport report = update(blocker);
        ASSERT_EQ(report.results.at(0).second.kind, UpdateOutcome::Kind::Failed);
        const std::string last = mirror.empty() ? primary_url("easyprivacy") : mirror;
        // Compares the start of the text, so the check does not depend on which HTTP status the
        // last address answered with.
        EXPECT_TRUE(report.results.at(0).second.error.starts_with(last + ": HTTP "))
            << report.results.at(0).second.error;
        const ListState state = state_of(blocker, "easyprivacy");
        const std::uint64_t now = *adblock_now_unix(blocker);
        EXPECT_GE(*state.next_fetch, now + delay);
        // Up to a tenth may be added to the delay: the first failure must put the next fetch 900
        // to 990 seconds ahead.
        EXPECT_LE(*state.next_fetch, now + delay + delay / 10);
        // No text was ever stored, yet the list waits out its back-off.
        EXPECT_EQ(update(blocker).results.at(0).second, UpdateOutcome::not_due());
        EXPECT_GT(adblock_next_refresh_due(blocker).value(), now);  // the job does not spin on it
        // Uses the stored time instead of now + delay, which could still be too early by the added
        // tenth.
        clock->seconds = static_cast<std::int64_t>(*state.next_fetch);
    }
    // One per round. The second update of each round found the list not due, so it must not have
    // counted as a failure.
    EXPECT_EQ(state_of(blocker, "easyprivacy").failures, 8u);

    servers.serve(primary_url("easyprivacy"), {200, std::string(kPrivacyList), {}});
    EXPECT_EQ(update(blocker).results.at(0).second, UpdateOutcome::updated());
    // A success clears the count, so a later failure starts again from the shortest delay.
    EXPECT_EQ(state_of(blocker, "easyprivacy").failures, 0u);
}

// A folder standing where the list's file goes refuses its write as a full
// disk would, until it is taken away.
TEST_F(UpdateJob, AListThatCannotBeStoredWaitsOutTheBackOffAndIsStoredOnceThereIsRoom) {
    serve_light_lists();
    const std::filesystem::path path = adblock_list_path(dir.path(), "easyprivacy");
    // The inner folder keeps the outer one from being empty, so it cannot simply be removed to
    // make way for the file.
    std::filesystem::create_directories(path / "inside");
    const Blocker blocker = start();

    const UpdateOutcome refused = update(blocker).results.at(0).second;
    ASSERT_EQ(refused.kind, UpdateOutcome::Kind::Failed);
    // Just the prefix is checked, as the rest tells why the write failed and may differ between
    // systems.
    EXPECT_TRUE(refused.error.starts_with("could not store the list: ")) << refused.error;
    const ListState state = state_of(blocker, "easyprivacy");
    EXPECT_EQ(state.failures, 1u);
    EXPECT_EQ(update(blocker).results.at(0).second, UpdateOutcome::not_due());  // not downloaded again
    // A failure to store must push the job's next run into the future as a failed download does;
    // otherwise the job would fetch the same list over and over.
    EXPECT_GT(adblock_next_refresh_due(blocker).value(), *adblock_now_unix(blocker));

    std::filesystem::remove_all(path);
    // Clearing the folder is not enough, since the back-off still runs; the clock has to reach the
    // stored fetch time before the list is tried again.
    clock->seconds = static_cast<std::int64_t>(*state.next_fetch);
    EXPECT_EQ(update(blocker).results.at(0).second, UpdateOutcome::updated());
    EXPECT_EQ(vuro::read_file(path).value(), kPrivacyList);
    EXPECT_EQ(state_of(blocker, "easyprivacy").failures, 0u);
    EXPECT_TRUE(adblock_check_request(blocker, kTracker));
}

// Five sources go through one run, four of them failing for different reasons. The last one
// succeeds, which shows that a failure does not end the run for the sources after it.
TEST_F(UpdateJob, DownloadsAreHttpsOnlyAndCappedInSize) {
    BlockerOptions options = this->options();
    options.max_list_bytes = 64;
    const Blocker blocker = adblock_blocker_new(std::move(options)).value();

    const Source plain{
        "custom-plain", "Plain", ListPurpose::ads, ListFormat::adblock, {"http://lists.example/a.txt"}, {}, {}, {}};
    const Source big{"custom-big", "Big", ListPurpose::ads, ListFormat::adblock, {"https://lists.example/big.txt"}, {},
                     {},           {}};
    const Source none{"custom-none", "None", ListPurpose::ads, ListFormat::adblock, {}, {}, {}, {}};
    const Source downgraded{"custom-downgraded",
                            "Downgraded",
                            ListPurpose::ads,
                            ListFormat::adblock,
                            {"https://lists.example/old.txt"},
                            {},
                            {},
                            {}};
    const Source moved{"custom-moved",
                       "Moved",
                       ListPurpose::ads,
                       ListFormat::adblock,
                       {"https://lists.example/moved.txt"},
                       {},
                       {},
                       {}};
    servers.serve("http://lists.example/a.txt", {200, "||a.example^\n", {}});
    // The comment line alone is 65 bytes, one over the cap of 64, so the rule after it must never
    // be used.
    servers.serve("https://lists.example/big.txt", {200, std::string(65, '!') + "\n||b.example^\n", {}});
    // The address asked for is https and its redirect is not. The next source redirects to another
    // https host, which is allowed.
    servers.serve("https://lists.example/old.txt", {302, "", {{"Location", "http://lists.example/a.txt"}}});
    servers.serve("https://lists.example/moved.txt", {301, "", {{"Location", "https://mirror.example/a.txt"}}});
    servers.serve("https://mirror.example/a.txt", {200, "||a.example^\n", {}});

    // Hands the sources to the refresh directly, so they need not belong to the blocker's
    // settings. The results come back in the order given here.
    const RefreshResult result = await<RefreshResult>([&](auto done) {
        adblock_refresh_lists(blocker, {plain, big, none, downgraded, moved}, false, std::move(done));
    });
    EXPECT_EQ(
        result.results,
        (std::vector<std::pair<SourceId, UpdateOutcome>>{
            {"custom-plain", UpdateOutcome::failed("http://lists.example/a.txt: the address is not https")},
            {"custom-big", UpdateOutcome::failed("https://lists.example/big.txt: the list is larger than 64 bytes")},
            {"custom-none", UpdateOutcome::failed("the list has no download URL")},
            {"custom-downgraded",
             UpdateOutcome::failed(
                 "https://lists.example/old.txt: the list was redirected to an address that is not https")},
            {"custom-moved", UpdateOutcome::updated()}}));
    // One updated list is enough to report a change, whatever happened to the other four.
    EXPECT_TRUE(result.changed);
    // The plain-text address is never asked for, not even through a redirect.
    EXPECT_EQ(servers.seen(),
              (std::vector<std::string>{"https://lists.example/big.txt -", "https://lists.example/old.txt -",
                                        "https://lists.example/moved.txt -", "https://mirror.example/a.txt -"}));
    // The state keeps the address the source names, not the one the redirect led to.
    EXPECT_EQ(state_of(blocker, "custom-moved").url, "https://lists.example/moved.txt");
}

// A server may keep a download alive with a byte now and then, never long
// enough apart for the request's own time limit: the list is given up once
// its download has taken the blocker's limit, the one stored stays and the
// lists after it still update, where the run waited on it to its end and
// held every later update back.
TEST_F(UpdateJob, AListThatOnlyTricklesInIsGivenUpAndTheNextListStillUpdates) {
    BlockerOptions options = this->options();
    options.list_time_limit = 400ms;
    const Blocker blocker = adblock_blocker_new(std::move(options)).value();
    const Source slow{
        "custom-slow", "Slow", ListPurpose::ads, ListFormat::adblock, {"https://slow.example/a.txt"}, {}, {}, {}};
    const Source next{
        "custom-next", "Next", ListPurpose::ads, ListFormat::adblock, {"https://next.example/a.txt"}, {}, {}, {}};
    // Has its own promise instead of using await, whose twenty-second deadline is as long as the
    // whole slow download and would let a run that waited for it pass.
    const auto refresh = [&](std::vector<Source> sources) {
        auto promise = std::make_shared<std::promise<RefreshResult>>();
        auto future = promise->get_future();
        // Forced, because the second refresh comes while the clock stands still and the slow list
        // was just updated.
        adblock_refresh_lists(blocker, std::move(sources), true,
                              [promise](RefreshResult result) { promise->set_value(std::move(result)); });
        // Well below the twenty seconds the whole list takes, well above the limit.
        EXPECT_EQ(future.wait_for(5s), std::future_status::ready) << "the run waited on the list";
        // If the wait above timed out, this still blocks until the run ends, so the blocker is not
        // destroyed in the middle of it.
        return future.get();
    };

    servers.serve("https://slow.example/a.txt", {200, "||old.example^\n", {}});
    // Puts a good copy on disk first, so the end of the test can tell whether giving up the
    // download harms it.
    ASSERT_EQ(refresh({slow}).results.at(0).second, UpdateOutcome::updated());

    // Fifty bytes every fifty milliseconds.
    servers.simulation().set_bandwidth(1000);
    // At 1,000 bytes a second these 20,000 bytes need about twenty seconds, while the limit of 400
    // ms lets roughly 400 bytes through.
    std::string trickle = "! Title: Slow\n";
    while (trickle.size() < 20'000) trickle += "||slow.example^\n";
    servers.serve("https://slow.example/a.txt", {200, trickle, {}, 50});
    servers.serve("https://next.example/a.txt", {200, "||next.example^\n", {}});
    EXPECT_EQ(refresh({slow, next}).results,
              (std::vector<std::pair<SourceId, UpdateOutcome>>{
                  {"custom-slow", UpdateOutcome::failed("https://slow.example/a.txt: request timed out")},
                  {"custom-next", UpdateOutcome::updated()}}));
    // The part that did arrive must not replace the stored list.
    EXPECT_EQ(vuro::read_file(adblock_list_path(dir.path(), "custom-slow")).value(), "||old.example^\n");
}

// The wait is the time until the due moment, held between 60 seconds and one day. A list due in 10
// seconds waits 60, one due in 61 waits 61, and one due in three days is looked at after a single
// day.
TEST(UpdateJobSchedule, DelayFollowsTheEarliestDueTime) {
    const std::uint64_t now = 1'000'000;
    EXPECT_EQ(adblock_job_delay(now + 10, now), 60u);
    EXPECT_EQ(adblock_job_delay(now + 61, now), 61u);
    EXPECT_EQ(adblock_job_delay(now + 3 * 86'400, now), 86'400u);
    // A due time in the past gives the shortest wait. The times are unsigned, so subtracting
    // without a check would wrap to a huge number and give the longest.
    EXPECT_EQ(adblock_job_delay(now - 5, now), 60u);
    // With nothing scheduled the job still wakes once a day.
    EXPECT_EQ(adblock_job_delay(std::nullopt, now), 86'400u);
}

TEST_F(UpdateJob, BackgroundJobRepeatsOnItsTimerAndStopsWithTheBlocker) {
    serve_light_lists();
    Blocker blocker = start();
    adblock_start_background_job(blocker);
    // The wake-up is set at the end of a run, so once one is pending the status and the request
    // log can be read.
    ASSERT_TRUE(testing::eventually([&] { return timers->pending() == 1; }));
    EXPECT_EQ(adblock_blocker_status(blocker).kind, BlockingStatus::Kind::Ready);
    // Also empties the log, so the last check covers the second run and the wake-ups after it.
    EXPECT_EQ(servers.seen().size(), 2u);

    // A settings change starts another run; its timer replaces the first.
    adblock_apply_settings(blocker, adblock_settings_snapshot(blocker));
    // Two are pending because the first wake-up stays in the timer after it has been replaced; it
    // is not cancelled.
    ASSERT_TRUE(testing::eventually([&] { return timers->pending() == 2; }));
    // Watches the blocker without keeping it alive, so the test can see when the last owner lets
    // go.
    std::weak_ptr<BlockerShared> weak = blocker;
    blocker.reset();
    // The finished runs let go of the blocker; the pending wake-ups never held it.
    ASSERT_TRUE(testing::eventually([&] { return weak.expired(); }));
    // Far enough to fire both wake-ups. They find the blocker gone, so they must neither ask for a
    // list nor set another timer.
    timers->advance(std::chrono::seconds(kJobMaxDelaySecs));
    EXPECT_EQ(timers->pending(), 0u);
    EXPECT_TRUE(servers.seen().empty());
}

// Staging prepares the engine for other settings while the current ones stay in use, so that
// applying them later need not wait for downloads.
TEST_F(UpdateJob, StagingDownloadsWhatIsMissingAndLeavesTheSettingsInForce) {
    serve_light_lists();
    const Blocker blocker = start();
    (void)update(blocker);
    (void)servers.seen();
    // One of the three lists that the strong level adds gets a reply here; the other two are not
    // served and end up in `missing`.
    servers.serve(primary_url("easylist"), {200, "||ads.example^\n", {}});

    BlockerSettings strong = adblock_settings_snapshot(blocker);
    strong.level = Level::strong();
    const StageReport report =
        await<StageReport>([&](auto done) { adblock_stage_settings(blocker, strong, std::move(done)); });
    // Only the lists not yet stored were asked for; two of them fail.
    EXPECT_EQ(report.results.size(), 3u);
    EXPECT_EQ(report.missing, (std::vector<SourceId>{"abp-anti-cv", "adblock-warning-removal"}));
    // Missing lists are reported but are not an error: the engine is built from the lists that are
    // there.
    EXPECT_EQ(report.error, std::nullopt);
    EXPECT_EQ(adblock_current_level(blocker), Level::light());
    EXPECT_NE(adblock_engine_for_site(blocker, "example.com"), nullptr);

    // The staged level survives an engine refresh until settings are applied.
    refresh_engines(blocker);
    {
        // Engines can be swapped by a run on another thread, so they are read under the lock. The
        // block releases it before the blocker is asked to change them.
        const std::shared_lock lock(blocker->engines_lock);
        EXPECT_TRUE(blocker->engines.contains(Level::strong()));
    }
    adblock_apply_settings(blocker, strong);
    refresh_engines(blocker);
    {
        const std::shared_lock lock(blocker->engines_lock);
        // Once the strong level is applied, the refresh drops the engine of the level that was
        // left.
        EXPECT_FALSE(blocker->engines.contains(Level::light()));
    }
    // The rule comes from easylist, which the light level does not use, so the block shows that
    // the strong engine is in force.
    EXPECT_TRUE(adblock_check_request(
        blocker, BlockRequest{"https://ads.example/a.js", "https://news.example/", RequestKind::script, false}));
}

TEST_F(UpdateJob, AddingCustomLists) {
    const Blocker blocker = start();
    // Holds one network rule and one cosmetic rule, which gives the counts 1, 1 and 0 below; the
    // title line is not counted.
    servers.serve("https://lists.example/mine.txt", {200, "! Title: My List\n||mine.example^\nsite.example##.x\n", {}});
    servers.serve("https://lists.example/untitled.txt", {200, "||untitled.example^\n", {}});
    servers.serve("https://lists.example/page.html", {200, "<!doctype html><html></html>", {}});
    const auto add = [&](std::string_view address) {
        return await<std::expected<AddedList, std::string>>(
            [&](auto done) { adblock_add_custom_list(blocker, address, std::move(done)); });
    };

    // The spaces and the line break around a pasted address are dropped before it is checked, and
    // the id is made from the trimmed address.
    const auto added = add("  https://lists.example/mine.txt \n");
    ASSERT_TRUE(added) << added.error();
    EXPECT_EQ(added->first.id, adblock_custom_source("https://lists.example/mine.txt").id);
    EXPECT_EQ(added->first.title, "My List");
    EXPECT_EQ(added->second, (RuleCounts{1, 1, 0}));
    // Without a title line the address serves as the title.
    EXPECT_EQ(add("https://lists.example/untitled.txt")->first.title, "https://lists.example/untitled.txt");
    EXPECT_EQ(add("https://lists.example/page.html").error(),
              "https://lists.example/page.html: the response is an HTML page, not a filter list");
    // Besides plain http, this refuses an upper-case scheme, an address without a host, and a
    // space or no-break space inside it.
    for (const std::string_view refused :
         {"http://lists.example/mine.txt", "HTTPS://lists.example/mine.txt", "https:///mine.txt", "https://",
          "https://lists.example/a b.txt", "https://lists.example/a\u00a0b.txt"}) {
        EXPECT_EQ(add(refused).error(), kCustomListNeedsHttps) << refused;
    }
    // One request for each address served above. The refused ones were turned down before any
    // request was made.
    EXPECT_EQ(servers.seen().size(), 3u);
}

// The texts are compared whole, so renaming or reordering a field, or changing how a missing or
// present error is written, fails here.
TEST(UpdateReports, DebugTexts) {
    const UpdateReport update{{{"easyprivacy", UpdateOutcome::not_modified()}}, false, false};
    EXPECT_EQ(adblock_update_report_debug(update),
              "UpdateReport { results: [(SourceId(\"easyprivacy\"), NotModified)], recompiled: false, "
              "already_running: false }");
    const StageReport stage{{{"x", UpdateOutcome::failed("no")}}, {"x"}, "bad"};
    EXPECT_EQ(adblock_stage_report_debug(stage),
              "StageReport { results: [(SourceId(\"x\"), Failed { error: \"no\" })], missing: [SourceId(\"x\")], "
              "error: Some(\"bad\") }");
}

}  // namespace
}  // namespace update_job_test
}  // namespace pellix
