// Write and load speed of the persistence layer on a file database, beside
// plain SQLite doing the same work in one transaction: 100,000 history rows
// written through the database worker in edits of 1,000, and 10,000 rows
// loaded into a record store. Counters report rows per second.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>
#include <string>

#include "vuro/model/store_mutation.hpp"
#include "vuro/model/testing/sample_records.hpp"
#include "vuro/persistence/persistence.hpp"
#include "vuro/testing/support.hpp"

namespace {

namespace vp = vuro::persist;
using vuro::testing::HistoryEntry;
using vuro::testing::TempDir;

constexpr std::uint64_t kHistoryRows = 100'000;
// Must divide the history row count evenly, since each edit inserts a full batch: 100,000 / 1,000
// gives 100 edits. A remainder would add rows that the rate does not count.
constexpr std::uint64_t kBatchRows = 1'000;
constexpr std::uint64_t kLoadRows = 10'000;

// Builds the same row for the same id, so the library and plain SQLite write identical data. The
// last visit grows with the id, which makes the highest id the newest row.
HistoryEntry visit(std::uint64_t id) {
    return {id,
            "https://example.test/page/" + std::to_string(id),
            "Page " + std::to_string(id),
            1,
            0,
            1'700'000'000'000 + static_cast<std::int64_t>(id),
            1'700'000'000'000};
}

vp::ConnectionOptions library_options(const std::filesystem::path& db) {
    vp::ConnectionOptions options;
    options.path = db;
    options.busy_timeout_ms = 5000;
    options.wal = true;
    options.foreign_keys = true;
    return options;
}

// The library's container, with the row-cache limit the library sets (2048)
// or with none, for loads that must all stay in memory.
vp::DbResult<vuro::Rc<vp::ModelContainer>> open_library(const std::filesystem::path& db,
                                                        std::uint64_t row_cache_limit = 2048) {
    vp::StoreSchema schema =
        vp::persist_schema_add_model<vuro::testing::Bookmark>(vp::persist_schema_add_model<HistoryEntry>({}));
    auto container = vp::store_container_open(library_options(db), std::move(schema), {});
    // A failed open skips the limit and goes back to the caller as the error it was.
    if (container) vp::set_row_cache_limit(**container, row_cache_limit);
    return container;
}

// Covers the ids from first up to, but not including, first + count. The rows only enter the
// in-memory store here and wait as pending changes; the caller's flush or the worker's write
// transaction puts them into the file.
void insert_batch(vp::ModelContainer& container, std::uint64_t first, std::uint64_t count) {
    auto history = vp::persist_container_model_store<HistoryEntry>(container);
    for (std::uint64_t id = first; id < first + count; ++id) {
        vuro::store_insert(history, "create", vuro::ChangeKind::Insert, id, visit(id));
    }
}

void BM_WorkerWritesHistory(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        TempDir folder;
        // Starting waits until the worker has opened the container, which keeps table creation out
        // of the timed part. The path is captured by value because the open function runs on the
        // worker's thread.
        auto worker = vp::DatabaseWorker::start({}, [db = folder.path() / "library.db"] { return open_library(db); });
        if (!worker) throw std::runtime_error(worker.error().display());
        state.ResumeTiming();
        std::vector<vp::JobHandle<void>> edits;
        for (std::uint64_t first = 1; first <= kHistoryRows; first += kBatchRows) {
            // Captures the first id by value, as the edit may run after the loop has moved on. All
            // 100 edits fit the default queue capacity of 256, so none is refused for a full queue
            // even if the worker has not begun.
            edits.push_back(worker->submit_edit<void>(false, [first](vp::ModelContainer& container) -> vp::DbStatus {
                insert_batch(container, first, kBatchRows);
                return {};
            }));
        }
        // An edit is answered after its write transaction has finished, so waiting for all of them
        // puts every commit inside the timed part.
        for (auto& edit : edits) {
            if (!edit.wait()) throw std::runtime_error("edit failed");
        }
        state.PauseTiming();  // the worker closes on its own thread once its handle goes
        edits.clear();
        // Assigning an error destroys the only worker handle, which is what lets the worker thread
        // flush and end.
        worker = vp::db_fail(vp::DbErrorKind::Closed, "done");
        // The next pass begins by pausing, which needs a running timer.
        state.ResumeTiming();
    }
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(kHistoryRows * state.iterations()), benchmark::Counter::kIsRate);
}

