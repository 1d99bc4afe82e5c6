#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "browser_fixture.hpp"
#include "catalog/browser_catalog.hpp"
#include "downloads/download_list.hpp"
#include "downloads/download_tasks.hpp"
#include "vuro/base/file.hpp"
#include "vuro/core/presentation.hpp"
#include "vuro/localization/locale.hpp"
#include "vuro/localization/localized_message.hpp"
#include "vuro/prefs/typed.hpp"
#include "vuro/webview/download_targets.hpp"
#include "vuro/webview/fake_host.hpp"
#include "vuro/webview/host_callbacks.hpp"

namespace pellix {
namespace download_confirm_test {
namespace {

namespace fs = std::filesystem;
namespace wv = vuro::webview;

// Every answer a prompt got, in order.
struct Answers {
    std::vector<wv::PromptAnswer> given;
    wv::PromptResponder responder(std::uint64_t prompt, vuro::NodeId page = {}) {
        return wv::PromptResponder(
            prompt, [this](std::uint64_t, wv::PromptAnswer answer) { given.push_back(answer); }, page);
    }
};

// A scratch downloads folder named through the environment, restored after.
class DownloadConfirmTest : public testing::BrowserTest {
protected:
    DownloadConfirmTest() {
        for (const char* name : {"XDG_DOWNLOAD_DIR", "HOME"}) {
            if (const char* value = std::getenv(name)) saved_env.emplace_back(name, value);
        }
        ::setenv("XDG_DOWNLOAD_DIR", folder.c_str(), 1);
    }
    ~DownloadConfirmTest() override {
        ::unsetenv("XDG_DOWNLOAD_DIR");
        for (const auto& [name, value] : saved_env) ::setenv(name.c_str(), value.c_str(), 1);
        fs::remove_all(folder.parent_path());
    }

    // Offers `name` from a page and answers the confirmation.
    void offer(Browser& b, std::uint64_t id, const std::string& name, std::optional<std::uint64_t> size, bool confirm,
               bool from_private = false) {
        vuro::app_spawn_local(browser_download_confirm_task(size, "https://files.example/" + name, name, b.library_pane,
                                                            id, answers.responder(id), from_private));
        settle();
        answer_dialog(confirm ? 1 : 0);
        settle();
    }

