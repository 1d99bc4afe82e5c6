/*
 * Checks the library's queries directly against a database in memory, without views or a worker
 * thread. A test that needs stored data opens its own ScratchLibrary, so ids start at 1 and no
 * test sees another's rows. Rows go in through recorded visits and added bookmarks, then come back
 * through searches, pages and lookups whose order and contents are compared. Normalising and
 * merging work on plain values and need no database.
 */
#include <gtest/gtest.h>

#include "library/library_queries.hpp"
#include "library/library_store.hpp"
#include "vuro/persistence/connection.hpp"
#include "vuro/persistence/live_query.hpp"

namespace library_queries_test {
namespace {

using namespace pellix;
namespace vp = vuro::persist;

// A scratch library in memory, edited and read on the test's thread as the
// worker would.
struct ScratchLibrary {
    vuro::Rc<ModelContainer> container;

    // Passing no path keeps the database in memory. A failure to open is thrown because a
    // constructor cannot use the ASSERT macros, and the test then fails with the store's own
    // message.
    ScratchLibrary() {
        auto opened = library_container_open(std::nullopt);
        if (!opened) throw std::runtime_error(opened.error().display());
        container = std::move(*opened);
    }
    ModelContainer& db() { return *container; }

    // Records the visit once per count and marks the first `typed` of them as typed: 4 visits with
    // 1 typed gives one typed visit and three others, all at the same time. A count of 0 records
    // nothing and returns 0.
    std::uint64_t visit(std::string_view url, std::string_view title, std::int64_t visits, std::int64_t typed,
                        std::int64_t last_visit) {
        std::uint64_t id = 0;
        for (std::int64_t i = 0; i < visits; ++i) {
            id = library_record_visit(db(), url, title, i < typed, last_visit).value();
        }
        return id;
    }
    std::vector<std::string> bookmark_urls() {
        std::vector<std::string> urls;
        // The result is held in a named variable because looping straight over a value taken from
        // a temporary could leave the loop reading freed memory.
        const auto bookmarks = library_bookmarks_by_position(db()).value();
        for (const Bookmark& b : bookmarks) urls.push_back(b.url);
        return urls;
    }
    std::vector<std::int64_t> bookmark_positions() {
        std::vector<std::int64_t> positions;
        const auto bookmarks = library_bookmarks_by_position(db()).value();
        for (const Bookmark& b : bookmarks) positions.push_back(b.position);
        return positions;
    }
};

TEST(LibraryQueries, NormalisesTheTypedQuery) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"  ?? ABC ", "abc"},
        {"?", ""},
        {"   ", ""},
        {"www.", ""},
        {"https://https://abc", "abc"},
        {"www.https://abc", "https://abc"},
        {"http://www.Example.COM/x", "example.com/x"},
        {"https:// abc", " abc"},
        {"ÄBC", "äbc"},
    };
    for (const auto& [typed, normalised] : cases) EXPECT_EQ(library_normalize_query(typed), normalised) << typed;
}

TEST(LibraryQueries, HistorySearchRanksByVisitsAndTypedThenRecency) {
    ScratchLibrary lib;
    // The ranks follow from visits plus twice the typed visits: 2 + 2, 4 + 0 and 3 + 2. The row
    // for other.test reaches 9 + 18 = 27 and leads although it is the oldest, so the time only
    // settles the tie at 4.
    lib.visit("https://a.test/", "Alpha", 2, 1, 100);  // rank 4, older
    lib.visit("https://b.test/", "Beta", 4, 0, 200);   // rank 4, newer
    lib.visit("https://c.test/", "Gamma", 3, 1, 50);   // rank 5
    lib.visit("https://other.test/", "Zulu", 9, 9, 1);
    auto found = library_search_history(lib.db(), "TEST/", 300).value();
    std::vector<std::string> urls;
    for (const auto& e : found) urls.push_back(e.url);
    EXPECT_EQ(urls, (std::vector<std::string>{"https://other.test/", "https://c.test/", "https://b.test/",
                                              "https://a.test/"}));
    EXPECT_EQ(library_search_history(lib.db(), "alpha", 300).value().size(), 1u);  // titles match, folded
    // This normalises to nothing, and an empty search gives no rows rather than the whole history.
    EXPECT_TRUE(library_search_history(lib.db(), " ?", 300).value().empty());
    EXPECT_EQ(library_search_history(lib.db(), "test", 2).value().size(), 2u);
}

