// The database worker's two ways into a container. A read runs its body in
// one read-only snapshot ("PRAGMA query_only = ON", "BEGIN" ... "ROLLBACK")
// with `auto_flush` off and the change label "worker-read", and then proves
// it left the model untouched: a read that recorded a change is answered
// with an error and the caches are rebuilt from the file. A write runs its
// edit in one SQLite transaction that the flushes write into
// (`outer_transaction`), admitted by the transaction observer after "BEGIN"
// and shown its changes before "COMMIT"; a write is answered only after its
// commit. After any failure the file is rolled back and the caches recovered.
//
// States the container cannot vouch for (a snapshot that will not begin or
// end, a failed rollback or recovery) come back as Closed, which ends the
// worker. The connection cell is held for one statement at a time, never
// while a body or an edit runs.
#pragma once

#include <concepts>
#include <string_view>
#include <type_traits>
#include <utility>

#include "vuro/base/expected.hpp"
#include "vuro/model/record_store.hpp"
#include "vuro/persistence/db_error.hpp"
#include "vuro/persistence/flush.hpp"
#include "vuro/persistence/model_container.hpp"
#include "vuro/reactive/batch.hpp"

namespace vuro::persist {

inline constexpr std::string_view kWorkerReadLabel = "worker-read";
inline constexpr std::string_view kReadMutated = "a worker read attempted to mutate model state";

// "COMMIT" and "ROLLBACK" on a connection the caller holds; errors unchanged.
DbStatus persist_execute_commit(ConnectionBackend& connection);
DbStatus persist_execute_rollback(ConnectionBackend& connection);

// The commit step inside a worker's open transaction: a last flush, the
// observer's look at the changes, "COMMIT". It never rolls back itself.
DbStatus persist_worker_commit(ModelContainer& container, bool flag);

// Brings every cache back to the file after a rollback: pending changes
// dropped, observer bookkeeping reset, stores reloaded, relation caches
// cleared, live queries re-run.
DbStatus persist_cache_recover(ModelContainer& container);
// The worker's close-out: empties the record stores and removes the observer.
void persist_container_close(ModelContainer& container);
// Outside any transaction: folds the write-ahead log into the database file
// and empties it ("PRAGMA wal_checkpoint(TRUNCATE)"), so that the file alone
// holds every commit. Fails Busy when a reader kept part of the log.
DbStatus persist_checkpoint(ModelContainer& container);

namespace detail {

// The read's steps around its body.
DbStatus worker_read_begin(ModelContainer& container);
// Ends the snapshot; `clean` says whether `pending` was clean after the body.
DbStatus worker_read_end(ModelContainer& container, bool clean, bool saved_auto_flush);
DbStatus worker_write_begin(ModelContainer& container, bool flag);
// After a failed edit, flush or commit: rollback and recovery; answers the
// error to report, `first` unless the rollback or the recovery failed.
DbError worker_write_abort(ModelContainer& container, DbError first);
// After the commit: the after-commit refresh.
DbStatus worker_write_finish(ModelContainer& container);

template <class T>
struct DbResultValue;
template <class T>
struct DbResultValue<std::expected<T, DbError>> {
    using type = T;
};

}  // namespace detail

// Runs `body(container)` in a read-only snapshot; answers its result.
template <class Body>
requires std::invocable<Body&, ModelContainer&> std::invoke_result_t<Body&, ModelContainer&> persist_worker_read(
    ModelContainer& container, Body body) {
    if (auto begun = detail::worker_read_begin(container); !begun) return propagate_error(begun);
    const bool saved_auto_flush = std::exchange(container.auto_flush, false);
    auto result = store_with_origin(kWorkerReadLabel, [&] { return reactive_batch([&] { return body(container); }); });
    const bool clean = !container.pending.borrow()->has_work();
    if (auto ended = detail::worker_read_end(container, clean, saved_auto_flush); !ended) {
        return propagate_error(ended);
    }
    return result;
}

// Runs `edit(container)` in one write transaction and commits it; answers the
// edit's value once committed and refreshed.
template <class Edit>
requires std::invocable<Edit&, ModelContainer&> std::invoke_result_t<Edit&, ModelContainer&> persist_worker_write(
    ModelContainer& container, bool flag, Edit edit) {
    using Result = std::invoke_result_t<Edit&, ModelContainer&>;
    if (auto begun = detail::worker_write_begin(container, flag); !begun) {
        return propagate_error(begun);
    }
    container.outer_transaction = true;
    Result result = reactive_batch([&]() -> Result {
        Result edited = edit(container);
        if (!edited) return edited;
        if (auto flushed = persist_container_flush(container); !flushed) {
            return propagate_error(flushed);
        }
        return edited;
    });
    if (result) {
        if (auto committed = persist_worker_commit(container, flag); !committed) {
            result = std::unexpected(std::move(committed.error()));
        }
    }
    container.outer_transaction = false;
    if (!result) return std::unexpected(detail::worker_write_abort(container, std::move(result.error())));
    if (auto finished = detail::worker_write_finish(container); !finished) {
        return propagate_error(finished);
    }
    return result;
}

}  // namespace vuro::persist
