// The browser's blocking tasks against list servers on the simulated network:
// their results reach the test thread through the queued main poster.
#include <gtest/gtest.h>

#include <vuro/base/log.hpp>
#include <vuro/prefs/testing/file_fixture.hpp>
#include <vuro/prefs/typed.hpp>
#include <vuro/reactive/batch.hpp>

#include "../../blocker/tests/list_servers.hpp"
#include "main_queue.hpp"
#include "pellix/adblock/blocker/app_operations.hpp"
#include "pellix/adblock/lib/catalog.hpp"
#include "pellix/blocking/blocker_slot.hpp"
#include "pellix/blocking/blocking_signals.hpp"
#include "pellix/blocking/blocking_tasks.hpp"
#include "pellix/blocking/prefs_watch.hpp"
#include "pellix/preferences/blocking.hpp"
#include "pellix/preferences/keys.hpp"

namespace pellix {
namespace blocking_tasks_test {
namespace {

using vuro::testing::on_fresh_thread;

// The first address of a built-in list. An unknown id or a list without addresses throws here, so
// a wrong test setup does not go unnoticed.
std::string primary_url(std::string_view id) { return adblock_find_source({}, id).value().urls.at(0); }

// Empty settings are the base, so these are the lists the level brings by itself, without custom
// ones.
std::vector<SourceId> list_ids(const Level& level) { return adblock_settings_list_ids({}, level); }

class BlockingTasks : public vuro::testing::PrefsFileTest {
protected:
    // Takes the preferences as they are at this moment, like the application at its start. A level
    // stored later reaches this blocker only through a settings task.
    Blocker start() {
        BlockerOptions options = adblock_blocker_options_default();
        options.cache_dir = dir.path() / "adblock";
        options.settings = prefs_blocking_settings_read();
        options.client = servers.client();
        return adblock_blocker_new(std::move(options)).value();
    }

    // Each list gets one rule for a host named after it, so a blocked request tells which list is
    // in force. Lists that are not served cannot be downloaded.
    void serve(const Level& level) {
        for (const SourceId& id : list_ids(level)) servers.serve(primary_url(id), {200, "||" + id + ".example^\n", {}});
    }

    // Effects run as the batch closes, so a watcher has already acted when this returns.
    static void set_level(const char* word) {
        vuro::reactive_batch([&] { vuro::prefs_string_set(kPrefBlockingLevel, word); });
    }
    static std::string level_pref() { return vuro::prefs_string_signal(kPrefBlockingLevel).get_untracked(); }

    // Starts a settings task for the preferences as the watcher would, and
    // runs the user-interface side until it has finished.
    static void change_settings(const Blocker& blocker) {
        const BlockingSignals& signals = blocking_signals();
        signals.requested_generation.bump();
        // Taken after the raise, as a task carrying any number but the requested one would end
        // silently and the wait below would fail.
        const auto generation = signals.requested_generation.get_untracked();
        adblock_app_settings_task(prefs_blocking_settings_read(), blocker, generation);
        // `applied_generation` is written both when settings are applied and when they are
        // refused, so the wait ends in either case.
        ASSERT_TRUE(queue.drain_until([&] { return signals.applied_generation.get_untracked() == generation; }));
    }

