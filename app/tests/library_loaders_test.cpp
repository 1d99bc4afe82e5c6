/*
 * Checks how the library's lists are loaded into signals and kept up to date: history, its
 * in-memory index, bookmarks and favourites. The test bodies run on the browser thread, where they
 * change a signal, drain the reactive queue so that effects run, and settle until the answer has
 * arrived. A loader's generation rises with each read it starts, which shows whether a change
 * caused one. Edits run as jobs on the library, and the task that receives the reply bumps the
 * revision that makes the lists read again. The clearing of a section's search, the matching of
 * pages to bookmarks and the titles of rows are checked here too.
 */
#include <gtest/gtest.h>

#include "browser_fixture.hpp"
#include "library/library_loaders.hpp"
#include "library/library_queries.hpp"
#include "library/library_reads.hpp"
#include "library/library_tasks.hpp"
#include "views/library_rows.hpp"
#include "vuro/base/log.hpp"

namespace pellix {
namespace library_loaders_test {
namespace {

using testing::BrowserTest;

// forget_history waits for its deletion and unwraps the result, so a test goes on only once the
// history is empty, and a failed deletion is not passed over.
class LibraryLoaderTest : public BrowserTest {
protected:
    // The library is the process's: an order of the whole history holds only
    // without the visits other tests left behind.
    static void forget_history() {
        (void)library_edit_submit([](ModelContainer& c) { return library_history_delete_since(c, std::nullopt); })
            .wait()
            .value();
    }
    // Keeps the order and any repeats of the rows, so comparing the result checks the ranking and
    // the number of rows too.
    static std::vector<std::string> urls(const std::vector<HistoryEntry>& rows) {
        std::vector<std::string> out;
        for (const auto& row : rows) out.push_back(row.url);
        return out;
    }
};

TEST_F(LibraryLoaderTest, HistoryLoadsOnceAndOnlyTheNewestSearchWrites) {
    on_browser_thread([&] {
        visit("https://loader-alpha.example/", "Alpha", 1000);
        visit("https://loader-beta.example/", "Beta", 2000);
        auto list = vuro::signal_new(std::vector<HistoryEntry>{});
        // The search text limits the list to this test's addresses, as the shared history may hold
        // visits of other tests.
        auto search = vuro::signal_new(std::string("loader-"));
        const auto resource = library_history_resource(list, search);
        settle_until([&] { return resource.state.get_untracked() == LoadState::Ready; });
        EXPECT_EQ(urls(list.get_untracked()),
                  (std::vector<std::string>{"https://loader-beta.example/", "https://loader-alpha.example/"}));

        search.set("loader-a");
        // Draining after each change gives each search a read of its own. The one for "loader-a"
        // is not waited for, so it is still open when "loader-b" replaces it.
        vuro::reactive_drain();
        search.set("loader-b");
        vuro::reactive_drain();
        // One read from the creation and one for each of the two searches.
        EXPECT_EQ(resource.loader->borrow()->generation, 3u);
        settle_until([&] { return resource.state.get_untracked() == LoadState::Ready; });
        // Gives a late answer for "loader-a" time to arrive. If it were still written, the list
        // would now show the alpha address.
        settle();
        EXPECT_EQ(urls(list.get_untracked()), (std::vector<std::string>{"https://loader-beta.example/"}));

        // The same key again reads nothing; a library change reloads.
        search.set("loader-b");
        vuro::reactive_drain();
        EXPECT_EQ(resource.loader->borrow()->generation, 3u);
        library_revision_bump();
        vuro::reactive_drain();
        // The search text is unchanged, so the fourth read comes from the new revision alone.
        EXPECT_EQ(resource.loader->borrow()->generation, 4u);
        settle_until([&] { return resource.state.get_untracked() == LoadState::Ready; });
    });
}

TEST_F(LibraryLoaderTest, ARecordedVisitRefreshesItsOwnHistoryRowOnly) {
    on_browser_thread([&] {
        forget_history();
        visit("https://index-old.example/", "Old", 1000);
        visit("https://index-again.example/", "Again", 2000);
        auto holder = vuro::signal_new(std::vector<HistoryIndex>{});
        const auto resource = library_history_index_resource(holder);
        settle_until([&] { return resource.state.get_untracked() == LoadState::Ready; });
        // front() needs an index in the holder, so these helpers may be called only after the
        // resource is ready.
        const auto rows = [&] { return urls(holder.get_untracked().front()->entries); };
        // An address that is not listed gives the number of rows. The checks below use that value
        // to tell absent from present.
        const auto position = [&](const std::string& url) {
            const auto all = rows();
            return std::ranges::find(all, url) - all.begin();
        };
        ASSERT_LT(position("https://index-again.example/"), position("https://index-old.example/"));

        // Written without telling the views: a full read would show it.
        visit("https://index-unannounced.example/", "Unannounced", 3000);
        // The browser records a visit of the older page and says so.
        visit("https://index-old.example/", "Old", 4000);
        library_visit_recorded("https://index-old.example/");
        // The visit at 4000 is the latest, so the refreshed row has to move from behind the other
        // one to the front.
        settle_until([&] { return position("https://index-old.example/") == 0; });
        EXPECT_EQ(position("https://index-unannounced.example/"), static_cast<std::ptrdiff_t>(rows().size()));
        const HistoryEntry& refreshed = holder.get_untracked().front()->entries.front();
        // The visits at 1000 and 4000 make two, which holds only because the history was emptied
        // first.
        EXPECT_EQ(refreshed.visits, 2);
        EXPECT_EQ(refreshed.last_visit, 4000);
        HistorySearch search;
        // The refreshed index must still be searchable, and without regard to case. Of the two
        // addresses it lists, only the old one contains "index-o".
        EXPECT_EQ(urls(search.search(holder.get_untracked().front(), "INDEX-O", 10)),
                  (std::vector<std::string>{"https://index-old.example/"}));

        // Any other change reads the whole history again.
        library_revision_bump();
        settle_until([&] {
            return position("https://index-unannounced.example/") < static_cast<std::ptrdiff_t>(rows().size());
        });
    });
}

TEST_F(LibraryLoaderTest, BookmarksAndFavouritesFollowLibraryEdits) {
    on_browser_thread([&] {
        auto bookmarks = vuro::signal_new(std::vector<Bookmark>{});
        auto favourites = vuro::signal_new(std::vector<LibraryMatch>{});
        const auto marks = library_bookmarks_resource(bookmarks);
        const auto favs = library_favorites_resource(favourites);
        settle_until([&] {
            return marks.state.get_untracked() == LoadState::Ready && favs.state.get_untracked() == LoadState::Ready;
        });
        // Other tests may have left bookmarks in the shared library, so the check is for one more
        // than before and not for a fixed number.
        const std::size_t before = bookmarks.get_untracked().size();
        auto reply =
            library_store().submit_edit<std::monostate>(false, [](ModelContainer& c) -> DbResult<std::monostate> {
                auto added = library_toggle_bookmark(c, "https://loader-mark.example/", "Mark", 5);
                if (!added) return std::unexpected(added.error());
                return std::monostate{};
            });
        // The task takes the reply and bumps the revision, and through that both lists read again
        // without being told of this edit directly.
        vuro::app_spawn_local(library_edit_task(std::move(reply)));
        settle_until([&] { return bookmarks.get_untracked().size() == before + 1; });
        // The favourites come from a read of their own, which may end after that of the bookmarks,
        // so they are waited for separately.
        settle_until([&] {
            const auto rows = favourites.get_untracked();
            return std::ranges::any_of(rows,
                                       [](const LibraryMatch& m) { return m.url == "https://loader-mark.example/"; });
        });
    });
}

TEST_F(LibraryLoaderTest, SwitchingSectionsClearsSearchAndEditMode) {
    on_browser_thread([&] {
        auto section = vuro::signal_new(std::size_t{0});
        auto search = vuro::signal_new(std::string("kept at creation"));
        auto editing = vuro::signal_new(true);
        library_section_effect(section, search, editing);
        // Lets the effect run for the first time. That run must leave the search alone, as no
        // section has been left yet.
        vuro::reactive_drain();
        EXPECT_EQ(search.get_untracked(), "kept at creation");
        section.set(1);
        vuro::reactive_drain();
        EXPECT_EQ(search.get_untracked(), "");
        EXPECT_FALSE(editing.get_untracked());
    });
}

}  // namespace
}  // namespace library_loaders_test
}  // namespace pellix