    // A folder of each test's own: a download still running at a test's end
    // keeps its path claimed for the rest of the process, and a test run
    // again found its names taken.
    static inline int made = 0;
    fs::path folder = fs::path(::testing::TempDir()) /
                      ("pellix-dl-" + std::to_string(::getpid()) + "-" + std::to_string(++made)) / "Downloads";
    std::vector<std::pair<std::string, std::string>> saved_env;
    Answers answers;
};

TEST_F(DownloadConfirmTest, AConfirmedDownloadIsListedSavedUniquelyAndFollowsItsReports) {
    on_browser_thread([&] {
        vuro::app_set_dialog_mode(vuro::DialogMode::Scripted);
        vuro::l10n_set_app_catalog(kBrowserDefaultLocale, browser_catalog());
        Browser b = browser_on("https://files.example/");

        vuro::app_spawn_local(browser_download_confirm_task(2048, "https://files.example/report.pdf", "report.pdf",
                                                            b.library_pane, 41, answers.responder(41)));
        settle();
        const auto shown = vuro::app_present_newest_pending();
        ASSERT_TRUE(shown);
        const auto& detail = std::get<vuro::PresentSpec::Dialog>(shown->second.value).message;
        ASSERT_TRUE(detail);
        EXPECT_EQ(vuro::l10n_strip_isolation_marks(*detail), "2.0 KB");
        answer_dialog(1);
        settle();
        offer(b, 42, "report.pdf", std::nullopt, true);

        ASSERT_EQ(answers.given.size(), 2U);
        for (const auto& given : answers.given) EXPECT_TRUE(given.ok);
        EXPECT_EQ(answers.given[0].paths, std::vector<std::string>{(folder / "report.pdf").string()});
        EXPECT_EQ(answers.given[1].paths, std::vector<std::string>{(folder / "report (2).pdf").string()});
        EXPECT_EQ(b.library_pane.get_untracked(), kLibraryPaneDownloads);

        const DownloadList listed = library_downloads().get_untracked();
        ASSERT_GE(listed.size(), 2U);
        EXPECT_EQ(listed[0].id, 42);
        EXPECT_EQ(listed[1].id, 41);
        EXPECT_EQ(listed[1].total, 2048U);
        EXPECT_TRUE(download_is_running(listed[0]));

        wv::webview_download_report(wv::DownloadNotice{42, wv::DownloadPhase::Running, 10, 40, "", ""});
        EXPECT_EQ(library_downloads().get_untracked()[0].received, 10U);
        // The end comes as the host sends it once the asking tab has closed: without a view.
        wv::webview_install_host_callbacks();
        const std::string done = R"({"kind":"download","id":42,"state":"done","received":40,"total":40,"path":")" +
                                 (folder / "report (2).pdf").string() + "\"}";
        wv::testing::fake_web_report_download(done.c_str());
        wv::webview_download_report(wv::DownloadNotice{41, wv::DownloadPhase::Failed, 0, -1, "", "network"});
        const DownloadList after = library_downloads().get_untracked();
        EXPECT_EQ(after[0].state, DownloadState(DownloadDone{}));
        EXPECT_EQ(after[0].name, "report (2).pdf");
        EXPECT_EQ(after[1].state, DownloadState(DownloadFailed{"network"}));
        EXPECT_FALSE(fs::exists(folder / "report.pdf")) << "a failed download leaves nothing";
    });
}

// A running download's name is held in memory, not by a file: a browser
// ended before the engine's first byte (a crash, a shutdown's SIGKILL) left
// an empty file under the download's own name, which read as the file
// saved. Once the download ends its name is free again.
TEST_F(DownloadConfirmTest, ARunningDownloadHoldsItsNameWithoutAFile) {
    on_browser_thread([&] {
        vuro::app_set_dialog_mode(vuro::DialogMode::Scripted);
        Browser b = browser_on("https://files.example/");
        offer(b, 47, "big.bin", 100, true);
        wv::webview_download_report(wv::DownloadNotice{47, wv::DownloadPhase::Running, 0, 100, "", ""});
        EXPECT_FALSE(fs::exists(folder / "big.bin"));
        offer(b, 48, "big.bin", 100, true);
        wv::webview_download_report(wv::DownloadNotice{47, wv::DownloadPhase::Failed, 0, 100, "", "network"});
        offer(b, 49, "big.bin", 100, true);
        ASSERT_EQ(answers.given.size(), 3U);
        EXPECT_EQ(answers.given[0].paths, std::vector<std::string>{(folder / "big.bin").string()});
        EXPECT_EQ(answers.given[1].paths, std::vector<std::string>{(folder / "big (2).bin").string()});
        EXPECT_EQ(answers.given[2].paths, std::vector<std::string>{(folder / "big.bin").string()});
        EXPECT_TRUE(fs::is_empty(folder));
    });
}

// What the engine leaves of a download that fails on the disk goes: the
// partial file of one that found the disk full (it kept the disk full, and
// nothing resumes it), and the empty file it puts under the final name
// before it finds its partial file gone with its folder (it read as the file
// saved). A file with bytes under the name, and a download done, stay.
TEST_F(DownloadConfirmTest, AFailedDownloadLeavesNothingUnderItsNamesAndADoneOneKeepsItsFile) {
    on_browser_thread([&] {
        vuro::app_set_dialog_mode(vuro::DialogMode::Scripted);
        Browser b = browser_on("https://files.example/");
        const auto partial_of = [](const fs::path& path) {
            fs::path partial = path;
            partial += wv::kPartialDownloadSuffix;
            return partial;
        };
        offer(b, 60, "full.bin", 100, true);
        offer(b, 61, "gone.bin", 100, true);
        offer(b, 62, "whole.bin", 4, true);
        offer(b, 63, "taken.bin", 4, true);
        ASSERT_EQ(answers.given.size(), 4U);
        const fs::path full = answers.given[0].paths.at(0);
        const fs::path gone = answers.given[1].paths.at(0);
        const fs::path whole = answers.given[2].paths.at(0);
        const fs::path taken = answers.given[3].paths.at(0);
        ASSERT_TRUE(vuro::write_file_atomic(partial_of(full), std::string(50, 'x')));
        ASSERT_TRUE(vuro::write_file_atomic(gone, ""));
        ASSERT_TRUE(vuro::write_file_atomic(whole, "done"));
        ASSERT_TRUE(vuro::write_file_atomic(taken, "mine"));
        wv::webview_download_report(wv::DownloadNotice{60, wv::DownloadPhase::Running, 50, 100, "", ""});
        EXPECT_TRUE(fs::exists(partial_of(full))) << "a running download keeps what it wrote";
        wv::webview_download_report(wv::DownloadNotice{60, wv::DownloadPhase::Failed, 50, 100, "", "No space"});
        wv::webview_download_report(wv::DownloadNotice{61, wv::DownloadPhase::Failed, 0, 100, "", "File failed"});
        wv::webview_download_report(wv::DownloadNotice{62, wv::DownloadPhase::Done, 4, 4, whole.string(), ""});
        wv::webview_download_report(wv::DownloadNotice{63, wv::DownloadPhase::Failed, 0, 4, "", "File failed"});
        EXPECT_FALSE(fs::exists(partial_of(full)));
        EXPECT_FALSE(fs::exists(gone));
        EXPECT_EQ(vuro::read_file(whole), "done");
        EXPECT_EQ(vuro::read_file(taken), "mine");
        EXPECT_EQ(library_downloads().get_untracked().at(3).state, DownloadState(DownloadFailed{"No space"}));
    });
}

TEST_F(DownloadConfirmTest, ADeclinedDownloadIsCancelledAndNotListed) {
    on_browser_thread([&] {
        vuro::app_set_dialog_mode(vuro::DialogMode::Scripted);
        Browser b = browser_on("https://files.example/");
        const std::size_t before = library_downloads().get_untracked().size();
        offer(b, 43, "kept-out.zip", 10, false);
        ASSERT_EQ(answers.given.size(), 1U);
        EXPECT_FALSE(answers.given[0].ok);
        EXPECT_EQ(library_downloads().get_untracked().size(), before);
        EXPECT_EQ(b.library_pane.get_untracked(), kLibraryPaneClosed);
        EXPECT_FALSE(fs::exists(folder / "kept-out.zip"));
    });
}

// The engine gives up a download whose page goes while it is asked about:
// the question goes with the page, declined, and nothing is listed.
TEST_F(DownloadConfirmTest, TheQuestionOfAPageThatGoesClosesAndListsNothing) {
    on_browser_thread([&] {
        vuro::app_set_dialog_mode(vuro::DialogMode::Scripted);
        Browser b = browser_on("https://files.example/");
        const std::size_t before = library_downloads().get_untracked().size();
        const vuro::NodeId page{1, 4100};
        browser_download_prompt_handler(b.library_pane, false,
                                        wv::DownloadRequest{10, "https://files.example/gone.zip", "gone.zip", "", 44},
                                        answers.responder(44, page));
        settle();
        ASSERT_TRUE(vuro::app_present_newest_pending());
        wv::webview_prompt_questions_end_for_node(page);
        settle();
        EXPECT_FALSE(vuro::app_present_newest_pending());
        ASSERT_EQ(answers.given.size(), 1U);
        EXPECT_FALSE(answers.given[0].ok);
        EXPECT_EQ(library_downloads().get_untracked().size(), before);
        EXPECT_FALSE(fs::exists(folder / "gone.zip"));
    });
}

// The stored list names each file and where it came from: a private tab's
// download shows in the list for this run and is never stored.
TEST_F(DownloadConfirmTest, APrivateTabsDownloadIsListedButNotStored) {
    on_browser_thread([&] {
        vuro::app_set_dialog_mode(vuro::DialogMode::Scripted);
        Browser b = browser_on("https://files.example/");
        offer(b, 45, "public.txt", 4, true);
        offer(b, 46, "secret.txt", 4, true, true);
        for (const std::uint64_t id : {45, 46}) {
            const std::string name = id == 45 ? "public.txt" : "secret.txt";
            wv::webview_download_report(
                wv::DownloadNotice{id, wv::DownloadPhase::Done, 4, 4, (folder / name).string(), ""});
        }
        const DownloadList listed = library_downloads().get_untracked();
        ASSERT_GE(listed.size(), 2U);
        EXPECT_EQ(listed[0].name, "secret.txt");
        EXPECT_EQ(listed[0].state, DownloadState(DownloadDone{}));
        const auto stored = library_downloads_from_json(vuro::prefs_store_read(kDownloadsKey).value_or("[]"));
        ASSERT_TRUE(stored);
        ASSERT_EQ(stored->size(), 1U);
        EXPECT_EQ(stored->front().name, "public.txt");
    });
}

TEST_F(DownloadConfirmTest, WithoutADownloadsFolderTheEntryFailsThePromptIsDeclinedAndThePaneStillOpens) {
    on_browser_thread([&] {
        vuro::app_set_dialog_mode(vuro::DialogMode::Scripted);
        ::unsetenv("XDG_DOWNLOAD_DIR");
        ::unsetenv("HOME");
        Browser b = browser_on("https://files.example/");
        offer(b, 44, "nowhere.bin", std::nullopt, true);
        ASSERT_EQ(answers.given.size(), 1U);
        EXPECT_FALSE(answers.given[0].ok);
        const Download first = library_downloads().get_untracked().at(0);
        EXPECT_EQ(first.id, 44);
        EXPECT_EQ(first.state, DownloadState(DownloadFailed{std::string(kNoDownloadsFolder)}));
        EXPECT_EQ(b.library_pane.get_untracked(), kLibraryPaneDownloads);
    });
}

TEST_F(DownloadConfirmTest, ANameFromThePageNeverLeavesTheFolder) {
    struct Case {
        std::string name;
        std::string saved;
    };
    const Case cases[] = {
        {"../../escape.txt", "escape.txt"},
        {"/etc/passwd", "passwd"},
        {"..\\..\\win.ini", "win.ini"},
        {"..", "download"},
        {"", "download"},
        {std::string("evil\0.sh", 8), "evil.sh"},
        {"a/b\\c:d?.txt", "cd.txt"},
        {" .hidden. ", "hidden"},
        {std::string(300, 'L').append(".txt"), std::string(242, 'L').append(".txt")},  // its partial file must fit too
        {"report\u202etxt.exe", "reporttxt.exe"},                                      // would read "reportexe.txt"
    };
    on_browser_thread([&] {
        std::uint64_t id = 100;
        for (const Case& c : cases) {
            download_save_to_folder(answers.responder(id), folder, c.name, id);
            ++id;
            ASSERT_FALSE(answers.given.empty());
            const wv::PromptAnswer given = answers.given.back();
            ASSERT_TRUE(given.ok) << c.name;
            EXPECT_EQ(given.paths, std::vector<std::string>{(folder / c.saved).string()}) << c.name;
            wv::webview_release_download_path(folder / c.saved);
        }
        // Nothing was created outside the folder.
        for (const auto& entry : fs::recursive_directory_iterator(folder.parent_path())) {
            if (entry.path() == folder) continue;
            EXPECT_EQ(entry.path().parent_path(), folder) << entry.path();
        }
    });
}

TEST_F(DownloadConfirmTest, AFileThatCannotBeCreatedFailsWithItsOwnReason) {
    on_browser_thread([&] {
        // The folder exists, but no file can be made in it.
        const fs::path unwritable = "/proc/self";
        const std::size_t before = answers.given.size();
        signal_update_downloads_prepend(library_downloads(), 120, "a.txt", "https://files.example/a.txt", std::nullopt);
        download_save_to_folder(answers.responder(120), unwritable, "a.txt", 120);
        ASSERT_EQ(answers.given.size(), before + 1);
        EXPECT_FALSE(answers.given.back().ok);
        const Download entry = library_downloads().get_untracked().at(0);
        EXPECT_EQ(entry.state, DownloadState(DownloadFailed{download_save_failure(
                                   unwritable, std::make_error_code(std::errc::no_such_file_or_directory))}));
        EXPECT_EQ(std::get<DownloadFailed>(entry.state).message,
                  "cannot save in /proc/self: No such file or directory");
    });
}

}  // namespace
}  // namespace download_confirm_test
}  // namespace pellix
