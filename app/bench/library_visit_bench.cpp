// What the library worker does for one page visit: the visit is recorded
// (one edit job), and the change it makes has the star button's bookmark
// list read again (one read job), for a library of N bookmarks (100, 2,000,
// 10,000, 100,000) and 10,000 history entries in a file on disk. Counters
// report, per visit, the statements the worker ran and the rows they returned:
// past the row cache's 2,048 rows a bookmark store cannot keep the list, and
// every read of it loads each row again, 64 to a statement.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

#include "library/library_queries.hpp"
#include "library/library_store.hpp"
#include "vuro/base/expected.hpp"
#include "vuro/model/store_mutation.hpp"
#include "vuro/persistence/flush.hpp"
#include "vuro/testing/support.hpp"

namespace {

using namespace pellix;
namespace db = vuro::persist;

constexpr std::uint64_t kHistoryEntries = 10'000;
constexpr std::int64_t kNow = 1'765'000'000'000;

// Counts what passes through the container's connection; the worker's
// thread alone touches it, the benchmark reads it between jobs.
struct Tally {
    std::uint64_t statements = 0;
    std::uint64_t rows = 0;
};

class CountingConnection final : public db::ConnectionBackend {
public:
    CountingConnection(std::unique_ptr<db::ConnectionBackend> inner, std::shared_ptr<Tally> tally)
        : inner_(std::move(inner)), tally_(std::move(tally)) {}

    db::DbResult<std::uint64_t> execute(std::string_view sql, std::span<const vuro::SqlValue> params) override {
        tally_->statements += 1;
        return inner_->execute(sql, params);
    }
    db::DbStatus query(std::string_view sql, std::span<const vuro::SqlValue> params, db::RowCallback on_row) override {
        tally_->statements += 1;
        return inner_->query(sql, params, [&](const db::SqlRow& row) {
            tally_->rows += 1;
            on_row(row);
        });
    }
    db::DbStatus begin() override { return inner_->begin(); }
    db::DbStatus commit() override { return inner_->commit(); }
    db::DbStatus rollback() override { return inner_->rollback(); }
    bool in_transaction() const override { return inner_->in_transaction(); }
    db::DbStatus execute_batch(std::string_view sql) override { return inner_->execute_batch(sql); }
    db::DbStatus query_uncached(std::string_view sql, std::span<const vuro::SqlValue> params,
                                db::NamedRowCallback on_row) override {
        tally_->statements += 1;
        return inner_->query_uncached(sql, params, on_row);
    }

private:
    std::unique_ptr<db::ConnectionBackend> inner_;
    std::shared_ptr<Tally> tally_;
};

std::string page(std::uint64_t id) { return fmt::format("https://site{}.example/page/{}", id % 997, id); }

void fill(ModelContainer& c, std::uint64_t bookmarks) {
    auto history = db::persist_container_model_store<HistoryEntry>(c);
    for (std::uint64_t id = 1; id <= kHistoryEntries; ++id) {
        const std::int64_t when = kNow - static_cast<std::int64_t>(id) * 60'000;
        vuro::store_insert(history, "create", vuro::ChangeKind::Insert, id,
                           HistoryEntry{id, page(id), fmt::format("Page {}", id), 1, 0, when, when});
    }
    auto marks = db::persist_container_model_store<Bookmark>(c);
    for (std::uint64_t id = 1; id <= bookmarks; ++id) {
        vuro::store_insert(marks, "create", vuro::ChangeKind::Insert, id,
                           Bookmark{id, fmt::format("https://saved{}.example/{}", id % 499, id),
                                    fmt::format("Saved {}", id), static_cast<std::int64_t>(id - 1), kNow});
    }
}

template <class R>
R answer(db::JobHandle<R> job) {
    auto done = job.wait();
    if (!done) throw std::runtime_error(done.error().display());
    return std::move(*done);
}

void BM_PageVisit(benchmark::State& state) {
    const auto bookmarks = static_cast<std::uint64_t>(state.range(0));
    vuro::testing::TempDir folder;
    auto worker = LibraryWorker::start(
        {}, [file = folder.path() / "library.db"] { return library_container_open(std::filesystem::path(file)); });
    if (!worker) throw std::runtime_error(worker.error().display());
    auto tally = std::make_shared<Tally>();
    answer(worker->submit_edit<std::monostate>(false, [&](ModelContainer& c) -> DbResult<std::monostate> {
        fill(c, bookmarks);
        if (auto flushed = db::persist_container_flush(c); !flushed) return vuro::propagate_error(flushed);
        auto connection = c.connection.borrow_mut();
        *connection = std::make_unique<CountingConnection>(std::move(*connection), tally);
        return std::monostate{};
    }));
    // One visit and read first, so the bookmark list starts as after any earlier visit.
    const auto visit = [&](std::uint64_t n) {
        answer(worker->submit_edit<std::uint64_t>(false, [url = page(n % kHistoryEntries + 1), n](ModelContainer& c) {
            return library_record_visit(c, url, std::nullopt, false, kNow + static_cast<std::int64_t>(n));
        }));
        const auto read = answer(worker->submit_read<std::size_t>(true, [](ModelContainer& c) -> DbResult<std::size_t> {
            auto all = library_bookmarks_by_position(c);
            if (!all) return vuro::propagate_error(all);
            return all->size();
        }));
        if (read != bookmarks) throw std::runtime_error("the bookmark list came back short");
    };
    visit(0);
    const Tally before = *tally;
    std::uint64_t visits = 0;
    for (auto _ : state) visit(++visits);
    const auto per_visit = [&](std::uint64_t count) {
        return benchmark::Counter(static_cast<double>(count) / static_cast<double>(visits));
    };
    state.counters["statements"] = per_visit(tally->statements - before.statements);
    state.counters["rows"] = per_visit(tally->rows - before.rows);
}
BENCHMARK(BM_PageVisit)->Arg(100)->Arg(2'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