namespace pellix {
namespace library_loaders_test {
namespace {

TEST_F(LibraryLoaderTest, AFailedEditIsReportedAndStillBumpsTheRevision) {
    on_browser_thread([&] {
        // Has to exist before the task runs, or the message would be logged before anything
        // captures it.
        vuro::LogCapture log;
        const auto revision = library_revision().get_untracked();
        auto reply =
            library_store().submit_edit<std::monostate>(false, [](ModelContainer&) -> DbResult<std::monostate> {
                return std::unexpected(vuro::persist::DbError{vuro::persist::DbErrorKind::Deny, "no such bookmark"});
            });
        vuro::app_spawn_local(library_edit_task(std::move(reply)));
        // The edit changed nothing, yet the revision must rise by exactly one.
        settle_until([&] { return library_revision().get_untracked() == revision + 1; });
        EXPECT_TRUE(log.contains("changing the library failed: "));
        EXPECT_TRUE(log.contains("no such bookmark"));
    });
}

TEST_F(LibraryLoaderTest, BookmarkMatchAndDisplayTitles) {
    on_browser_thread([&] {
        // The first address carries a fragment, which the match has to ignore: the key ends in
        // "/page" while the bookmark ends in "/page#part".
        auto marks = vuro::signal_new(std::vector<Bookmark>{
            Bookmark{1, "https://marked.example/page#part", "   ", 0, 0},
            Bookmark{2, "about:config", " Settings ", 1, 0},
        });
        const std::pair<std::optional<std::string>, bool> cases[] = {
            {"https://marked.example/page", true},
            {"https://marked.example/other", false},
            {std::nullopt, true},  // an internal page matches the internal bookmark
        };
        for (const auto& [key, found] : cases) {
            EXPECT_EQ(vuro::untrack([&] { return library_bookmarks_contain_page(marks, key); }), found)
                << key.value_or("none");
        }
        // Answers follow the list: a changed address, another list of the
        // same length, and back again.
        const auto other = vuro::signal_new(std::vector<Bookmark>{
            Bookmark{1, "https://other.example/page", "", 0, 0},
            Bookmark{2, "https://marked.example/page", "", 1, 0},
        });
        const std::optional<std::string> marked = "https://marked.example/page";
        const std::optional<std::string> moved = "https://marked.example/moved";
        const auto contains = [](const auto& list, const std::optional<std::string>& key) {
            return vuro::untrack([&] { return library_bookmarks_contain_page(list, key); });
        };
        // Both bookmarks of this list are web pages, so the missing key that stands for an
        // internal page finds nothing here, while it did in the first list.
        EXPECT_FALSE(contains(other, std::nullopt));
        EXPECT_TRUE(contains(other, marked));
        // Changes an address in place, so the signal and the length of the list stay the same. An
        // answer kept from the earlier calls would now be wrong for both keys below.
        marks.update([](std::vector<Bookmark>& list) { list[0].url = "https://marked.example/moved"; });
        EXPECT_FALSE(contains(marks, marked));
        EXPECT_TRUE(contains(marks, moved));
        EXPECT_FALSE(contains(other, moved));
        EXPECT_TRUE(contains(marks, std::nullopt));
        EXPECT_EQ(library_row_title("   ", "https://www.marked.example/page"), "marked.example");
        // A title with any text is returned as it is, with the spaces around it.
        EXPECT_EQ(library_row_title(" Settings ", "about:config"), " Settings ");
    });
}

}  // namespace
}  // namespace library_loaders_test
}  // namespace pellix