    testing::ListServers servers;
    // Results posted to the main thread wait in this queue until a test drains it, so whatever is
    // checked before a drain still shows the old state.
    static inline testing::MainQueue& queue = testing::MainQueue::installed();
};

TEST_F(BlockingTasks, UpdateLogsItsReportOnTheInterfaceThreadAndRaisesTheRevision) {
    serve(Level::light());
    on_fresh_thread([&] {
        const Blocker blocker = start();
        const vuro::LogCapture log;
        const auto& revision = blocking_signals().revision;
        adblock_app_update_task(blocker);
        // The task logs before it raises the revision, in the same posted function, so the record
        // is there once this wait ends.
        ASSERT_TRUE(queue.drain_until([&] { return revision.get_untracked() == 1; }));
        ASSERT_EQ(log.records().size(), 1u);
        EXPECT_EQ(log.records()[0].level, vuro::Level::Info);
        EXPECT_EQ(log.records()[0].target, "vuroapp::adblock");
        EXPECT_TRUE(log.records()[0].message.starts_with("filter lists updated: UpdateReport { results: [("))
            << log.records()[0].message;
        EXPECT_TRUE(log.contains("recompiled: true, already_running: false }"));
        EXPECT_NE(adblock_engine_for_site(blocker, "example.com"), nullptr);
    });
}

TEST_F(BlockingTasks, SettingsWhoseListsAreAllAvailableAreApplied) {
    serve(Level::strong());
    on_fresh_thread([&] {
        const Blocker blocker = start();
        const vuro::LogCapture log;
        set_level("strong");
        change_settings(blocker);
        const BlockingSignals& signals = blocking_signals();
        EXPECT_EQ(adblock_current_level(blocker), Level::strong());
        EXPECT_TRUE(signals.reload_offer.get_untracked());
        // The single raise comes from applying the settings; this blocker was started without the
        // listener that also raises the revision.
        EXPECT_EQ(signals.revision.get_untracked(), 1u);
        EXPECT_EQ(signals.kept_lists.get_untracked(), std::nullopt);
        // Success is silent; a record here would be the warning of a refused task.
        EXPECT_TRUE(log.records().empty());
        EXPECT_TRUE(adblock_check_request(blocker, BlockRequest{"https://easylist.example/a.js",
                                                                "https://news.example/", RequestKind::script, false}));
    });
}

TEST_F(BlockingTasks, SettingsWhoseListsCannotBeDownloadedKeepTheOldOnes) {
    serve(Level::light());
    on_fresh_thread([&] {
        const Blocker blocker = start();
        // Stores the lists of light first, so that afterwards only those that strong adds are
        // missing. This also brings the revision to 1.
        adblock_app_update_task(blocker);
        const BlockingSignals& signals = blocking_signals();
        ASSERT_TRUE(queue.drain_until([&] { return signals.revision.get_untracked() == 1; }));

        const vuro::LogCapture log;
        set_level("strong");
        change_settings(blocker);
        std::string titles;
        // The expected text names the lists that strong adds to light, in strong's order and
        // joined by ", ". Lists shared with light are in use and must not be named.
        const auto light = list_ids(Level::light());
        for (const SourceId& id : list_ids(Level::strong())) {
            if (std::ranges::find(light, id) != light.end()) continue;
            titles += (titles.empty() ? "" : ", ") + adblock_find_source({}, id)->title;
        }
        EXPECT_EQ(signals.kept_lists.get_untracked(), titles);
        // `set_level` had stored "strong"; the refused task put the old level back.
        EXPECT_EQ(level_pref(), "light");
        EXPECT_EQ(adblock_current_level(blocker), Level::light());
        EXPECT_FALSE(signals.reload_offer.get_untracked());
        // Still the 1 from the update, since a refusal leaves the engines as they are and does not
        // raise the revision.
        EXPECT_EQ(signals.revision.get_untracked(), 1u);
        ASSERT_EQ(log.records().size(), 1u);
        EXPECT_EQ(log.records()[0].level, vuro::Level::Warn);
        EXPECT_TRUE(log.records()[0].message.starts_with("filter lists not applied: StageReport { results: ["));
    });
}

TEST_F(BlockingTasks, PreferenceChangesReachTheBlockerThroughTheWatcher) {
    serve(Level::strong());
    on_fresh_thread([&] {
        const Blocker blocker = start();
        const BlockingSignals& signals = blocking_signals();
        // The same wiring as in `library_blocking_start`, but with this test's own blocker instead
        // of the process-wide slot, which is filled only once.
        adblock_blocking_prefs_watch(blocker, [blocker](BlockerSettings settings) {
            vuro::reactive_batch([&] { blocking_start_settings_task(blocker, std::move(settings)); });
        });
        // Stands for the message of an earlier refusal, to show that starting a new task clears
        // it.
        vuro::reactive_batch([&] { signals.kept_lists.set("Old"); });
        set_level("strong");
        // Checked without draining: the watcher and the start of the task run within `set_level`,
        // and only the result goes through the queue.
        EXPECT_EQ(signals.requested_generation.get_untracked(), 1u);
        EXPECT_EQ(signals.kept_lists.get_untracked(), std::nullopt);
        ASSERT_TRUE(queue.drain_until([&] { return signals.applied_generation.get_untracked() == 1; }));
        EXPECT_EQ(adblock_current_level(blocker), Level::strong());
        // The applied settings equal the preferences: nothing more starts.
        set_level("strong");
        // Clearing the level of a site that has none leaves the settings equal, just as storing
        // the same word does.
        vuro::reactive_batch([] { prefs_blocking_site_set("https://news.example/", std::nullopt); });
        EXPECT_EQ(signals.requested_generation.get_untracked(), 1u);
    });
}

TEST_F(BlockingTasks, OnlyTheNewestSettingsTaskFinishes) {
    serve(Level::aggressive());
    on_fresh_thread([&] {
        const Blocker blocker = start();
        const vuro::LogCapture log;
        const BlockingSignals& signals = blocking_signals();
        set_level("strong");
        const BlockerSettings strong = prefs_blocking_settings_read();
        // Raised twice by hand, so 2 is requested while the task below carries 1.
        signals.requested_generation.bump();
        signals.requested_generation.bump();
        // The first task is already superseded: it prepares, then ends silently.
        const auto ran = queue.ran();
        adblock_app_settings_task(strong, blocker, 1);
        // A superseded task leaves no signal to wait for, so the count of functions run by the
        // queue is watched: one more is its finish.
        ASSERT_TRUE(queue.drain_until([&] { return queue.ran() == ran + 1; }));
        EXPECT_EQ(adblock_current_level(blocker), Level::light());
        EXPECT_EQ(signals.applied_generation.get_untracked(), 0u);
        EXPECT_FALSE(signals.reload_offer.get_untracked());
        // The preference keeps the newer choice, as the superseded task returns before it could
        // write anything back.
        EXPECT_EQ(level_pref(), "strong");
        EXPECT_TRUE(log.records().empty());

        set_level("aggressive");
        // Carries the requested number 2 and may finish, although generation 1 was never recorded
        // as applied.
        adblock_app_settings_task(prefs_blocking_settings_read(), blocker, 2);
        ASSERT_TRUE(queue.drain_until([&] { return signals.applied_generation.get_untracked() == 2; }));
        EXPECT_EQ(adblock_current_level(blocker), Level::aggressive());
    });
}

TEST_F(BlockingTasks, CustomListsAreRecordedOnceAndSwitchedOn) {
    // One network rule and one cosmetic rule, so the status is to report 1 + 1 = 2 rules and 0
    // unsupported. The title comes from the first line.
    servers.serve("https://lists.example/mine.txt", {200, "! Title: My List\n||mine.example^\nsite.example##.x\n", {}});
    servers.serve("https://lists.example/page.html", {200, "<!doctype html><html></html>", {}});
    on_fresh_thread([&] {
        const Blocker blocker = start();
        const auto& status = blocking_signals().add_list_status;
        const auto add = [&](std::string address) {
            // Set first, so that the wait below cannot end on the outcome of the previous address.
            vuro::reactive_batch([&] { status.set(AddListAdding{}); });
            adblock_app_custom_list_task(std::move(address), blocker);
            EXPECT_TRUE(queue.drain_until([&] { return status.get_untracked() != AddListStatus(AddListAdding{}); }));
            return status.get_untracked();
        };
        // The id follows from the address alone, so it is known before the list is downloaded.
        const SourceId id = adblock_custom_source("https://lists.example/mine.txt").id;
        // The second round adds a list that is already recorded. It reports the same success,
        // while the list stays single both in the stored entries and among the level's sources.
        for (int twice = 0; twice < 2; ++twice) {
            EXPECT_EQ(add("https://lists.example/mine.txt"), AddListStatus(AddListAdded{"My List", 2, 0, id}));
            const CustomLists lists = prefs_custom_lists_peek();
            ASSERT_EQ(lists.added.size(), 1u);
            EXPECT_EQ(lists.added[0].title, "My List");
            // Switching on a list of one's own turned the stored level from light into custom.
            EXPECT_EQ(level_pref(), "custom");
            const auto sources = prefs_blocking_settings_read().level.sources;
            EXPECT_EQ(std::ranges::count(sources, id), 1);
        }

        // Taken after the successful rounds, so that the refused addresses can be shown to leave
        // the stored lists untouched.
        const CustomLists before = prefs_custom_lists_peek();
        const struct {
            const char* address;
            std::string_view message;
        } refused[] = {
            {"https://lists.example/page.html",
             "https://lists.example/page.html: the response is an HTML page, not a filter list"},
            {"http://lists.example/mine.txt", kCustomListNeedsHttps},
            {"https://lists.example/none.txt", ""},
        };
        // An empty message stands for a failure whose text is not checked: nothing is served at
        // that address, so only the failed status matters.
        for (const auto& [address, message] : refused) {
            const AddListStatus got = add(address);
            ASSERT_TRUE(std::holds_alternative<AddListFailed>(got)) << address;
            if (!message.empty()) {
                EXPECT_EQ(std::get<AddListFailed>(got).message, message);
            }
        }
        EXPECT_EQ(prefs_custom_lists_peek(), before);
    });
}

TEST_F(BlockingTasks, AListAddedAgainAfterItChangedBlocksByItsNewRules) {
    const std::string address = "https://lists.example/mine.txt";
    servers.serve(address, {200, "! Title: Mine\n||one.example^\n", {}});
    on_fresh_thread([&] {
        const Blocker blocker = start();
        const BlockingSignals& signals = blocking_signals();
        adblock_blocking_prefs_watch(blocker, [blocker](BlockerSettings settings) {
            vuro::reactive_batch([&] { blocking_start_settings_task(blocker, std::move(settings)); });
        });
        const auto& status = signals.add_list_status;
        const auto add = [&] {
            // The second call would otherwise find the first one's `AddListAdded` and end its wait
            // at once.
            vuro::reactive_batch([&] { status.set(AddListAdding{}); });
            adblock_app_custom_list_task(address, blocker);
            ASSERT_TRUE(
                queue.drain_until([&] { return std::holds_alternative<AddListAdded>(status.get_untracked()); }));
        };
        const auto blocked = [&](std::string url) {
            return adblock_check_request(
                blocker, BlockRequest{std::move(url), "https://page.example/", RequestKind::script, false});
        };
        add();
        // The first add changes the preferences, so the watcher starts settings task 1, and the
        // rule blocks only once that task has been applied.
        ASSERT_TRUE(queue.drain_until([&] { return signals.applied_generation.get_untracked() == 1; }));
        ASSERT_TRUE(blocked("https://one.example/a.js"));
        EXPECT_FALSE(blocked("https://two.example/a.js"));

        // The list's maintainer adds a rule; the person adds the list again
        // to have it, and is told of two rules.
        servers.serve(address, {200, "! Title: Mine\n||one.example^\n||two.example^\n", {}});
        // This time the preferences stay equal and no settings task starts; the new rule comes
        // into force through the engine refresh alone.
        add();
        EXPECT_EQ(std::get<AddListAdded>(status.get_untracked()).rules, 2u);
        // The status is written before the refresh has ended, so the effect of the second rule has
        // to be waited for.
        ASSERT_TRUE(queue.drain_until([&] { return blocked("https://two.example/a.js"); }));
        // The new text still holds the first rule, so it must go on blocking after the exchange.
        EXPECT_TRUE(blocked("https://one.example/a.js"));
    });
}

}  // namespace
}  // namespace blocking_tasks_test
}  // namespace pellix
