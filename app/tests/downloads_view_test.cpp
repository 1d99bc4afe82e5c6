/*
 * Checks how download records are worded, saved, removed, opened and shown as rows. The tests
 * build records by hand, put them into the list signal that library_downloads() returns or pass
 * them straight to the function under test, and then read back texts, states or the calls a fake
 * recorded. Test bodies run inside on_browser_thread, since the list, the stored preferences and
 * the locale are state of the browser around them. Where rows are checked, a change to the list
 * has to be drained through the reactive system and then handed to the rows before their texts are
 * read.
 */
#include "library_pane/downloads_view.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "browser_fixture.hpp"
#include "catalog/browser_catalog.hpp"
#include "catalog/chrome_text.hpp"
#include "view_fixture.hpp"
#include "vuro/core/lists.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/localization/catalog.hpp"
#include "vuro/localization/locale.hpp"
#include "vuro/localization/localized_message.hpp"
#include "vuro/prefs/typed.hpp"
#include "vuro/webview/download_targets.hpp"
#include "vuro/webview/fake_host.hpp"
#include "vuro/webview/host_callbacks.hpp"

namespace pellix {
namespace downloads_view_test {
namespace {

using testing::BrowserTest;
using testing::ViewTree;

Download download(std::int64_t id, std::string name, DownloadState state, std::uint64_t received = 0,
                  std::optional<std::uint64_t> total = std::nullopt, std::string location = "") {
    // The values are positional: id, name, address, location, bytes received, total, state. A new
    // field in Download has to be added here at its own place.
    return Download{
        id,    std::move(name), "https://files.example/" + std::to_string(id), std::move(location), received,
        total, std::move(state)};
}

class DownloadsViewTest : public BrowserTest {
protected:
    // Tests that compare wording call this first, since the texts are looked up in this catalog.
    // Tests that compare only records or addresses do without it.
    static void install_catalog() { vuro::l10n_set_app_catalog(kBrowserDefaultLocale, browser_catalog()); }
    // Localized messages put invisible isolation marks around the values they insert. Without
    // stripping them, no expected text could be written as a plain literal.
    static std::string status(const Download& d) { return vuro::l10n_strip_isolation_marks(download_status_text(d)); }
};

TEST_F(DownloadsViewTest, StatusTextFollowsTheState) {
    on_browser_thread([&] {
        install_catalog();
        struct Case {
            Download d;
            std::string text;
        };
        // The sizes sit on the rounding edge: 9949 is 9.949 KB and reads "9.9 KB", while 9950
        // would round to 10.0 and so loses its decimal, "10 KB". A finished download shows its
        // total when it has one (9950, not the 5 received) and otherwise what was received. Only
        // the failure reason "canceled" has a wording of its own.
        const Case cases[] = {
            {download(1, "a", DownloadRunning{}, 999, 9950), "999 bytes of 10 KB"},
            {download(1, "a", DownloadRunning{}, 9949, 0), "9.9 KB"},  // a zero total is unknown
            {download(1, "a", DownloadRunning{}, 9949), "9.9 KB"},
            {download(1, "a", DownloadDone{}, 5, 9950), "10 KB"},
            {download(1, "a", DownloadDone{}, 999), "999 bytes"},
            {download(1, "a", DownloadFailed{"canceled"}, 5, 10), "Canceled"},
            {download(1, "a", DownloadFailed{"network"}, 5, 10), "Failed"},
        };
        for (const Case& c : cases) EXPECT_EQ(status(c.d), c.text) << c.d.received << " " << c.d.total.value_or(0);
        // The checks below pick cases by position: 0 is running, 3 is done and 5 is failed.
        // Reordering the table changes what they compare.
        EXPECT_EQ(view_download_action_label(cases[0].d), chrome_text("cancel"));
        // Done and failed downloads share one label, because for both the button takes the record
        // off the list.
        EXPECT_EQ(view_download_action_label(cases[5].d), view_download_action_label(cases[3].d));
        // 20 of 10 bytes would be 2.0. The fraction is capped at 1.0, so a server that sends more
        // than it announced can't overfill the bar.
        EXPECT_EQ(download_progress_fraction(download(1, "a", DownloadRunning{}, 20, 10)), 1.0);
    });
}

TEST_F(DownloadsViewTest, SizesAreInTheLanguagesWordsAndDigits) {
    on_browser_thread([&] {
        install_catalog();
        struct Case {
            const char* locale;
            Download d;
            std::string text;
        };
        // Units step by 1000, and terabytes are the last one, so 10^15 bytes stay "1000 TB". The
        // Russian rows cover three plural forms: 21 takes the singular, 122 the form for few and
        // 120 the form for many. French has a singular where the English text keeps "bytes" even
        // for 1. The Arabic row checks both the digits and the decimal sign.
        const Case cases[] = {
            {"en", download(1, "a", DownloadDone{}, 1), "1 bytes"},
            {"en", download(1, "a", DownloadDone{}, 1'000'000'000'000'000), "1000 TB"},
            {"de", download(1, "a", DownloadRunning{}, 999, 9950), "999 Byte von 10 KB"},
            {"de", download(1, "a", DownloadDone{}, 9949), "9,9 KB"},
            {"de", download(1, "a", DownloadDone{}, 1000), "1,0 KB"},
            {"fr", download(1, "a", DownloadDone{}, 1), "1 octet"},
            {"fr", download(1, "a", DownloadDone{}, 1'500'000), "1,5 Mo"},
            {"ru", download(1, "a", DownloadDone{}, 21), "21 байт"},
            {"ru", download(1, "a", DownloadDone{}, 120), "120 байт"},
            {"ru", download(1, "a", DownloadDone{}, 122), "122 байта"},
            {"ru", download(1, "a", DownloadDone{}, 2'500'000'000), "2,5 ГБ"},
            {"ja", download(1, "a", DownloadDone{}, 120), "120 バイト"},
            {"ar", download(1, "a", DownloadDone{}, 1500), "١٫٥ كيلوبايت"},
        };
        for (const Case& c : cases) {
            // The text is worded in the locale set at the time of the call, so this has to come
            // before status().
            vuro::l10n_set_locale(c.locale);
            EXPECT_EQ(status(c.d), c.text) << c.locale << " " << c.d.received;
        }
        // The download question shows the same words as the list.
        vuro::l10n_set_locale("de");
        EXPECT_EQ(vuro::l10n_strip_isolation_marks(chrome_byte_size(120)), "120 Byte");
    });
}

TEST_F(DownloadsViewTest, OnlyTheFirstTwoHundredFinishedDownloadsAreKeptAndComeBackWithNewIds) {
    on_browser_thread([&] {
        // The running and the failed record stand first, so a save that merely cut the list at 200
        // would keep them. The first saved name being "f0" shows they are filtered out before the
        // limit is applied: 250 finished ones remain, and f0 to f199 are kept.
        DownloadList list = {download(900, "running", DownloadRunning{}), download(901, "failed", DownloadFailed{"x"})};
        for (int i = 0; i < 250; ++i) list.push_back(download(i, fmt::format("f{}", i), DownloadDone{}, 1, 1));
        library_downloads_save(list);
        const auto saved = library_downloads_from_json(*vuro::prefs_store_read(kDownloadsKey));
        // An ASSERT leaves only the lambda it stands in, so the block that loads the list still
        // runs after a failure here.
        ASSERT_TRUE(saved);
        ASSERT_EQ(saved->size(), 200u);
        EXPECT_EQ(saved->front().name, "f0");
        EXPECT_EQ(saved->back().name, "f199");
    });
    on_browser_thread([&] {
        // The list was saved without going through this signal, so its contents can only come from
        // the store. Records are renumbered by position, the first as -1 and the 200th as -200,
        // which keeps them apart from ids counted from zero up.
        const DownloadList loaded = library_downloads().get_untracked();
        ASSERT_EQ(loaded.size(), 200u);
        EXPECT_EQ(loaded[0].id, -1);
        EXPECT_EQ(loaded[199].id, -200);
    });
}

TEST_F(DownloadsViewTest, AStoredRecordLoadsWithItsDefaultsUnderANewId) {
    on_browser_thread([&] {
        // Written before library_downloads() is called, as that call loads the stored list. The
        // record leaves out location, received and total, and its id of 7 is not kept.
        ASSERT_TRUE(vuro::prefs_store_write(
            kDownloadsKey, std::string(R"([{"id":7,"name":"a.txt","url":"https://files.example/a","state":"Done"}])")));
        const DownloadList loaded = library_downloads().get_untracked();
        ASSERT_EQ(loaded.size(), 1u);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(loaded[0], (Download{-1, "a.txt", "https://files.example/a", "", 0, std::nullopt, DownloadDone{}}));
    });
}

TEST_F(DownloadsViewTest, ClearKeepsRunningDownloadsAndRemoveCancelsARunningOne) {
    on_browser_thread([&] {
        namespace wv = vuro::webview;
        // Starts the fake without calls left from another test. The callbacks then have to be
        // installed for a report sent by the fake to reach the handler registered below.
        wv::testing::fake_web_reset();
        wv::webview_install_host_callbacks();
        const auto list = library_downloads();
        list.set({download(1, "run", DownloadRunning{}), download(2, "done", DownloadDone{}),
                  download(3, "failed", DownloadFailed{"canceled"}), download(4, "run2", DownloadRunning{})});
        // Download 4 is the web view's (its prompt was 40); download 1 is one it no longer knows.
        wv::webview_register_download(
            40, 4, wv::DownloadReportHandler([](std::uint64_t id, const wv::DownloadNotice& n) {
                // The only notice this test sends is a failure, so its text is passed on as the
                // reason. The id handed over is the download's own, 4, not the prompt's 40.
                download_report_handler(static_cast<std::int64_t>(id), DownloadFailedReport{n.text});
            }));
        EXPECT_TRUE(vuro::untrack(downloads_any_finished));
        // A download that isn't running leaves the list at once. The unknown id 99 changes
        // nothing, so three of the four records remain.
        downloads_remove(3);
        downloads_remove(99);
        EXPECT_EQ(list.get_untracked().size(), 3u);

        // A running download is cancelled under the prompt's id and stays in the list, now at
        // position 2 since download 3 is gone.
        downloads_remove(4);
        EXPECT_EQ(wv::testing::fake_web_calls().back(), "cancel_download(40)");
        EXPECT_TRUE(download_is_running(list.get_untracked()[2])) << "running until the web view reports the end";
        wv::testing::fake_web_report_download(
            R"({"kind":"download","id":40,"state":"failed","received":0,"total":-1,"text":"canceled"})");
        EXPECT_EQ(list.get_untracked()[2].state, DownloadState(DownloadFailed{"canceled"}));

        // No report will come for a download the web view doesn't know, so it is marked as
        // canceled directly. Otherwise it would stay running for good.
        downloads_remove(1);
        EXPECT_EQ(list.get_untracked()[0].state, DownloadState(DownloadFailed{"canceled"}));

        list.update([](DownloadList& all) { all.push_back(download(5, "run3", DownloadRunning{})); });
        // Before this the list holds 1 and 4 as failed, 2 as done and 5 as running. Only 5
        // survives, and with it alone nothing counts as finished any more.
        downloads_clear();
        const DownloadList left = list.get_untracked();
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0].id, 5);
        EXPECT_FALSE(vuro::untrack(downloads_any_finished));
    });
}

TEST_F(DownloadsViewTest, OpeningAFinishedExecutableShowsItsFolderInstead) {
    on_browser_thread([&] {
        const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "pellix-downloads-open";
        // The folder and the script have to exist, because the execute permission is read from the
        // disk. The other files are never created and are judged by their names.
        std::filesystem::create_directories(folder);
        const auto script = folder / "tool";  // no extension, but marked executable
        std::ofstream(script) << "#!/bin/sh\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        struct Case {
            std::string location;
            DownloadState state;
            std::optional<std::string> opened;
        };
        const std::string folder_url = fmt::format("file://{}", folder.string());
        // An ordinary document opens itself, and anything that could run opens its folder.
        // "setup.EXE" shows that the case of the extension doesn't matter, and "tool" that the
        // permission alone is enough. An unfinished or failed download, a relative path and an
        // empty one give nothing to open.
        const Case cases[] = {
            {(folder / "report.pdf").string(), DownloadDone{}, fmt::format("{}/report.pdf", folder_url)},
            {(folder / "setup.EXE").string(), DownloadDone{}, folder_url},
            {(folder / "install.sh").string(), DownloadDone{}, folder_url},
            {(folder / "game.AppImage").string(), DownloadDone{}, folder_url},
            {script.string(), DownloadDone{}, folder_url},
            {(folder / "report.pdf").string(), DownloadRunning{}, std::nullopt},
            {(folder / "report.pdf").string(), DownloadFailed{"x"}, std::nullopt},
            {"relative/report.pdf", DownloadDone{}, std::nullopt},
            {"", DownloadDone{}, std::nullopt},
        };
        for (const Case& c : cases)
            EXPECT_EQ(download_open_target(download(1, "x", c.state, 0, {}, c.location)), c.opened) << c.location;

        ViewTree tree;
        const DownloadList list = {download(5, "setup.exe", DownloadDone{}, 1, 1, (folder / "setup.exe").string())};
        view_download_open(list, 5);
        // No record has the id 6, so this must not add a second call to the one expected below.
        view_download_open(list, 6);
        EXPECT_EQ(tree.fake->calls_of("tk_open_url"),
                  std::vector<std::string>{fmt::format("tk_open_url({})", folder_url)});
    });
}

TEST_F(DownloadsViewTest, TheListNarrowsByNameAndShowsItsEmptyState) {
    on_browser_thread([&] {
        install_catalog();
        ViewTree tree;
        library_downloads().set(
            {download(1, "Report.PDF", DownloadRunning{}, 5, 10), download(2, "photo.png", DownloadDone{}, 7, 7)});
        // The blanks and capitals are deliberate: the query is trimmed and compared without regard
        // to case, so it finds "Report.PDF" and not "photo.png".
        const auto query = vuro::signal_new(std::string("  REPORT "));
        tree.mount(library_downloads_list(query));
        EXPECT_EQ(vuro::tree_list_state_of(*vuro::tree_find_element("downloads_list"))->row_count(), 1u);
        EXPECT_FALSE(tree.has("downloads_empty"));
        // The native list builds its rows on demand, so they have to be asked for before their
        // texts can be found.
        tree.realise_rows("downloads_list");
        EXPECT_EQ(tree.texts_under("download_row:1"),
                  (std::vector<std::string>{"Report.PDF", "5 bytes of 10 bytes", "Cancel"}));
        // A reader reaches the bar alone, so it is named by the file it is for.
        const std::optional<vuro::NodeId> bar =
            tree.first_of_kind(*vuro::tree_find_element("download_row:1"), "vuro.progress");
        ASSERT_TRUE(bar.has_value());
        EXPECT_EQ(vuro::tree_semantics_of(bar->pack()).value_or(vuro::Semantics{}).label.value_or(""), "Report.PDF");
        // The row follows its record through the states.
        download_report_handler(1, DownloadFinished{"/home/u/Downloads/Report (2).PDF"});
        // The drain carries the new record to the list, and the rebind below then hands it to the
        // row. The name now comes from the saved path, and the size is the 5 bytes received rather
        // than the 10 announced.
        vuro::reactive_drain();
        tree.rebind_rows("downloads_list");
        EXPECT_EQ(tree.texts_under("download_row:1"),
                  (std::vector<std::string>{"Report (2).PDF", "5 bytes", "Remove from List"}));
        query.set("report.example");  // part of no name
        vuro::reactive_drain();
        EXPECT_EQ(tree.text_of("downloads_empty"), chrome_text("no_matches"));
        // With only blanks as a query there is no search, so the empty list reads as having no
        // downloads rather than no matches.
        query.set("   ");
        library_downloads().set({});
        vuro::reactive_drain();
        EXPECT_EQ(tree.text_of("downloads_empty"), chrome_text("downloads_empty"));
    });
}

// Each new download comes first, and a reload of the native list hands the
// rows it built the records now at their positions: a row's ids, and the
// file its button is described by, follow.
TEST_F(DownloadsViewTest, EachRowsIdsFollowTheDownloadItShows) {
    on_browser_thread([&] {
        install_catalog();
        ViewTree tree;
        const auto list = library_downloads();
        // The first row is built while download 1 is the only one. After the two insertions the
        // order is 3, 2, 1, so that row has to show download 3.
        list.set({download(1, "one.txt", DownloadDone{}, 1, 1)});
        tree.mount(library_downloads_list(vuro::signal_new(std::string())));
        tree.realise_rows("downloads_list");
        list.update([](DownloadList& all) { all.insert(all.begin(), download(2, "two.txt", DownloadDone{}, 2, 2)); });
        vuro::reactive_drain();
        tree.realise_rows("downloads_list");
        list.update([](DownloadList& all) { all.insert(all.begin(), download(3, "three.txt", DownloadDone{}, 3, 3)); });
        vuro::reactive_drain();
        tree.rebind_rows("downloads_list");
        const std::pair<const char*, const char*> shown[] = {{"1", "one.txt"}, {"2", "two.txt"}, {"3", "three.txt"}};
        // Elements are looked up by id, so a row that kept an old id would be found here with
        // another file's name.
        for (const auto& [key, name] : shown) {
            const std::vector<std::string> texts = tree.texts_under(fmt::format("download_row:{}", key));
            EXPECT_FALSE(texts.empty() || texts[0] != name) << key;
            EXPECT_EQ(tree.text_of(fmt::format("download_name:{}", key)), name) << key;
            // Every row has the same button: a screen reader, which reads the
            // button alone, tells them apart by the file it is for.
            const auto dismiss = vuro::tree_find_element(fmt::format("download_dismiss:{}", key));
            ASSERT_TRUE(dismiss.has_value()) << key;
            EXPECT_EQ(vuro::tree_semantics_of(dismiss->pack()).value_or(vuro::Semantics{}).hint, name) << key;
        }
        // Download 1 is now at the last position. The press has to remove the record the button's
        // id names, not the one at the place where its row was first built.
        tree.post("download_dismiss:1", vuro::PieceEvent::Pressed{});
        vuro::reactive_drain();
        const DownloadList left = list.get_untracked();
        ASSERT_EQ(left.size(), 2u);
        EXPECT_EQ(left[0].id, 3);
        EXPECT_EQ(left[1].id, 2);
    });
}

}  // namespace
}  // namespace downloads_view_test
}  // namespace pellix
