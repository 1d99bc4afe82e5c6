/*
 * Checks how the table found in a file is brought to the shape its model declares. The first half
 * only plans: a fixture is written to a file, read back and compared with the history model,
 * giving an in-place change, a rebuild or a refusal. The second half opens a whole container on
 * such files and checks the rows, schema objects and fingerprints left behind. Where the order of
 * steps matters, the traced SQL is checked as well. The failure tests require that the user's
 * tables stay as they were and that no fingerprint is stored.
 */
#include <gtest/gtest.h>

#include "support.hpp"
#include "vuro/base/log.hpp"
#include "vuro/persistence/table_apply.hpp"

namespace table_sync_test {
namespace {

using namespace persist_test;
using vp::DbErrorKind;

// SQLite keeps the text of a CREATE TABLE, so this has to match to the letter, quotes included. It
// serves for a newly created table and for a rebuilt one, which must end up the same.
constexpr const char* kCurrentHistory =
    "CREATE TABLE \"history\" (\"id\" INTEGER PRIMARY KEY, \"url\" TEXT NOT NULL UNIQUE, \"title\" TEXT NOT NULL, "
    "\"visits\" INTEGER NOT NULL, \"typed\" INTEGER NOT NULL, \"last_visit\" INTEGER NOT NULL, \"first_visit\" "
    "INTEGER NOT NULL) STRICT";

// An empty list gives an empty string, which is why an untouched part of a plan reads as "add="
// with nothing after it.
std::string join(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ",") + item;
    return out;
}

// "rebuild", "in place: add=.. drop=.. drop_idx=.. unique=..", or the refusal's reason.
std::string describe(const vp::DbResult<vp::TableChange>& change) {
    if (!change) {
        // A refusal reads "`table`.`column`: reason; this is not a change ...". Only the place and
        // the reason are kept, joined by a space, so the cases need not repeat the long ending.
        const std::string& message = change.error().message;
        const auto reason_start = message.find(": ") + 2;
        return message.substr(0, message.find(": ")) + " " +
               message.substr(reason_start, message.find("; this is not a change") - reason_start);
    }
    if (std::holds_alternative<vp::RebuildChange>(change->plan)) return "rebuild";
    const auto& in_place = std::get<vp::InPlaceChange>(change->plan);
    std::vector<std::string> added;
    // Added columns are indexes into the declaration, while dropped ones are names, as the
    // declaration no longer has them. For history, 4 is `typed`: id, url, title, visits, typed.
    for (auto index : in_place.add_columns) added.push_back(std::to_string(index));
    return "in place: add=" + join(added) + " drop=" + join(in_place.drop_columns) +
           " drop_idx=" + join(in_place.drop_indexes) + " unique=" + join(in_place.unique_columns);
}

// Returns the plan for history without carrying it out. Errors from opening and reading come back
// in the same result type as a refusal, so a broken fixture shows up as an unexpected outcome.
vp::DbResult<vp::TableChange> plan_for(const std::string& fixture) {
    TempDir dir;
    const auto file = dir.file("fixture.db");
    { RawDb(file).exec(fixture); }
    // Opened without models, so that the open does not sync the history table and change the
    // fixture before it is read.
    auto container = vp::store_container_open(library_options(file), {}, {});
    if (!container) return std::unexpected(container.error());
    auto read = vp::persist_read_file_table(**container, {"history", std::nullopt});
    if (!read) return std::unexpected(read.error());
    return vp::persist_plan_table_change(vp::model_declaration<vuro::testing::HistoryEntry>(), {}, std::move(*read));
}

TEST(TableSync, FingerprintsOfTheLibraryModels) {
    EXPECT_EQ(vp::persist_table_fingerprint(vp::model_declaration<vuro::testing::HistoryEntry>(), {}),
              "3dc2be5d67409070");
    EXPECT_EQ(vp::persist_table_fingerprint(vp::model_declaration<vuro::testing::Bookmark>(), {}), "968010635285b6ac");
    // Both relations are alike except for the table that holds them. Only a relation held by the
    // model's own table may change its fingerprint; otherwise adding one to bookmarks would make
    // history look outdated.
    const vp::RelationDescriptor elsewhere{"\"folders\"", "bookmarks",          "url", "folder", "folders",
                                           "id",          vp::OnDelete::Cascade};
    const vp::RelationDescriptor here{"\"folders\"",        "history", "url", "folder", "folders", "id",
                                      vp::OnDelete::Cascade};
    EXPECT_EQ(vp::persist_table_fingerprint(vp::model_declaration<vuro::testing::HistoryEntry>(), {&elsewhere, 1}),
              "3dc2be5d67409070");
    EXPECT_NE(vp::persist_table_fingerprint(vp::model_declaration<vuro::testing::HistoryEntry>(), {&here, 1}),
              "3dc2be5d67409070");
}

TEST(TableSync, DecisionTableOnOlderShapes) {
    // The columns after id and url, which the key and constraint cases leave alone.
    const std::string columns_tail =
        "title TEXT NOT NULL, visits INTEGER NOT NULL, typed INTEGER NOT NULL, last_visit INTEGER NOT NULL, "
        "first_visit INTEGER NOT NULL";
    // The current columns, but without STRICT and without the last_visit index. Neither difference
    // shows up in the outcome: a table that is not STRICT is no reason for a rebuild, and describe
    // does not list indexes still to be created.
    const std::string current =
        "CREATE TABLE history (id INTEGER PRIMARY KEY, url TEXT NOT NULL UNIQUE, " + columns_tail + ");";
    struct Case {
        std::string name;
        std::string fixture;
        // Expected text in the format of describe.
        std::string outcome;
    };
    // The cases fall into three groups. Added or dropped columns, a missing single-column UNIQUE
    // and the container's own outdated indexes can be handled in place. A changed type, a new NOT
    // NULL, or a constraint that is no longer declared needs a rebuild. Types are compared by name
    // without regard to case, so "integer" matches but INT does not. Anything that alters the
    // primary key is refused. The last case has both a surplus UNIQUE, which asks for a rebuild,
    // and an undeclared key column, and the refusal must win.
    const std::vector<Case> cases = {
        {"same shape", current, "in place: add= drop= drop_idx= unique="},
        {"lower-case types",
         "CREATE TABLE history (id integer primary key, url text not null unique, title text not "
         "null, visits integer not null, typed integer not null, last_visit integer not null, "
         "first_visit integer not null);",
         "in place: add= drop= drop_idx= unique="},
        {"column added since",
         "CREATE TABLE history (id INTEGER PRIMARY KEY, url TEXT NOT NULL UNIQUE, title TEXT NOT NULL, visits "
         "INTEGER NOT NULL, last_visit INTEGER NOT NULL, first_visit INTEGER NOT NULL);",
         "in place: add=4 drop= drop_idx= unique="},
        {"column removed since", current + "ALTER TABLE history ADD COLUMN favicon TEXT;",
         "in place: add= drop=favicon drop_idx= unique="},
        {"unique constraint missing",
         "CREATE TABLE history (id INTEGER PRIMARY KEY, url TEXT NOT NULL, " + columns_tail + ");",
         "in place: add= drop= drop_idx= unique=url"},
        {"own indexes no longer planned",
         current + "CREATE UNIQUE INDEX vuro_uidx_history_title ON history(title);"
                   "CREATE INDEX vuro_idx_history_visits ON history(visits);"
                   "CREATE INDEX vuro_idx_history_last_visit ON history(last_visit);",
         "in place: add= drop= drop_idx=vuro_uidx_history_title,vuro_idx_history_visits unique="},
        {"changed type",
         "CREATE TABLE history (id INTEGER PRIMARY KEY, url TEXT NOT NULL UNIQUE, title TEXT NOT NULL, visits TEXT "
         "NOT NULL, typed INTEGER NOT NULL, last_visit INTEGER NOT NULL, first_visit INTEGER NOT NULL);",
         "rebuild"},
        {"INT is not INTEGER",
         "CREATE TABLE history (id INTEGER PRIMARY KEY, url TEXT NOT NULL UNIQUE, title TEXT NOT NULL, visits INT "
         "NOT NULL, typed INTEGER NOT NULL, last_visit INTEGER NOT NULL, first_visit INTEGER NOT NULL);",
         "rebuild"},
        {"column made required",
         "CREATE TABLE history (id INTEGER PRIMARY KEY, url TEXT NOT NULL UNIQUE, title TEXT, visits INTEGER NOT "
         "NULL, typed INTEGER NOT NULL, last_visit INTEGER NOT NULL, first_visit INTEGER NOT NULL);",
         "rebuild"},
        {"unique no longer declared",
         "CREATE TABLE history (id INTEGER PRIMARY KEY, url TEXT NOT NULL UNIQUE, title TEXT NOT NULL UNIQUE, "
         "visits INTEGER NOT NULL, typed INTEGER NOT NULL, last_visit INTEGER NOT NULL, first_visit INTEGER NOT "
         "NULL);",
         "rebuild"},
        {"multi-column unique",
         "CREATE TABLE history (id INTEGER PRIMARY KEY, url TEXT NOT NULL UNIQUE, " + columns_tail +
             ", UNIQUE (visits, typed));",
         "rebuild"},
        {"foreign key no longer declared",
         "CREATE TABLE hosts (id INTEGER PRIMARY KEY); CREATE TABLE history (id INTEGER PRIMARY KEY, url TEXT NOT "
         "NULL UNIQUE, title TEXT NOT NULL, visits INTEGER NOT NULL REFERENCES hosts(id), typed INTEGER NOT NULL, "
         "last_visit INTEGER NOT NULL, first_visit INTEGER NOT NULL);",
         "rebuild"},
        {"undeclared column with someone's index",
         current + "ALTER TABLE history ADD COLUMN note TEXT; CREATE INDEX note_idx ON history(note);", "rebuild"},
        {"key type changed",
         "CREATE TABLE history (id TEXT PRIMARY KEY, url TEXT NOT NULL UNIQUE, " + columns_tail + ");",
         "`history`.`id` the key column is TEXT in the file and INTEGER in the declaration"},
        {"key not primary", "CREATE TABLE history (id INTEGER, url TEXT PRIMARY KEY, " + columns_tail + ");",
         "`history`.`id` declared as the key but not the file's primary key"},
        {"primary key wider than the key",
         "CREATE TABLE history (id INTEGER, url TEXT NOT NULL, " + columns_tail + ", PRIMARY KEY (id, url));",
         "`history`.`url` the file's primary key but not the declared key"},
        {"undeclared key column",
         "CREATE TABLE history (id INTEGER, uid INTEGER, url TEXT NOT NULL UNIQUE, " + columns_tail +
             ", PRIMARY KEY (id, uid));",
         "`history`.`uid` the file's primary key is not declared"},
        {"key missing",
         "CREATE TABLE history (uid INTEGER PRIMARY KEY, url TEXT NOT NULL UNIQUE, " + columns_tail + ");",
         "`history`.`id` the declared key column is not in the file"},
        {"refusal wins over an earlier rebuild",
         "CREATE TABLE history (id INTEGER, uid INTEGER, url TEXT NOT NULL, " + columns_tail +
             ", PRIMARY KEY (id, uid), UNIQUE (url, title));",
         "`history`.`uid` the file's primary key is not declared"},
    };
    for (const Case& c : cases) EXPECT_EQ(describe(plan_for(c.fixture)), c.outcome) << c.name;
}

// --- Applying changes to files ----------------------------------------------------

std::vector<std::string> history_schema(RawDb& raw) {
    // NOCASE is needed because a trigger keeps the table name as its author wrote it, such as
    // "History". Automatic indexes have no SQL and are left out. Rowid order shows the order in
    // which the objects were created.
    return raw.rows(
        "SELECT name || ': ' || sql FROM sqlite_master WHERE tbl_name = 'history' COLLATE NOCASE AND sql IS NOT "
        "NULL ORDER BY rowid");
}

TEST(TableApply, InPlaceAddsColumnsWithDefaultsAndTheOwnUniqueIndex) {
    TempDir dir;
    const auto file = dir.file("library.db");
    {
        RawDb raw(file);
        // Three differences at once, each of which can be handled in place: `typed` is missing,
        // `url` lacks its UNIQUE, and `favicon` is not declared.
        raw.exec(
            "CREATE TABLE history (id INTEGER PRIMARY KEY, url TEXT NOT NULL, title TEXT NOT NULL, visits "
            "INTEGER NOT NULL, last_visit INTEGER NOT NULL, first_visit INTEGER NOT NULL, favicon BLOB);"
            "INSERT INTO history VALUES (1, 'https://a.test/', 'A', 3, 30, 10, x'00');");
    }
    std::vector<std::string> traced;
    auto options = library_options(file);
    options.trace = vuro::SharedFn<void(std::string_view)>([&](std::string_view t) { traced.emplace_back(t); });
    ASSERT_TRUE(vp::store_container_open(std::move(options), library_schema(), {}));
    EXPECT_NE(std::ranges::find(traced, "ALTER TABLE \"history\" ADD COLUMN \"typed\" INTEGER NOT NULL DEFAULT 0"),
              traced.end());
    EXPECT_NE(std::ranges::find(traced, "ALTER TABLE \"history\" DROP COLUMN \"favicon\""), traced.end());
    // The DEFAULT in ADD COLUMN already fills the existing rows, so no UPDATE may follow.
    EXPECT_EQ(std::ranges::count_if(traced, [](const std::string& t) { return t.starts_with("UPDATE"); }), 0);
    RawDb raw(file);
    // The added column comes last in the file, after first_visit, although the model declares it
    // fifth. Reading such a table by position would therefore mix up columns.
    EXPECT_EQ(raw.rows("SELECT * FROM history"), std::vector<std::string>{"1|https://a.test/|A|3|30|10|0"});
    // SQLite cannot add a UNIQUE constraint to an existing table, so a unique index under the
    // container's own name takes its place.
    EXPECT_EQ(raw.rows("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'history' ORDER BY name"),
              (std::vector<std::string>{"vuro_idx_history_last_visit", "vuro_uidx_history_url"}));
    // The fingerprint describes the declaration and not the file's layout, so it is the same as
    // for a freshly created table.
    EXPECT_EQ(raw.rows("SELECT fingerprint FROM _vuro_schema WHERE table_name = 'history'"),
              std::vector<std::string>{"3dc2be5d67409070"});
}

TEST(TableApply, RebuildCopiesRowsAndKeepsWhatStillApplies) {
    TempDir dir;
    const auto file = dir.file("library.db");
    {
        RawDb raw(file);
        // The nullable `title` calls for the rebuild, and so does `note`, an undeclared column
        // under an index that is not the container's own. The leftover history_new stands in the
        // way of the name that the rebuild uses for its new table.
        raw.exec(
            "CREATE TABLE history (id INTEGER PRIMARY KEY, url TEXT NOT NULL UNIQUE, title TEXT, visits INTEGER NOT "
            "NULL, last_visit INTEGER NOT NULL, first_visit INTEGER NOT NULL, note TEXT);"
            "INSERT INTO history VALUES (1, 'https://a.test/', NULL, 2, 20, 10, 'n');"
            "INSERT INTO history VALUES (2, 'https://b.test/', 'B', 1, 40, 40, NULL);"
            "CREATE INDEX by_title ON history(title);"
            "CREATE INDEX by_note ON history(note);"
            "CREATE INDEX vuro_idx_history_visits ON history(visits);"
            "CREATE TABLE log (what TEXT);"
            "CREATE TRIGGER logged AFTER INSERT ON History BEGIN INSERT INTO log VALUES (new.url); END;"
            "CREATE TABLE history_new (leftover INTEGER);");
    }
    // The capture has to exist before the open, which is when the warning is logged.
    vuro::LogCapture logs;
    auto container = open_library(file);
    ASSERT_TRUE(container) << container.error().display();
    RawDb raw(file);
    // The NULL title of row 1 becomes an empty text, `note` is gone, and `typed` appears as 0 in
    // its declared place, unlike after an in-place change.
    EXPECT_EQ(raw.rows("SELECT * FROM history ORDER BY id"),
              (std::vector<std::string>{"1|https://a.test/||2|0|20|10", "2|https://b.test/|B|1|0|40|40"}));
    // The index on `title` and the trigger come back with their original text. by_note has lost
    // its column, and vuro_idx_history_visits is no longer planned, so neither returns.
    EXPECT_EQ(history_schema(raw),
              (std::vector<std::string>{
                  std::string("history: ") + kCurrentHistory,
                  "by_title: CREATE INDEX by_title ON history(title)",
                  "logged: CREATE TRIGGER logged AFTER INSERT ON History BEGIN INSERT INTO log VALUES (new.url); END",
                  "vuro_idx_history_last_visit: CREATE INDEX \"vuro_idx_history_last_visit\" ON "
                  "\"history\"(\"last_visit\")",
              }));
    EXPECT_TRUE(raw.rows("SELECT name FROM sqlite_master WHERE name = 'history_new'").empty());
    // Losing an index does not fail the open. The container is usable and reports the loss through
    // its error text and the log.
    EXPECT_EQ((*container)->error_text.get_untracked(),
              std::optional<std::string>("rebuilding `history`: index `by_note` was not re-created: its column "
                                         "`note` is no longer declared"));
    EXPECT_TRUE(logs.contains("index `by_note` was not re-created"));
}

TEST(TableApply, RebuildSwitchesForeignKeysOffAroundItsTransaction) {
    TempDir dir;
    const auto file = dir.file("library.db");
    { RawDb(file).exec("CREATE TABLE history (id INTEGER PRIMARY KEY, url TEXT NOT NULL UNIQUE, title INTEGER);"); }
    std::vector<std::string> traced;
    auto options = library_options(file);
    options.trace = vuro::SharedFn<void(std::string_view)>([&](std::string_view t) { traced.emplace_back(t); });
    auto container = vp::store_container_open(std::move(options), library_schema(), {});
    ASSERT_TRUE(container) << container.error().display();
    // Compares whole statements and gives the position of the first match.
    const auto at = [&](std::string_view text) { return std::ranges::find(traced, text) - traced.begin(); };
    // With foreign keys on, SQLite's DROP TABLE first deletes the rows, which could cascade into
    // tables that refer to them.
    EXPECT_LT(at("PRAGMA foreign_keys = OFF"), at("DROP TABLE \"history\""));
    EXPECT_LT(at("PRAGMA foreign_keys = OFF"), at("BEGIN"));
    // Outside the legacy mode, SQLite's rename also checks the triggers and views in the schema,
    // and at this point those may still name the table that was just dropped.
    EXPECT_LT(at("PRAGMA legacy_alter_table = ON"), at("ALTER TABLE \"history_new\" RENAME TO \"history\""));
    EXPECT_LT(at("ALTER TABLE \"history_new\" RENAME TO \"history\""), at("PRAGMA legacy_alter_table = OFF"));
    // A violation found before COMMIT can still be rolled back.
    EXPECT_LT(at("PRAGMA foreign_key_check"), at("COMMIT"));
    EXPECT_GT(at("PRAGMA foreign_keys = ON"), at("COMMIT"));
    // Columns missing from the file are filled with the literal 0. Existing ones are wrapped in
    // COALESCE so that a NULL cannot break the new NOT NULL, except `url`, which the file already
    // declares NOT NULL.
    EXPECT_NE(std::ranges::find(traced,
                                "INSERT INTO \"history_new\" (\"id\", \"url\", \"title\", \"visits\", \"typed\", "
                                "\"last_visit\", \"first_visit\") SELECT COALESCE(\"id\", 0), \"url\", "
                                "COALESCE(\"title\", ''), 0, 0, 0, 0 FROM \"history\""),
              traced.end());
    bool enabled = false;
    // The setting belongs to a connection, so it has to be asked for through the container; a raw
    // handle would report its own.
    ASSERT_TRUE(vp::with_connection(**container, [&](vp::ConnectionBackend& c) {
        return c.query("PRAGMA foreign_keys", {},
                       [&](const vp::SqlRow& row) { enabled = row.get(0) == vuro::SqlValue::integer(1); });
    }));
    EXPECT_TRUE(enabled);
}

TEST(TableApply, FailedRebuildLeavesTheFileAsItWas) {
    struct Case {
        std::string name;
        std::string fixture;
        std::string message;
        // The default fits failures raised by SQLite itself; only the foreign key check reports a
        // Schema error.
        DbErrorKind kind = DbErrorKind::Driver;
    };
    // Each fixture needs a rebuild because of its `title` column and then fails at a different
    // point. The note pointing at 99 was dangling before, yet the check at the end still counts
    // it. The two equal urls break the new UNIQUE during the copy, which is why the message names
    // history_new. The last fixture holds 'many' where the new STRICT table accepts only integers.
    const std::vector<Case> cases = {
        {"dangling foreign key",
         "CREATE TABLE history (id INTEGER PRIMARY KEY, url TEXT NOT NULL UNIQUE, title INTEGER);"
         "CREATE TABLE notes (h INTEGER REFERENCES history(id)); INSERT INTO notes VALUES (99);",
         "rebuilding `history` leaves 1 row(s) with a dangling foreign key (foreign key: notes row 1 references "
         "missing history); the file is unchanged",
         DbErrorKind::Schema},
        {"duplicate values under a new constraint",
         "CREATE TABLE history (id INTEGER PRIMARY KEY, url TEXT NOT NULL, title INTEGER);"
         "INSERT INTO history VALUES (1, 'same', 1), (2, 'same', 2);",
         "rebuilding `history`: UNIQUE constraint failed: history_new.url in `INSERT INTO \"history_new\" (\"id\", "
         "\"url\", \"title\", \"visits\", \"typed\", \"last_visit\", \"first_visit\") SELECT COALESCE(\"id\", 0), "
         "\"url\", COALESCE(\"title\", ''), 0, 0, 0, 0 FROM \"history\"`"},
        {"text in an integer column",
         "CREATE TABLE history (id INTEGER PRIMARY KEY, url TEXT NOT NULL UNIQUE, title TEXT, visits TEXT);"
         "INSERT INTO history VALUES (1, 'u', 't', 'many');",
         "rebuilding `history`: cannot store TEXT value in INTEGER column history_new.visits in `INSERT INTO "
         "\"history_new\" (\"id\", \"url\", \"title\", \"visits\", \"typed\", \"last_visit\", \"first_visit\") "
         "SELECT COALESCE(\"id\", 0), \"url\", COALESCE(\"title\", ''), COALESCE(\"visits\", 0), 0, 0, 0 FROM "
         "\"history\"`"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const auto file = dir.file("library.db");
        std::vector<std::string> before;
        {
            RawDb raw(file);
            raw.exec(c.fixture);
            // Taken before the container opens the file, in creation order, so a table that was
            // dropped and created again would show up as a difference.
            before = raw.rows("SELECT sql FROM sqlite_master ORDER BY rowid");
        }
        auto container = open_library(file);
        ASSERT_FALSE(container) << c.name;
        EXPECT_EQ(container.error().kind, c.kind) << c.name;
        EXPECT_EQ(container.error().message, c.message) << c.name;
        RawDb raw(file);
        // The schema table and its automatic index are left out because they are created before
        // the rebuild and outlast its failure. Everything else is compared, so a remaining
        // history_new or an already created bookmarks table would be noticed.
        std::vector<std::string> after = raw.rows(
            "SELECT sql FROM sqlite_master WHERE name != '_vuro_schema' AND "
            "name != 'sqlite_autoindex__vuro_schema_1' ORDER BY rowid");
        EXPECT_EQ(after, before) << c.name;
        // A stored fingerprint would let the next open take the file for up to date and skip the
        // sync.
        EXPECT_TRUE(raw.rows("SELECT * FROM _vuro_schema").empty()) << c.name;
    }
}

TEST(TableApply, RefusalWritesNothing) {
    TempDir dir;
    const auto file = dir.file("library.db");
    { RawDb(file).exec("CREATE TABLE history (id TEXT PRIMARY KEY, url TEXT);"); }
    auto container = open_library(file);
    ASSERT_FALSE(container);
    // The complete message is compared here, including the ending that describe cuts off.
    EXPECT_EQ(container.error(),
              (vp::DbError{DbErrorKind::Schema,
                           "`history`.`id`: the key column is TEXT in the file and INTEGER in the declaration; this is "
                           "not a change the container can make to an existing table, and it refuses to open rather "
                           "than guess (a staged migration can make it)"}));
    RawDb raw(file);
    // `url` also lacks its constraints and other columns are missing, but none of that may be
    // repaired once the key is refused.
    EXPECT_EQ(history_schema(raw),
              std::vector<std::string>{"history: CREATE TABLE history (id TEXT PRIMARY KEY, url TEXT)"});
    EXPECT_TRUE(raw.rows("SELECT * FROM _vuro_schema").empty());
}

// The fingerprint row survives the DROP TABLE and still matches the model. The open must therefore
// also look whether the table exists, and create it again together with its index.
TEST(TableApply, MatchingFingerprintOfAVanishedTableStillCreatesIt) {
    TempDir dir;
    const auto file = dir.file("library.db");
    ASSERT_TRUE(open_library(file));
    { RawDb(file).exec("DROP TABLE history"); }
    auto container = open_library(file);
    ASSERT_TRUE(container) << container.error().display();
    RawDb raw(file);
    EXPECT_EQ(history_schema(raw),
              (std::vector<std::string>{std::string("history: ") + kCurrentHistory,
                                        "vuro_idx_history_last_visit: CREATE INDEX \"vuro_idx_history_last_visit\" ON "
                                        "\"history\"(\"last_visit\")"}));
}

TEST(TableApply, FullTextLeftoversAreDroppedOnAnyApply) {
    TempDir dir;
    const auto file = dir.file("library.db");
    {
        RawDb raw(file);
        // The history table needs no change of its own and no fingerprint is stored, so this
        // reaches the apply step with an empty plan. The triggers write to history_fts_keys; one
        // left behind without that table would make later writes to history fail.
        raw.exec(
            "CREATE VIRTUAL TABLE history_fts USING fts5(title);"
            "CREATE TABLE history_fts_keys (k INTEGER);"
            "CREATE TABLE history (id INTEGER PRIMARY KEY, url TEXT NOT NULL UNIQUE, title TEXT NOT NULL, "
            "visits INTEGER NOT NULL, typed INTEGER NOT NULL, last_visit INTEGER NOT NULL, first_visit INTEGER "
            "NOT NULL);"
            "CREATE TRIGGER history_fts_ai AFTER INSERT ON history BEGIN INSERT INTO history_fts_keys VALUES "
            "(new.id); END;"
            "CREATE TRIGGER history_fts_ad AFTER DELETE ON history BEGIN DELETE FROM history_fts_keys; END;"
            "CREATE TRIGGER history_fts_au AFTER UPDATE ON history BEGIN DELETE FROM history_fts_keys; END;");
    }
    ASSERT_TRUE(open_library(file));
    RawDb raw(file);
    // The pattern also covers the shadow tables that FTS5 keeps under the same prefix.
    EXPECT_TRUE(raw.rows("SELECT name FROM sqlite_master WHERE name LIKE 'history_fts%'").empty());
}

}  // namespace
}  // namespace table_sync_test
