/*
 * Runs jobs on a database worker and checks both what each job answers and what the file then
 * holds. A test submits a job, waits on its handle for the reply, then looks at the file through a
 * raw connection of its own, or at the worker's caches through a read job. Where the state of the
 * queue matters, a first edit parks the worker on a latch until everything else has been
 * submitted. The write path is also called directly on the test's thread, with an observer
 * attached, and the last test puts the file on a disk that can be filled.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <numeric>
#include <thread>

#include "full_disk_vfs.hpp"
#include "library_fixture.hpp"
#include "vuro/async/thread.hpp"
#include "vuro/persistence/committed_refresh.hpp"
#include "vuro/persistence/database_worker.hpp"
#include "vuro/persistence/relations.hpp"

namespace worker_test {
namespace {

using namespace persist_test;
using vp::DatabaseWorker;
using vp::DbErrorKind;
using vp::ModelContainer;

// The closure owns its copy of the path, so it stays usable after the caller's argument is gone.
vp::WorkerOpen library_opener(std::optional<std::filesystem::path> path = std::nullopt) {
    return [path = std::move(path)]() { return open_library(path); };
}

// Throws on a failed start, because gtest's ASSERT macros work only in functions returning void;
// the exception fails the running test.
DatabaseWorker start_library(std::optional<std::filesystem::path> path = std::nullopt, vp::WorkerConfig config = {}) {
    auto worker = DatabaseWorker::start(std::move(config), library_opener(std::move(path)));
    if (!worker) throw std::runtime_error(worker.error().display());
    return std::move(*worker);
}

// Leaves the insert unflushed: the write around the job stores and commits it. The id is returned
// so that a reply can be matched to its edit.
vp::DbResult<std::uint64_t> record_visit(ModelContainer& container, std::uint64_t id) {
    insert(vp::persist_container_model_store<HistoryEntry>(container), visit(id));
    return id;
}

vp::JobBody<std::uint64_t> visit_edit(std::uint64_t id) {
    return [id](ModelContainer& container) { return record_visit(container, id); };
}

// An edit that holds the worker until the test lets it go.
vp::JobBody<void> hold(std::latch& started, std::latch& release) {
    // Both latches are captured by reference and must outlive the job. Wait on `started` before
    // relying on the worker being busy, and count `release` down before waiting on this job's
    // handle, or the test hangs.
    return [&](ModelContainer&) -> vp::DbStatus {
        started.count_down();
        release.wait();
        return {};
    };
}

// Opens a new connection on each call, so it sees committed rows only, never the worker's caches
// or an open transaction. Rows arrive as text, hence the parsing.
std::vector<std::int64_t> filed_ids(const std::filesystem::path& file) {
    RawDb raw(file);
    std::vector<std::int64_t> ids;
    for (const std::string& row : raw.rows("SELECT id FROM history ORDER BY id")) ids.push_back(std::stoll(row));
    return ids;
}

TEST(DatabaseWorker, RunsJobsInOrderOnItsThreadAndRepliesReachTheCaller) {
    DatabaseWorker worker = start_library();
    // Needs no lock: the jobs append to it on the worker's single thread, and the test reads it
    // only after every edit has answered.
    auto order = std::make_shared<std::vector<std::uint64_t>>();
    std::vector<vp::JobHandle<std::uint64_t>> edits;
    for (std::uint64_t id = 1; id <= 40; ++id) {
        edits.push_back(worker.submit_edit<std::uint64_t>(false, [id, order](ModelContainer& container) {
            order->push_back(id);
            return record_visit(container, id);
        }));
    }
    auto name = worker.submit_read<std::string>(
        true, [](ModelContainer&) -> vp::DbResult<std::string> { return vuro::current_thread_name(); });
    // Submitted behind the 40 edits, so an answer of 40 also shows that a read waits for the edits
    // queued before it.
    auto count = worker.submit_read<std::uint64_t>(true, [](ModelContainer& container) -> vp::DbResult<std::uint64_t> {
        return vuro::store_len(vp::persist_container_model_store<HistoryEntry>(container));
    });
    for (std::uint64_t id = 1; id <= 40; ++id) EXPECT_EQ(edits[id - 1].wait(), id);
    EXPECT_EQ(name.wait(), "v-persistence");
    EXPECT_EQ(count.wait(), 40u);
    std::vector<std::uint64_t> expected(40);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(*order, expected);
}

TEST(DatabaseWorker, AWriteIsAnsweredOnlyOnceItIsCommittedInTheFile) {
    TempDir dir;
    const auto file = dir.path() / "library.db";
    DatabaseWorker worker = start_library(file);
    // The file is read right after each reply: once edit 3 answers there must be exactly 3 rows,
    // while a reply sent ahead of its commit could show 2.
    for (std::uint64_t id = 1; id <= 5; ++id) {
        ASSERT_EQ(worker.submit_edit(false, visit_edit(id)).wait(), id);
        EXPECT_EQ(filed_ids(file).size(), id);
    }
    // WAL mode is recorded in the database file itself, which is why this separate connection
    // reports it.
    RawDb raw(file);
    EXPECT_EQ(raw.rows("PRAGMA journal_mode"), std::vector<std::string>{"wal"});
}

TEST(DatabaseWorker, AFailedEditRollsBackTheFileAndTheCaches) {
    TempDir dir;
    const auto file = dir.path() / "library.db";
    DatabaseWorker worker = start_library(file);
    ASSERT_TRUE(worker.submit_edit(false, visit_edit(1)).wait());
    auto failed = worker.submit_edit<void>(false, [](ModelContainer& container) -> vp::DbStatus {
        auto history = vp::persist_container_model_store<HistoryEntry>(container);
        insert(history, visit(2));
        set_title(history, 1, "changed");
        // Sends the insert and the new title to SQLite before the job fails, so the rollback has
        // to undo executed statements and not merely drop pending edits.
        if (auto flushed = vp::persist_container_flush(container); !flushed) return flushed;
        return vp::db_fail(DbErrorKind::Deny, "no");
    });
    EXPECT_EQ(failed.wait().error(), (vp::DbError{DbErrorKind::Deny, "no"}));
    EXPECT_EQ(filed_ids(file), std::vector<std::int64_t>{1});
    // Decodes the cached rows instead of counting them: comparing with visit(1) catches a
    // surviving row 2 and also the title "changed" left on row 1.
    auto seen = worker.submit_read<std::vector<HistoryEntry>>(true, [](ModelContainer& container) {
        auto history = vp::persist_container_model_store<HistoryEntry>(container);
        std::vector<HistoryEntry> records;
        for (auto& [key, row] : vuro::store_rows(history))
            records.push_back(*vp::model_row_decode<HistoryEntry>(vp::SqlRow(row)));
        return vp::DbResult<std::vector<HistoryEntry>>(records);
    });
    EXPECT_EQ(seen.wait(), std::vector<HistoryEntry>{visit(1)});
}

TEST(DatabaseWorker, AReadThatChangesTheModelFailsAndIsUndone) {
    TempDir dir;
    const auto file = dir.path() / "library.db";
    DatabaseWorker worker = start_library(file);
    ASSERT_TRUE(worker.submit_edit(false, visit_edit(1)).wait());
    // The body itself succeeds and returns 2; the error comes from the worker, which finds that a
    // read has changed the model.
    auto mutated =
        worker.submit_read<std::uint64_t>(true, [](ModelContainer& container) { return record_visit(container, 2); });
    EXPECT_EQ(mutated.wait().error(), (vp::DbError{DbErrorKind::Driver, std::string(vp::kReadMutated)}));
    // Goes around the model with plain SQL, so here the connection has to refuse the change.
    auto failing = worker.submit_read<void>(true, [](ModelContainer& container) -> vp::DbStatus {
        auto wrote = vp::with_connection(container,
                                         [](vp::ConnectionBackend& c) { return c.execute("DELETE FROM history", {}); });
        if (!wrote) return std::unexpected(wrote.error());
        return {};
    });
    EXPECT_EQ(failing.wait().error().kind, DbErrorKind::Driver);  // query-only refuses the write
    // Checks for leftovers of both failed reads: the insert of 2 would show as a second row or as
    // pending work, and the delete as a missing row.
    auto state = worker.submit_read<std::pair<std::uint64_t, bool>>(true, [](ModelContainer& container) {
        return vp::DbResult<std::pair<std::uint64_t, bool>>(
            std::pair{vuro::store_len(vp::persist_container_model_store<HistoryEntry>(container)),
                      container.pending.borrow()->has_work()});
    });
    EXPECT_EQ(state.wait(), (std::pair<std::uint64_t, bool>{1, false}));
    ASSERT_TRUE(worker.submit_edit(false, visit_edit(3)).wait());  // write mode is back
    EXPECT_EQ(filed_ids(file), (std::vector<std::int64_t>{1, 3}));
}

TEST(DatabaseWorker, RefusalsComeThroughTheReplySlot) {
    // With a capacity of 2 and the worker held, the two submissions after the held edit are
    // accepted and the third is refused.
    DatabaseWorker worker = start_library({}, {"vuro-persistence", 2});
    std::latch started(1);
    std::latch release(1);
    auto held = worker.submit_edit(false, hold(started, release));
    started.wait();
    // Atomic because the job would set it on the worker's thread.
    std::atomic<bool> cancelled_ran = false;
    {
        // The handle is dropped at the end of this block while the job is still queued, which
        // cancels it.
        auto cancelled = worker.submit_read<void>(true, [&](ModelContainer&) -> vp::DbStatus {
            cancelled_ran = true;
            return {};
        });
    }
    // Waiting here for a queued job would block the one thread able to run it, so the nested
    // submission must be answered with an error at once.
    auto own_queue = worker.submit_edit<vp::DbError>(false, [worker](ModelContainer&) -> vp::DbResult<vp::DbError> {
        return worker.submit_read<void>(true, [](ModelContainer&) { return vp::DbStatus{}; }).wait().error();
    });
    // Waited on before the release: a refusal has to arrive without the worker's help, since the
    // worker is still held.
    auto full = worker.submit_read<void>(true, [](ModelContainer&) { return vp::DbStatus{}; });
    EXPECT_EQ(full.wait().error(), (vp::DbError{DbErrorKind::Busy, "database worker queue is full"}));
    release.count_down();
    EXPECT_TRUE(held.wait());
    EXPECT_EQ(own_queue.wait(),
              (vp::DbError{DbErrorKind::Driver, "a database worker cannot submit work to its own queue"}));
    // Meaningful only after `own_queue` has answered: that job was queued later, so the cancelled
    // read's turn has already passed.
    EXPECT_FALSE(cancelled_ran);
}

TEST(DatabaseWorker, APanickingJobEndsTheWorker) {
    DatabaseWorker worker = start_library();
    std::latch started(1);
    std::latch release(1);
    // Keeps the worker busy until both later jobs are queued. Otherwise the panic could end the
    // worker before `lost` is submitted, and `lost` would get a different error.
    auto held = worker.submit_edit(false, hold(started, release));
    started.wait();
    auto panicked = worker.submit_edit<void>(false, [](ModelContainer&) -> vp::DbStatus { vuro::panic("boom"); });
    auto lost = worker.submit_read<void>(true, [](ModelContainer&) { return vp::DbStatus{}; });
    release.count_down();
    const vp::DbError expected{DbErrorKind::Panicked, "database operation panicked"};
    EXPECT_EQ(panicked.wait().error(), expected);
    EXPECT_EQ(lost.wait().error(), vp::query_worker_closed_error());
    // Waits for the worker to end, so the submission below surely meets a closed worker. It gets
    // the panic's error, while the job already queued got the plain closed error.
    EXPECT_EQ(worker.wait_closed().error(), expected);
    EXPECT_EQ(worker.submit_read<void>(true, [](ModelContainer&) { return vp::DbStatus{}; }).wait().error(), expected);
}

// A failed start is returned as an error in each case: a capacity of 0, an opener's own error
// passed on unchanged, and a panic in the opener turned into a Panicked error.
TEST(DatabaseWorker, StartFailures) {
    EXPECT_EQ(DatabaseWorker::start({"vuro-persistence", 0}, library_opener()).error(),
              (vp::DbError{DbErrorKind::Busy, "worker capacity must be positive"}));
    EXPECT_EQ(DatabaseWorker::start(
                  {}, [] { return vp::DbResult<vuro::Rc<ModelContainer>>(vp::db_fail(DbErrorKind::Schema, "bad")); })
                  .error(),
              (vp::DbError{DbErrorKind::Schema, "bad"}));
    EXPECT_EQ(
        DatabaseWorker::start({}, []() -> vp::DbResult<vuro::Rc<ModelContainer>> { vuro::panic("open"); }).error(),
        (vp::DbError{DbErrorKind::Panicked, "database worker failed during open"}));
}

TEST(DatabaseWorker, QueuedJobsStillRunWhenTheLastHandleGoes) {
    TempDir dir;
    const auto file = dir.path() / "library.db";
    // Declared outside the block so the handles outlive the worker's: dropping a job's handle
    // would cancel the job.
    std::vector<vp::JobHandle<std::uint64_t>> edits;
    {
        DatabaseWorker worker = start_library(file);
        for (std::uint64_t id = 1; id <= 10; ++id) edits.push_back(worker.submit_edit(false, visit_edit(id)));
    }
    for (std::uint64_t id = 1; id <= 10; ++id) EXPECT_EQ(edits[id - 1].wait(), id);
    EXPECT_EQ(filed_ids(file).size(), 10u);
}

}  // namespace
}  // namespace worker_test

namespace worker_test {
namespace {

// Admits or refuses writes, records what it is shown, and can leave an edit
// pending behind the commit, as a misbehaving observer might.
class Observer : public vp::TransactionObserver {
public:
    bool refuse = false;
    std::function<void()> at_commit;
    std::vector<vp::ObservedChange> shown;

    // A failure here ends the write before its body has run.
    vp::DbStatus on_begin(vp::ConnectionBackend&, bool) override {
        if (refuse) return vp::db_fail(DbErrorKind::Deny, "not now");
        return {};
    }
    vp::DbResult<vp::ObserverResult> on_commit(vp::ConnectionBackend&, bool,
                                               std::span<const vp::ObservedChange> changes) override {
        // Copied, because the span only refers to changes owned by the caller.
        shown.assign(changes.begin(), changes.end());
        if (at_commit) at_commit();
        return vp::ObserverResult(std::vector<std::string>{"history"});
    }
};

TEST(WorkerWrite, TheObserverAdmitsSeesAndIsAnsweredAfterTheCommit) {
    Library lib;
    auto observer = std::make_shared<Observer>();
    lib.container->observer.replace(observer);
    bool ran = false;
    observer->refuse = true;
    // Runs on the test's own thread against the library's container, with no worker or queue
    // involved.
    auto refused = vp::persist_worker_write(*lib.container, false, [&](ModelContainer&) -> vp::DbStatus {
        ran = true;
        return {};
    });
    EXPECT_EQ(refused.error(), (vp::DbError{DbErrorKind::Deny, "not now"}));
    EXPECT_FALSE(ran);

    observer->refuse = false;
    auto written =
        vp::persist_worker_write(*lib.container, true, [&](ModelContainer& c) { return record_visit(c, 1); });
    EXPECT_EQ(written, 1u);
    ASSERT_EQ(observer->shown.size(), 1u);
    EXPECT_EQ(observer->shown[0].kind, vp::ChangeKind::upserted());
    EXPECT_FALSE(lib.container->refresh_flag);
    EXPECT_FALSE(lib.container->outer_transaction);

    // Inserts visit 2 from inside the observer's commit call, so an edit is pending when the
    // refresh after the commit starts, and the refresh refuses to run over it.
    observer->at_commit = [&] { insert(lib.history, visit(2)); };
    auto late = vp::persist_worker_write(*lib.container, false, [&](ModelContainer& c) { return record_visit(c, 3); });
    const std::string deny = "Deny: " + std::string(vp::kRefreshBeforeEdits);
    // The kind tells the caller that the commit stood and only the refresh failed; the refresh's
    // own error is carried as text.
    EXPECT_EQ(late.error(), (vp::DbError{DbErrorKind::CommittedRefreshFailed, deny}));
    EXPECT_EQ(lib.container->error_text.get_untracked(), "CommittedRefreshFailed: " + deny);
    EXPECT_EQ(lib.count("history"), 2);  // 1 and 3 are committed
    // Still set, unlike after the successful write above, because the refresh has not been done.
    EXPECT_TRUE(lib.container->refresh_flag);

    vp::persist_container_close(*lib.container);
    EXPECT_FALSE(lib.container->observer.borrow()->has_value());
    EXPECT_EQ(vuro::store_len(lib.history), 0u);
}

TEST(DatabaseWorker, AnEditTheFullDiskRefusesFailsAloneAndTheNextOneWritesOnceThereIsRoom) {
    FullDisk& disk = FullDisk::get();
    TempDir dir;
    const auto file = dir.path() / "library.db";
    // Only the worker's connection goes through the disk that can fill up; the test's own checks
    // open the plain path.
    DatabaseWorker worker = start_library(FullDisk::path(file));
    ASSERT_TRUE(worker.submit_edit(false, visit_edit(1)).wait());
    // Counts rows through a read job, so it reports the worker's caches and not the file.
    const auto held = [&] {
        return worker
            .submit_read<std::uint64_t>(
                true,
                [](ModelContainer& container) -> vp::DbResult<std::uint64_t> {
                    return vuro::store_len(vp::persist_container_model_store<HistoryEntry>(container));
                })
            .wait();
    };

    disk.fill();
    // Two refusals in a row show that the first left nothing behind that changes how the next edit
    // fails.
    for (std::uint64_t id : {2, 3}) {
        auto refused = worker.submit_edit(false, visit_edit(id)).wait();
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().kind, DbErrorKind::Driver) << refused.error().display();
        EXPECT_EQ(held(), 1u);  // the caches are what the file holds
    }
    disk.free();
    EXPECT_EQ(worker.submit_edit(false, visit_edit(4)).wait(), 4u);
    // Visits 1 and 4: the refused 2 and 3 are not retried once there is room.
    EXPECT_EQ(held(), 2u);
    EXPECT_EQ(filed_ids(file), (std::vector<std::int64_t>{1, 4}));
    RawDb raw(file);
    EXPECT_EQ(raw.rows("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

}  // namespace
}  // namespace worker_test