TEST(LibraryQueries, VisitsCreateThenUpdateEntries) {
    ScratchLibrary lib;
    EXPECT_EQ(library_record_visit(lib.db(), "https://a.test/", std::nullopt, true, 10).value(), 1u);
    // The outer value is the query's result and the inner one the entry, which may be absent
    // without that being an error.
    auto first = library_history_find_url(lib.db(), "https://a.test/").value().value();
    EXPECT_EQ(first, (HistoryEntry{1, "https://a.test/", "", 1, 1, 10, 10}));

    // Visiting a known address returns the existing id instead of adding a row.
    EXPECT_EQ(library_record_visit(lib.db(), "https://a.test/", "Title", false, 20).value(), 1u);
    EXPECT_EQ(library_record_visit(lib.db(), "https://a.test/", std::nullopt, true, 30).value(), 1u);
    auto entry = library_history_find_url(lib.db(), "https://a.test/").value().value();
    // Three visits, two of them typed, the last at 30 and the first still at 10. The final visit
    // brought no title, which leaves the earlier one in place.
    EXPECT_EQ(entry, (HistoryEntry{1, "https://a.test/", "Title", 3, 2, 30, 10}));
    EXPECT_EQ(library_record_visit(lib.db(), "https://b.test/", "  B  ", false, 40).value(), 2u);
    EXPECT_EQ(library_history_find_url(lib.db(), "https://b.test/").value()->title, "  B  ");  // stored as passed
    EXPECT_FALSE(library_history_find_url(lib.db(), "https://c.test/").value());
}

TEST(LibraryQueries, TitleUpdatesTrimAndIgnoreBlankTitles) {
    ScratchLibrary lib;
    lib.visit("https://a.test/", "Old", 1, 0, 1);
    ASSERT_TRUE(library_update_title(lib.db(), "https://a.test/", "   "));
    EXPECT_EQ(library_history_find_url(lib.db(), "https://a.test/").value()->title, "Old");
    // Here the title is trimmed, unlike in library_record_visit, which stores it as passed.
    ASSERT_TRUE(library_update_title(lib.db(), "https://a.test/", "  New \n"));
    EXPECT_EQ(library_history_find_url(lib.db(), "https://a.test/").value()->title, "New");
    // An address that is not in the history counts as success, so callers need not look it up
    // first.
    EXPECT_TRUE(library_update_title(lib.db(), "https://missing.test/", "X"));
}

TEST(LibraryQueries, HistoryPageIsNewestFirstWithIdsBreakingTies) {
    ScratchLibrary lib;
    // The first two entries share a time, so only the id can order them: the higher one, added
    // later, comes first.
    lib.visit("https://a.test/", "Harbor", 1, 0, 5);
    lib.visit("https://b.test/", "Sky", 1, 0, 5);
    lib.visit("https://c.test/", "HARBOR light", 1, 0, 9);
    auto ids = [&](std::string_view filter) {
        const auto page = library_history_page(lib.db(), filter, 1000).value();
        std::vector<std::uint64_t> out;
        for (const auto& e : page) out.push_back(e.id);
        return out;
    };
    EXPECT_EQ(ids(""), (std::vector<std::uint64_t>{3, 2, 1}));
    // The filter is trimmed and ignores case, so it finds both "Harbor" and "HARBOR light".
    EXPECT_EQ(ids("  harbor "), (std::vector<std::uint64_t>{3, 1}));
}

TEST(LibraryQueries, BookmarksAreAddedOncePerPageAndMoved) {
    ScratchLibrary lib;
    EXPECT_EQ(library_add_bookmark(lib.db(), "https://a.test/page", "  A  ", 7).value(), 1u);
    // The part after # does not make a new page: the existing id comes back, and the title and
    // time passed here are dropped.
    EXPECT_EQ(library_add_bookmark(lib.db(), "https://a.test/page#part", "other", 8).value(), 1u);
    EXPECT_EQ(library_add_bookmark(lib.db(), "https://b.test/", "B", 9).value(), 2u);
    EXPECT_EQ(library_add_bookmark(lib.db(), "https://c.test/", "C", 9).value(), 3u);
    auto first = library_bookmarks_by_position(lib.db()).value().front();
    EXPECT_EQ(first, (Bookmark{1, "https://a.test/page", "A", 0, 7}));
    EXPECT_EQ(library_bookmark_find_url(lib.db(), "https://a.test/page#x").value()->id, 1u);

    // A target past the end means the last place. The other bookmarks close up, so the positions
    // stay 0, 1, 2 without gaps.
    ASSERT_TRUE(library_move_bookmark(lib.db(), 1, 99));
    EXPECT_EQ(lib.bookmark_urls(),
              (std::vector<std::string>{"https://b.test/", "https://c.test/", "https://a.test/page"}));
    EXPECT_EQ(lib.bookmark_positions(), (std::vector<std::int64_t>{0, 1, 2}));
    ASSERT_TRUE(library_move_bookmark(lib.db(), 1, 0));
    EXPECT_EQ(lib.bookmark_urls().front(), "https://a.test/page");
    // Moving an unknown id succeeds and leaves the positions as they were.
    ASSERT_TRUE(library_move_bookmark(lib.db(), 42, 0));
    EXPECT_EQ(lib.bookmark_positions(), (std::vector<std::int64_t>{0, 1, 2}));
}