// The anchor: the same rows with one prepared INSERT in one transaction.
void plain_insert(sqlite3* db, std::uint64_t rows) {
    // One transaction around all rows avoids a commit per row, which would otherwise dominate the
    // time.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO history (id, url, title, visits, typed, last_visit, first_visit) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)",
                       -1, &insert, nullptr);
    for (std::uint64_t id = 1; id <= rows; ++id) {
        const HistoryEntry entry = visit(id);
        // Parameters count from 1 and must follow the column order of the INSERT text above.
        sqlite3_bind_int64(insert, 1, static_cast<sqlite3_int64>(entry.id));
        sqlite3_bind_text(insert, 2, entry.url.c_str(), static_cast<int>(entry.url.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, entry.title.c_str(), static_cast<int>(entry.title.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 4, entry.visits);
        sqlite3_bind_int64(insert, 5, entry.typed);
        sqlite3_bind_int64(insert, 6, entry.last_visit);
        sqlite3_bind_int64(insert, 7, entry.first_visit);
        if (sqlite3_step(insert) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
        // A statement that has finished must be reset before it is bound and stepped again; the
        // next pass then overwrites all seven values.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

void BM_PlainSqliteInserts(benchmark::State& state) {
    const auto rows = static_cast<std::uint64_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        TempDir folder;
        { auto created = open_library(folder.path() / "library.db"); }  // the same table, indexes and pragmas
        sqlite3* db = nullptr;
        sqlite3_open((folder.path() / "library.db").c_str(), &db);
        // The synchronous setting belongs to a connection and is not kept in the file, so this
        // second connection has to set it itself.
        sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        plain_insert(db, rows);
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(rows * state.iterations()), benchmark::Counter::kIsRate);
}

void BM_LoadRowsIntoStore(benchmark::State& state) {
    TempDir folder;
    {
        auto container = open_library(folder.path() / "library.db");
        insert_batch(**container, 1, kLoadRows);
        // Puts the rows into the file before the scope closes this container, so the one opened
        // next has to read them from there.
        if (!vp::persist_container_flush(**container)) throw std::runtime_error("flush");
    }
    // The usual limit of 2,048 cached rows is below the 10,000 loaded here, so the store could not
    // be relied on to keep them all for the length check at the end.
    auto container = open_library(folder.path() / "library.db", vp::kNoRowCacheLimit);
    if (!container) throw std::runtime_error(container.error().display());
    const auto history = vp::persist_container_model_store<HistoryEntry>(**container);
    std::vector<vuro::RecordKey> keys;
    for (vuro::RecordKey key = 1; key <= kLoadRows; ++key) keys.push_back(key);
    for (auto _ : state) {
        state.PauseTiming();
        // Empties the store outside the timed part, so each pass reads every row from the file
        // instead of finding it in memory.
        vuro::store_clear(history);
        state.ResumeTiming();
        if (!vp::load_rows(**container, history.store_id, keys)) throw std::runtime_error("load");
    }
    if (vuro::store_len(history) != kLoadRows) throw std::runtime_error("short load");
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(kLoadRows * state.iterations()), benchmark::Counter::kIsRate);
}

// A write of 100 rows from its commit to the id-list change of a live query
// over 100,000 history rows, newest visit first: the flush commits the rows
// and refreshes the query it touched. Staging the rows is not timed.
void BM_LiveQueryAfterWrite(benchmark::State& state) {
    TempDir folder;
    auto container = open_library(folder.path() / "library.db");
    if (!container) throw std::runtime_error(container.error().display());
    insert_batch(**container, 1, kHistoryRows);
    if (!vp::persist_container_flush(**container)) throw std::runtime_error("flush");
    vp::QuerySpec newest{std::nullopt, {}, {{"last_visit", false, false}}};
    auto query = vp::live_query<HistoryEntry>(**container, std::move(newest));
    // Ids continue after the existing rows: the first pass adds 100,001 to 100,100. Their visits
    // are newer than all others, so they enter at the head of the query, and the table grows by
    // 100 rows a pass.
    std::uint64_t next = kHistoryRows + 1;
    for (auto _ : state) {
        state.PauseTiming();
        insert_batch(**container, next, 100);
        next += 100;
        const std::uint64_t before = query->version.get_untracked();
        state.ResumeTiming();
        if (!vp::persist_container_flush(**container)) throw std::runtime_error("flush");
        // Exactly one step is expected: the 100 rows of a flush must reach the query as a single
        // change, neither one per row nor none.
        if (query->version.get_untracked() != before + 1) throw std::runtime_error("no change");
    }
    // A plain count, not a rate: the ids the query holds after the last pass.
    state.counters["ids"] = static_cast<double>(query->state.borrow()->ids.size());
}

BENCHMARK(BM_LiveQueryAfterWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
// Wall-clock time matters most here, because the writing happens on the worker's thread and the
// CPU time of the benchmark thread would leave it out.
BENCHMARK(BM_WorkerWritesHistory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainSqliteInserts)->Arg(kHistoryRows)->Arg(kLoadRows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadRowsIntoStore)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
