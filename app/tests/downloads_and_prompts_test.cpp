#include <gtest/gtest.h>

#include "browser/history_clearing.hpp"
#include "browser/navigation.hpp"
#include "browser/prompts.hpp"
#include "browser/tab_closing.hpp"
#include "browser/tab_set.hpp"
#include "browser_fixture.hpp"
#include "downloads/download_list.hpp"
#include "library/library_tasks.hpp"
#include "vuro/core/presentation.hpp"
#include "vuro/prefs/typed.hpp"

namespace pellix {
namespace downloads_and_prompts_test {
namespace {

using testing::BrowserTest;

Download running(std::int64_t id, std::string name, std::uint64_t received, std::optional<std::uint64_t> total) {
    return Download{id,    std::move(name),  "https://files.example/" + std::to_string(id), "", received,
                    total, DownloadRunning{}};
}

TEST(DownloadList, FinishingTakesTheSavedNameAndCompletesTheSize) {
    struct Case {
        const char* label;
        Download before;
        std::string path;
        std::string name;
        std::optional<std::uint64_t> total;
    };
    const Case cases[] = {
        {"unix path", running(1, "a.bin", 10, std::nullopt), "/home/u/Downloads/a (2).bin", "a (2).bin", 10},
        {"windows path", running(1, "a.bin", 10, 20), "C:\\Users\\u\\b.bin", "b.bin", 10},
        {"trailing separator", running(1, "a.bin", 5, 5), "/tmp/folder/", "folder", 5},
        {"dot dot", running(1, "a.bin", 5, 5), "/tmp/..", "a.bin", 5},
        {"drive only", running(1, "a.bin", 5, 5), "C:", "a.bin", 5},
        {"content uri", running(1, "a.bin", 5, 5), "content://media/42", "a.bin", 5},
        {"nothing received, known total", running(1, "a.bin", 0, 30), "/d/a.bin", "a.bin", 30},
        {"nothing received, no total", running(1, "a.bin", 0, std::nullopt), "/d/a.bin", "a.bin", 0},
    };
    for (const Case& c : cases) {
        DownloadList list{c.before};
        download_list_finish(1, c.path)(list);
        EXPECT_EQ(list[0].name, c.name) << c.label;
        EXPECT_EQ(list[0].total, c.total) << c.label;
        EXPECT_EQ(list[0].location, c.path) << c.label;
        EXPECT_TRUE(std::holds_alternative<DownloadDone>(list[0].state)) << c.label;
    }
}

TEST(DownloadList, EditsReachTheFirstEntryWithTheIdOnly) {
    DownloadList list;
    download_list_add(1, "one", "u1", 100)(list);
    download_list_add(2, "two", "u2", std::nullopt)(list);
    ASSERT_EQ(list[0].id, 2);  // newest first
    download_list_set_progress(1, 40, std::nullopt)(list);
    EXPECT_EQ(list[1].received, 40u);
    EXPECT_EQ(list[1].total, 100u);  // an unknown total keeps the old one
    download_list_fail(2, "network")(list);
    download_list_set_progress(9, 1, 1)(list);  // no such id: nothing changes
    EXPECT_EQ(list[0].state, DownloadState(DownloadFailed{"network"}));
    download_list_finish(2, "/d/two")(list);
    EXPECT_EQ(list[0].state, DownloadState(DownloadDone{}));

    EXPECT_EQ(download_progress_fraction(list[1]), 0.4);
    EXPECT_EQ(download_progress_fraction(running(3, "x", 10, 0)), 0.0);
    EXPECT_EQ(download_progress_fraction(running(3, "x", 50, 10)), 1.0);
    EXPECT_FALSE(download_is_running_with_total(running(3, "x", 0, 0)));
    EXPECT_TRUE(download_is_running_with_total(running(3, "x", 0, 7)));

    list.push_back(running(1, "dup", 0, std::nullopt));
    download_list_clear_finished()(list);
    EXPECT_EQ(list.size(), 2u);
    download_list_remove(1)(list);
    EXPECT_TRUE(list.empty());

    download_list_add(4, "f.zip", "http://ann:secret@files.example/f.zip", std::nullopt)(list);
    EXPECT_EQ(list[0].url, "http://files.example/f.zip");
}

class DownloadReportTest : public BrowserTest {};

TEST_F(DownloadReportTest, ReportsChangeTheListAndAFinishedListIsSaved) {
    on_browser_thread([&] {
        const auto list = library_downloads();
        EXPECT_FALSE(vuro::untrack([&] { return download_list_has_finished(list); }));
        signal_update_downloads_prepend(list, 7, "report.bin", "https://files.example/report.bin", std::nullopt);
        download_report_handler(7, DownloadProgress{512, std::nullopt});
        download_report_handler(8, DownloadFailedReport{"not ours"});
        download_report_handler(7, DownloadFinished{"/home/u/Downloads/report (2).bin"});
        const Download d = list.get_untracked().at(0);
        EXPECT_EQ(d.name, "report (2).bin");
        EXPECT_EQ(d.total, 512u);
        EXPECT_TRUE(vuro::untrack([&] { return download_list_has_finished(list); }));
        const auto saved = library_downloads_from_json(*vuro::prefs_store_read(kDownloadsKey));
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->at(0), d);
    });
}

using PromptTest = BrowserTest;

TEST_F(PromptTest, VisitingAnywayAllowsOnlyThatOriginAndRetries) {
    on_browser_thread([&] {
        vuro::app_set_dialog_mode(vuro::DialogMode::Scripted);
        Browser b = browser_on("https://Self-Signed.example:8443/login");
        const BrowserTab t = selected(b);
        browser_tab_load_failed(t, LoadFailure{"", LoadErrorKind::Certificate, -202, "bad certificate"});

        browser_visit_anyway(t);
        settle();
        answer_dialog(0);  // cancel
        settle();
        EXPECT_TRUE(t.load_error.get_untracked());
        EXPECT_FALSE(
            browser_certificate_exception_allowed("https://self-signed.example:8443/", browser_tab_profile_id(t)));

        browser_visit_anyway(t);
        settle();
        const auto shown = vuro::app_present_newest_pending();
        ASSERT_TRUE(shown);
        const auto& dialog = std::get<vuro::PresentSpec::Dialog>(shown->second.value);
        EXPECT_EQ(dialog.buttons.at(1).role, 2);  // destructive
        answer_dialog(1);
        settle();
        EXPECT_FALSE(t.load_error.get_untracked());
        EXPECT_EQ(t.url.get_untracked(), "https://Self-Signed.example:8443/login");
        const std::pair<const char*, bool> origins[] = {
            {"https://SELF-SIGNED.example:8443/other", true},
            {"https://self-signed.example/", false},
            {"http://self-signed.example:8443/", false},
            {"https://other.example:8443/", false},
        };
        for (const auto& [url, allowed] : origins)
            EXPECT_EQ(browser_certificate_exception_allowed(url, browser_tab_profile_id(t)), allowed) << url;
    });
}

TEST_F(PromptTest, VisitingAnywayInAPrivateTabHoldsForThatTabAlone) {
    on_browser_thread([&] {
        vuro::app_set_dialog_mode(vuro::DialogMode::Scripted);
        Browser b = browser_on("https://plain.example/");
        const BrowserTab ordinary = selected(b);
        auto open_private = [&] {
            browser_open_tab(b, TabSpec{std::nullopt, "https://hidden.example:8443/", "", true, false}, true,
                             std::nullopt);
            sync_views(b);
            return selected(b);
        };
        const BrowserTab first = open_private();
        const BrowserTab second = open_private();
        ASSERT_TRUE(first.is_private && second.is_private && first.id != second.id);
        browser_tab_load_failed(first, LoadFailure{"", LoadErrorKind::Certificate, -202, "bad certificate"});
        browser_visit_anyway(first);
        settle();
        answer_dialog(1);
        settle();

        const std::string url = "https://hidden.example:8443/";
        EXPECT_TRUE(browser_certificate_exception_allowed(url, browser_tab_profile_id(first)));
        EXPECT_FALSE(browser_certificate_exception_allowed(url, browser_tab_profile_id(ordinary)));
        EXPECT_FALSE(browser_certificate_exception_allowed(url, browser_tab_profile_id(second)));
    });
}

TEST_F(PromptTest, OpeningInAnotherAppAsksFirst) {
    on_browser_thread([&] {
        vuro::app_set_dialog_mode(vuro::DialogMode::Scripted);
        Browser b = browser_on("https://asks.example/");
        const BrowserTab t = selected(b);
        vuro::app_spawn_local(browser_open_app_task(t, "zoommtg://join?id=1"));
        settle();
        answer_dialog(std::nullopt);
        settle();
        EXPECT_EQ(t.url.get_untracked(), "https://asks.example/");
        EXPECT_FALSE(vuro::app_present_newest_pending());
    });
}

TEST_F(PromptTest, ClearingHistoryAsksForAPeriodAndEverythingEmptiesTheClosedTabs) {
    on_browser_thread([&] {
        vuro::app_set_dialog_mode(vuro::DialogMode::Scripted);
        visit("https://cleared.example/", "Cleared", 5);
        Browser b = browser_on("https://closed.example/");
        browser_open_tab_with(b, "https://kept-open.example/", "", true, std::nullopt, false);
        sync_views(b);
        browser_close_tab(b, "1");
        ASSERT_EQ(b.closed_count.get_untracked(), 1u);

        for (const auto& reply :
             {std::optional<std::uint64_t>(4), std::optional<std::uint64_t>(9), std::optional<std::uint64_t>()}) {
            vuro::app_spawn_local(browser_clear_history_task(b));
            settle();
            answer_dialog(reply);
            settle();
        }
        EXPECT_TRUE(history_of("https://cleared.example/"));
        EXPECT_EQ(b.closed_count.get_untracked(), 1u);

        const auto revision = library_revision().get_untracked();
        vuro::app_spawn_local(browser_clear_history_task(b));
        settle();
        answer_dialog(3);  // everything
        settle_until([&] { return library_revision().get_untracked() > revision; });
        EXPECT_FALSE(history_of("https://cleared.example/"));
        EXPECT_EQ(b.closed_count.get_untracked(), 0u);
        EXPECT_TRUE(vuro::untrack([&] { return browser_closed_tab_entries(b); }).empty());
    });
}

TEST(StatusMessages, CarryTheirArguments) {
    const auto ready = browser_blocking_ready_message(3);
    EXPECT_EQ(ready.key, "blocking_status_ready");
    EXPECT_EQ(std::get<double>(ready.args.at(0).value), 3);
    EXPECT_EQ(browser_list_updated_message(UpdatedUnit::Hours, 2).key, "blocking_list_updated_hours");
    const auto progress = browser_download_progress_message("1.0 KB", "2.0 KB");
    EXPECT_EQ(std::get<std::string>(progress.args.at(1).value), "2.0 KB");
}

}  // namespace
}  // namespace downloads_and_prompts_test
}  // namespace pellix