TEST(LibraryQueries, MergedRowsMarkBookmarksAndAppendTheUnmatched) {
    // The second entry has counts that do not fit a row's unsigned fields, to show how they are
    // clamped.
    std::vector<HistoryEntry> history = {{1, "https://a.test/", "History A", 5, 1, 100, 1},
                                         {2, "https://b.test/", "History B", -3, 1LL << 40, 90, 1}};
    // The first bookmark differs from its history entry only by the part after #, so it still
    // matches. Its empty title leaves the history title standing, while a title that is set
    // replaces it.
    std::vector<Bookmark> bookmarks = {{1, "https://a.test/#top", "", 0, 0},
                                       {2, "https://b.test/", "Marked B", 1, 0},
                                       {3, "https://c.test/", "Only C", 2, 0}};
    auto rows = library_rows_merge(history, bookmarks);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (LibraryRow{"https://a.test/", "History A", 100, 5, 1, true}));
    // The visits of -3 become 0, and the typed count of 2 to the power 40 is held at the largest
    // 32-bit value.
    EXPECT_EQ(rows[1], (LibraryRow{"https://b.test/", "Marked B", 90, 0, 4294967295u, true}));
    // A bookmark with no history entry is appended after the others, with no visit time and zero
    // counts.
    EXPECT_EQ(rows[2], (LibraryRow{"https://c.test/", "Only C", 0, 0, 0, true}));
}

TEST(LibraryQueries, SearchAndRecentRowsJoinHistoryWithBookmarks) {
    ScratchLibrary lib;
    lib.visit("https://harbor.test/", "Harbor", 1, 0, 10);
    lib.visit("https://sky.test/", "Sky", 1, 0, 20);
    ASSERT_TRUE(library_add_bookmark(lib.db(), "https://harbor-two.test/", "Harbor two", 1));
    // The search is normalised to "harbor", which finds one history entry and one bookmark. The
    // bookmark without a visit comes second.
    auto rows = library_search(lib.db(), "www.HARBOR").value();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].url, "https://harbor-two.test/");
    EXPECT_TRUE(library_search(lib.db(), "  ").value().empty());
    auto recent = library_recent_rows(lib.db(), 400).value();
    // Two visited pages and one page that is only bookmarked, with the latest visit first.
    ASSERT_EQ(recent.size(), 3u);
    EXPECT_EQ(recent[0].url, "https://sky.test/");
}

TEST(LibraryQueries, DeletesHistoryFromACutoffInclusive) {
    ScratchLibrary lib;
    lib.visit("https://a.test/", "", 1, 0, 10);
    lib.visit("https://b.test/", "", 1, 0, 20);
    lib.visit("https://c.test/", "", 1, 0, 30);
    // The entry at exactly 20 goes along with the one at 30, and only the one at 10 is left.
    EXPECT_EQ(library_history_delete_since(lib.db(), 20).value(), 2u);
    const auto left = library_history_page(lib.db(), "", 1000).value();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].url, "https://a.test/");
    // Without a cutoff the whole history is removed, and the count returned covers just what was
    // still there.
    EXPECT_EQ(library_history_delete_since(lib.db(), std::nullopt).value(), 1u);
    EXPECT_TRUE(library_history_page(lib.db(), "", 1000).value().empty());
    // Once the history is empty the next entry gets id 1 again, so an id must not be kept as a
    // lasting reference across a clearing.
    EXPECT_EQ(library_record_visit(lib.db(), "https://d.test/", std::nullopt, false, 1).value(), 1u);
}

}  // namespace
}  // namespace library_queries_test
