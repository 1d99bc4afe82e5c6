// The address bar's history and bookmark searches through their index find
// what the plain scan of every entry found, in the same order, also after
// edits and for a library file made before the index.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include <unistd.h>

#include "library/library_queries.hpp"
#include "library/library_store.hpp"
#include "vuro/base/log.hpp"
#include "vuro/persistence/connection.hpp"
#include "vuro/persistence/live_query.hpp"

namespace history_text_index_test {
namespace {

using namespace pellix;
namespace vp = vuro::persist;
using vuro::SqlValue;

// The search as it was before the index: every entry folded and checked.
std::vector<vuro::RecordKey> scanned_ids(ModelContainer& db, std::string_view typed) {
    // The typed text is folded into the form the query compares with. One that folds to nothing is
    // answered here, because SQLite's instr finds an empty text in every row.
    const std::string normalised = library_normalize_query(typed);
    if (normalised.empty()) return {};
    // The rank is visits plus two for a typed entry, so 3 visits and typed = 1 give 5, and equal
    // ranks go by the later visit. The limit is written out and has to equal
    // kLibrarySearchHistoryLimit, or a text with more matches would compare unequal.
    auto query = vp::sql_live_query<HistoryEntry>(
        db,
        "SELECT id FROM history WHERE instr(vuro_fold(url), ?) > 0 OR instr(vuro_fold(title), ?) > 0 "
        "ORDER BY visits + 2 * typed DESC, last_visit DESC LIMIT 300",
        {SqlValue::text(normalised), SqlValue::text(normalised)}, {"history"});
    return vp::live_query_ids(db, *query).value();
}

// Takes the text as typed, since the search normalises it itself, and keeps the order of the
// answer, so that a comparison with scanned_ids checks the ranking as well as the matches.
std::vector<vuro::RecordKey> searched_ids(ModelContainer& db, std::string_view typed) {
    const std::vector<HistoryEntry> found = library_search_history(db, typed, kLibrarySearchHistoryLimit).value();
    std::vector<vuro::RecordKey> ids;
    for (const HistoryEntry& entry : found) ids.push_back(entry.id);
    return ids;
}

// ASSERT_TRUE returns from the lambda only: a failed statement marks the test as failed and prints
// its SQL, but the caller goes on with its next line.
void execute(ModelContainer& db, std::string_view sql, std::vector<SqlValue> params = {}) {
    vp::with_connection(db, [&](vp::ConnectionBackend& c) { ASSERT_TRUE(c.execute(sql, params)) << sql; });
}

// 4,000 entries, more than the search's first window, with ranks and times
// that tie, letters beyond ASCII, quotes, and texts of one or two letters.
void fill(ModelContainer& db) {
    const char* const words[] = {"harbor", "Straße", "ÄBC",  "İstanbul", "say \"hi\"", "a",
                                 "zq",     "日本語", "news", "ΟΔΟΣ",     "x",          "caf\xC3\xA9"};
    // The seed is fixed and the standard defines the generator's sequence. The braced list below
    // is evaluated left to right and no format call draws more than once, so every run gets the
    // same entries.
    std::mt19937 rng(5);
    // One transaction around all inserts, as a commit for each of the 4,000 rows would be slow for
    // the tests that keep the library in a file.
    vp::with_connection(db, [&](vp::ConnectionBackend& c) { ASSERT_TRUE(c.begin()); });
    for (std::int64_t id = 1; id <= 4000; ++id) {
        const char* word = words[rng() % std::size(words)];
        // 41 of the entries get short texts: id 97 has a word followed by 97 as its address and
        // the bare word as its title, so a title can be as short as "x".
        const bool short_text = id % 97 == 0;
        // Visits run from 1 to 5 and typed is 0 or 1, so ranks run from 1 to 7. With 40 possible
        // times that makes at most 280 pairs for 4,000 entries, and ties are certain.
        execute(db,
                "INSERT INTO history(id, url, title, visits, typed, last_visit, first_visit) VALUES (?,?,?,?,?,?,?)",
                {SqlValue::integer(id),
                 SqlValue::text(short_text ? fmt::format("{}{}", word, id)
                                           : fmt::format("https://{}{}.test/p/{}", rng() % 50, word, id)),
                 SqlValue::text(short_text ? std::string(word) : fmt::format("{} page {}", word, rng() % 300)),
                 SqlValue::integer(1 + static_cast<std::int64_t>(rng() % 5)), SqlValue::integer(rng() % 3 == 0),
                 SqlValue::integer(static_cast<std::int64_t>(rng() % 40)), SqlValue::integer(0)});
    }
    vp::with_connection(db, [&](vp::ConnectionBackend& c) { ASSERT_TRUE(c.commit()); });
}

// Texts of one and two letters hold no whole trigram, so they need another way through the index
// than those of three or more. Quotes are here because they delimit strings in an FTS5 query and
// have to be doubled inside one. Some texts match many entries and others none, and both must
// agree with the scan.
const std::string_view kTyped[] = {
    "h",
    "ha",
    "har",
    "harbor",
    "HARBOR.test",
    "www.harbor",
    "https://7harbor",
    "1",
    "12",
    "a",
    "zq",
    "z",
    "x",
    "q",
    "straße",
    "STRASSE",
    "äbc",
    "i̇",
    "ist",
    "istanbul",
    "\"hi",
    "say \"",
    "\"",
    "\"\"",
    "a\"",
    "日",
    "日本",
    "本語",
    "οδος",
    "ΟΔΟΣ",
    "é",
    "café",
    "page 12",
    "p/39",
    ".test/",
    "nope!",
    "no match at all",
    " ",
    "?",
    "?? news",
};

// The index finds them itself: its failure would be hidden by the scan.
void expect_same_results(ModelContainer& db) {
    for (std::string_view typed : kTyped) {
        // A new capture for each text, so that a logged failure is reported against the text that
        // caused it.
        const vuro::LogCapture log;
        EXPECT_EQ(searched_ids(db, typed), scanned_ids(db, typed)) << typed;
        EXPECT_FALSE(log.contains("index failed")) << typed;
    }
}

TEST(HistoryTextIndex, FindsWhatTheScanFound) {
    auto db = library_container_open(std::nullopt).value();
    fill(*db);
    expect_same_results(*db);
}

// Entries of one bucket (same score, times alike) that rank before the
// ones read up to the limit, also where the bucket runs past the first
// entries a short text is looked for in: the best come last by id.
TEST(HistoryTextIndex, OrdersEntriesThatShareABucket) {
    // Opened before it is filled, so the entries reach the index insert by insert and not when the
    // index is made.
    auto db = library_container_open(std::nullopt).value();
    vp::with_connection(*db, [&](vp::ConnectionBackend& c) { ASSERT_TRUE(c.begin()); });
    for (std::int64_t id = 1; id <= 3000; ++id) {
        // With one visit and typed = 0 each entry has the rank 1, and its time is its id. The
        // right answer is therefore 3000 down to 2701, the reverse of the order in which the rows
        // went in.
        execute(*db,
                "INSERT INTO history(id, url, title, visits, typed, last_visit, first_visit) VALUES (?,?,?,1,0,?,0)",
                {SqlValue::integer(id), SqlValue::text(fmt::format("https://zz.test/{}", id)), SqlValue::text("t"),
                 SqlValue::integer(id)});
    }
    vp::with_connection(*db, [&](vp::ConnectionBackend& c) { ASSERT_TRUE(c.commit()); });
    // Two letters and seven, to take both the way for short texts and the one for texts with
    // trigrams.
    for (std::string_view typed : {"zz", "zz.test"}) {
        const std::vector<vuro::RecordKey> found = searched_ids(*db, typed);
        // All 3,000 entries match, so the answer is cut at the limit. The assertion also has to
        // come before front(), which must not be called on an empty list.
        ASSERT_EQ(found.size(), 300u) << typed;
        EXPECT_EQ(found.front(), 3000u) << typed;
        EXPECT_EQ(found, scanned_ids(*db, typed)) << typed;
    }
}

std::int64_t count_of(ModelContainer& db, std::string_view sql) {
    // No count can be -1, so a query that fails or gives no row cannot pass for the 0 that the
    // callers expect.
    std::int64_t count = -1;
    vp::with_connection(db, [&](vp::ConnectionBackend& c) {
        ASSERT_TRUE(c.query(sql, {}, [&](const vp::SqlRow& row) { count = std::get<std::int64_t>(row.get(0).value); }))
            << sql;
    });
    return count;
}

// The counts that choose a long text's trigrams are those of the trigram table.
void expect_counts_in_step(ModelContainer& db) {
    // Looks from the counts to the terms. A trigram whose last entry is gone may keep a row in the
    // counts as long as it says 0, which is why a missing term is read as 0.
    EXPECT_EQ(count_of(db,
                       "SELECT count(*) FROM history_rank_counts AS c LEFT JOIN history_rank_terms AS v "
                       "ON v.term = c.trigram WHERE c.entries != coalesce(v.doc, 0)"),
              0);
    // Looks the other way, for a term without a count. IS NOT is needed here: with != a missing
    // count would compare as NULL and the row would drop out unnoticed.
    EXPECT_EQ(count_of(db,
                       "SELECT count(*) FROM history_rank_terms AS v LEFT JOIN history_rank_counts AS c "
                       "ON c.trigram = v.term WHERE c.entries IS NOT v.doc"),
              0);
}

TEST(HistoryTextIndex, FollowsEditsAndDeletions) {
    auto db = library_container_open(std::nullopt).value();
    fill(*db);
    expect_counts_in_step(*db);
    // The three updates change the title alone, the address with the rank, and the rank with the
    // time but no text. They overlap on purpose of coverage: entry 1001 is a multiple of 7, 11 and
    // 13, gets all three and survives the deletion by 5.
    execute(*db, "UPDATE history SET title = 'harbor ' || title WHERE id % 7 = 0");
    execute(*db, "UPDATE history SET url = 'https://zq.test/' || id, visits = visits + 9 WHERE id % 11 = 0");
    execute(*db, "UPDATE history SET visits = visits + 1, last_visit = last_visit + 99999999 WHERE id % 13 = 0");
    // Takes out 800 entries, among them some just edited, such as 35. Their trigrams must go as
    // they stand after the edit, not as they were first inserted.
    execute(*db, "DELETE FROM history WHERE id % 5 = 0");
    ASSERT_TRUE(library_history_delete(*db, {1, 2, 3}));
    // From here the changes go through the library's own functions: a new address, a new title for
    // it, then a second visit that brings no title.
    ASSERT_TRUE(library_record_visit(*db, "https://new.test/harbor", "Harbor again", true, 99));
    ASSERT_TRUE(library_update_title(*db, "https://new.test/harbor", "Straße"));
    ASSERT_TRUE(library_record_visit(*db, "https://new.test/harbor", std::nullopt, false, 100));
    // Counted at every position, well past the first hundred characters.
    std::string long_title;
    // Gives 490 characters in which a trigram such as " w1" stands 31 times, though all within one
    // entry.
    for (int word = 0; word < 120; ++word) long_title += fmt::format("w{} ", word);
    ASSERT_TRUE(library_record_visit(*db, "https://new.test/long", long_title, false, 101));
    expect_same_results(*db);
    expect_counts_in_step(*db);
}

std::int64_t tables_named(ModelContainer& db, std::string_view name) {
    // sqlite_master lists triggers and indexes as well as tables, so the name alone decides. A
    // failed query leaves 0, the same as a missing table, but the assertion has then already
    // failed the test.
    std::int64_t tables = 0;
    vp::with_connection(db, [&](vp::ConnectionBackend& c) {
        ASSERT_TRUE(c.query("SELECT count(*) FROM sqlite_master WHERE name = ?",
                            std::vector{SqlValue::text(std::string(name))},
                            [&](const vp::SqlRow& row) { tables = std::get<std::int64_t>(row.get(0).value); }));
    });
    return tables;
}

// Also one whose index keyed its trigrams by entry id, as an older browser's.
TEST(HistoryTextIndex, IsMadeForALibraryFromBeforeIt) {
    // The process id keeps test processes that run side by side out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / fmt::format("pellix-index-test-{}", ::getpid());
    // A folder left by an earlier process with the same id would otherwise bring its old
    // library.db into this test.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    {
        auto db = library_container_open(folder / "library.db").value();
        // The trigger has to go along with the table, because SQLite refuses an insert whose
        // trigger names a missing table. The other triggers can stay, as fill only inserts.
        execute(*db, "DROP TRIGGER history_rank_insert");
        execute(*db, "DROP TABLE history_rank_text");
        // Nothing writes to this table. It is here so that the check below can see the opening
        // remove it.
        execute(*db, "CREATE VIRTUAL TABLE history_text USING fts5(url, title, content = '', detail = none)");
        fill(*db);
    }
    // This second opening meets 4,000 entries and no index, and has to make one before it returns,
    // since the searches follow at once.
    auto db = library_container_open(folder / "library.db").value();
    expect_same_results(*db);
    EXPECT_EQ(tables_named(*db, "history_text"), 0);
    // Closes the library before its folder is deleted.
    db.reset();
    std::filesystem::remove_all(folder);
}

// The browser's store opens such a library at once and indexes it on its
// worker afterwards; a job queued after the opening sees the whole index.
TEST(HistoryTextIndex, IsMadeOnTheWorkerAfterTheStoreOpens) {
    const auto folder = std::filesystem::temp_directory_path() / fmt::format("pellix-index-store-{}", ::getpid());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    {
        auto db = library_container_open(folder / "library.db").value();
        // Takes away all three triggers and the counts too, so that the counts checked below can
        // only come from the indexing after the store opens.
        for (std::string_view part :
             {"TRIGGER history_rank_insert", "TRIGGER history_rank_delete", "TRIGGER history_rank_update",
              "TABLE history_rank_text", "TABLE history_rank_counts"})
            execute(*db, fmt::format("DROP {}", part));
        fill(*db);
    }
    {
        LibraryStore store({.memory = false, .data_folder = folder});
        auto checked = store.get().submit_read<bool>(false, [](ModelContainer& db) -> vp::DbResult<bool> {
            EXPECT_EQ(tables_named(db, "history_rank_text"), 1);
            expect_same_results(db);
            expect_counts_in_step(db);
            return true;
        });
        // The checks run inside the job, so the test has to wait for it before the store closes
        // and the folder goes. The assertion itself fails if the job ends in an error.
        ASSERT_TRUE(checked.wait());
    }
    std::filesystem::remove_all(folder);
}

// A new library opens without the index, so that making it takes no time
// from the first page; the visits recorded until the index is asked for are
// found before it and through it after.
TEST(HistoryTextIndex, IsMadeForANewLibraryWhenAsked) {
    const auto folder = std::filesystem::temp_directory_path() / fmt::format("pellix-index-new-{}", ::getpid());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    {
        LibraryStore store({.memory = false, .data_folder = folder});
        auto visited = store.get().submit_edit<bool>(false, [](ModelContainer& db) -> vp::DbResult<bool> {
            for (std::string_view url : {"https://harbor.test/", "https://istanbul.test/p/12", "https://café.test/"})
                EXPECT_TRUE(library_record_visit(db, url, std::nullopt, false, 1000).has_value()) << url;
            return true;
        });
        ASSERT_TRUE(visited.wait());
        // Used before and after the index exists, so that both states are held to the same
        // answers.
        const auto expect_found = [](ModelContainer& db) {
            for (std::string_view typed : {"harbor", "ist", "p/12", "café", ".test/"})
                EXPECT_EQ(searched_ids(db, typed), scanned_ids(db, typed)) << typed;
            // All three addresses contain ".test/". The fixed number keeps two empty answers from
            // passing as equal.
            EXPECT_EQ(searched_ids(db, ".test/").size(), 3u);
        };
        auto before = store.get().submit_read<bool>(false, [&](ModelContainer& db) -> vp::DbResult<bool> {
            EXPECT_EQ(tables_named(db, "history_rank_text"), 0);
            expect_found(db);
            return true;
        });
        // The first read must be over before the index is asked for, or it might already find the
        // table.
        ASSERT_TRUE(before.wait());
        store.index_search();
        // Queued behind the indexing, so it sees the finished table without waiting for it
        // separately.
        auto after = store.get().submit_read<bool>(false, [&](ModelContainer& db) -> vp::DbResult<bool> {
            EXPECT_EQ(tables_named(db, "history_rank_text"), 1);
            expect_found(db);
            expect_counts_in_step(db);
            return true;
        });
        ASSERT_TRUE(after.wait());
    }
    std::filesystem::remove_all(folder);
}

// The bookmark search as it was before the folded texts were kept.
std::vector<std::uint64_t> scanned_bookmark_ids(ModelContainer& db, std::string_view normalised) {
    std::vector<std::uint64_t> ids;
    // The text arrives normalised, and unlike in scanned_ids an empty one is not turned away: it
    // goes into the query, and the search has to answer it alike.
    vp::with_connection(db, [&](vp::ConnectionBackend& c) {
        ASSERT_TRUE(
            c.query("SELECT id FROM bookmarks WHERE instr(vuro_fold(url), ?) > 0 OR "
                    "instr(vuro_fold(title), ?) > 0 ORDER BY position LIMIT 100",
                    std::vector{SqlValue::text(std::string(normalised)), SqlValue::text(std::string(normalised))},
                    [&](const vp::SqlRow& row) {
                        ids.push_back(static_cast<std::uint64_t>(std::get<std::int64_t>(row.get(0).value)));
                    }));
    });
    return ids;
}

void expect_same_bookmarks(ModelContainer& db) {
    for (std::string_view typed : kTyped) {
        // Normalised once for both sides, because the bookmark search takes the folded text where
        // the history search takes the typed one.
        const std::string normalised = library_normalize_query(typed);
        const std::vector<Bookmark> found = library_search_bookmarks(db, normalised).value();
        std::vector<std::uint64_t> searched;
        for (const Bookmark& bookmark : found) searched.push_back(bookmark.id);
        EXPECT_EQ(searched, scanned_bookmark_ids(db, normalised)) << typed;
    }
}

// More bookmarks than the search answers, in an order other than their ids.
void fill_bookmarks(ModelContainer& db) {
    const char* const words[] = {"Harbor", "Straße", "ÄBC", "say \"hi\"", "日本語", "ΟΔΟΣ", "caf\xC3\xA9", "zq"};
    // Each of the eight words gets 30 bookmarks, while ".test/" matches all 240 and so runs into
    // the limit of 100.
    for (std::int64_t id = 1; id <= 240; ++id) {
        const char* word = words[id % std::size(words)];
        // 241 is prime, so the positions are 1 to 240 without a repeat and the order has no ties.
        // Id 1 gets 37 and id 7 gets 18, while id 228 comes first with 1.
        execute(db, "INSERT INTO bookmarks(id, url, title, position, added) VALUES (?,?,?,?,?)",
                {SqlValue::integer(id), SqlValue::text(fmt::format("https://{}.test/{}", word, id)),
                 SqlValue::text(fmt::format("{} mark {}", word, id)), SqlValue::integer((id * 37) % 241),
                 SqlValue::integer(0)});
    }
}

TEST(BookmarkTextIndex, FindsWhatTheScanFoundAlsoAfterEdits) {
    auto db = library_container_open(std::nullopt).value();
    fill_bookmarks(*db);
    expect_same_bookmarks(*db);
    // Rewrites 80 titles and then 48 addresses by plain SQL, so the kept texts have to follow
    // without help from the library's functions, which make the three changes after these.
    execute(*db, "UPDATE bookmarks SET title = 'News ' || title WHERE id % 3 = 0");
    execute(*db, "UPDATE bookmarks SET url = 'https://www.harbor.test/' || id WHERE id % 5 = 0");
    ASSERT_TRUE(library_move_bookmark(*db, 7, 0));
    ASSERT_TRUE(library_bookmark_delete(*db, 11));
    ASSERT_TRUE(library_add_bookmark(*db, "https://new.test/straße", "Harbor news", 1));
    expect_same_bookmarks(*db);
}

TEST(BookmarkTextIndex, IsMadeForALibraryFromBeforeIt) {
    const auto folder = std::filesystem::temp_directory_path() / fmt::format("pellix-bookmark-index-{}", ::getpid());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    {
        auto db = library_container_open(folder / "library.db").value();
        // The insert trigger goes with its table for the same reason as in the history test:
        // fill_bookmarks could not insert otherwise.
        execute(*db, "DROP TRIGGER bookmarks_folded_insert");
        execute(*db, "DROP TABLE bookmarks_folded");
        fill_bookmarks(*db);
    }
    // The folded texts of the 240 bookmarks already present have to be made by this opening.
    auto db = library_container_open(folder / "library.db").value();
    expect_same_bookmarks(*db);
    db.reset();
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace history_text_index_test
