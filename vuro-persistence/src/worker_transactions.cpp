/*
 * Carries out the steps of read and write transactions on a container, and also closes it and
 * checkpoints its log. Pending changes are flushed before a transaction opens, and again before a
 * write commits. A write needs the observer's consent to start, then ends in commit and refresh or
 * in abort and a reload of the caches. A read runs with SQLite's query_only switched on and ends
 * in ROLLBACK. Where a failed step leaves the container's state in doubt, the error kind is
 * Closed.
 */
#include "vuro/persistence/worker_transactions.hpp"

#include <string>

#include "vuro/base/expected.hpp"
#include "vuro/persistence/committed_refresh.hpp"
#include "vuro/persistence/live_query_refresh.hpp"
#include "vuro/persistence/relations.hpp"
#include "vuro/persistence/transaction_observer.hpp"

namespace vuro::persist {

namespace {

DbStatus run_container_sql(ModelContainer& container, std::string_view sql) {
    auto done = with_connection(container, [&](ConnectionBackend& connection) { return connection.execute(sql, {}); });
    if (!done) return propagate_error(done);
    return {};
}

DbStatus run_batch(ModelContainer& container, std::string_view sql) {
    return with_connection(container, [&](ConnectionBackend& connection) { return connection.execute_batch(sql); });
}

// A state the container cannot vouch for: Closed, naming what failed.
DbError closed_because(std::string_view what, const DbError& inner) {
    return DbError{DbErrorKind::Closed, std::string(what) + inner.display()};
}

}  // namespace

DbStatus persist_execute_commit(ConnectionBackend& connection) {
    auto done = connection.execute("COMMIT", {});
    if (!done) return propagate_error(done);
    return {};
}

DbStatus persist_execute_rollback(ConnectionBackend& connection) {
    auto done = connection.execute("ROLLBACK", {});
    if (!done) return propagate_error(done);
    return {};
}

// Drops the pending changes and the observer's list, then reads the tables back. auto_flush is off
// while this runs and gets its old value back on both paths.
DbStatus persist_cache_recover(ModelContainer& container) {
    const bool saved_auto_flush = std::exchange(container.auto_flush, false);
    container.pending.replace(ChangeSet{});
    persist_observer_reset(container);
    auto reloaded = persist_reload_tables(container, std::nullopt);
    // Runs before the result is checked, so the relation caches are emptied even when the reload
    // failed.
    persist_clear_relation_caches(container);
    if (!reloaded) {
        container.auto_flush = saved_auto_flush;
        return std::unexpected(closed_because("transaction cache recovery failed: ", reloaded.error()));
    }
    persist_refresh_all(container);
    container.auto_flush = saved_auto_flush;
    return {};
}

// The order matters: the observer must hear of the flushed changes, and its refusal must come
// while the transaction is still open. A failure returns without a rollback, which is the work of
// worker_write_abort.
DbStatus persist_worker_commit(ModelContainer& container, bool flag) {
    if (auto flushed = persist_container_flush(container); !flushed) return flushed;
    auto told = with_connection(
        container, [&](ConnectionBackend& connection) { return persist_observer_commit(container, connection, flag); });
    if (!told) return told;
    return run_container_sql(container, "COMMIT");
}

void persist_container_close(ModelContainer& container) {
    {
        auto bindings = container.bindings.borrow();
        for (const auto& [store_id, binding] : *bindings) binding.clear_store();
    }
    // Moves the observer out of the slot; this handle to it is released when the function ends,
    // after the stores are cleared.
    std::optional<Rc<TransactionObserver>> observer = container.observer.replace(std::nullopt);
}

DbStatus persist_checkpoint(ModelContainer& container) {
    // The row is (busy, log frames, frames checkpointed); busy 1 means a
    // reader kept the log from being emptied.
    bool busy = false;
    auto done = with_connection(container, [&](ConnectionBackend& connection) {
        return connection.query("PRAGMA wal_checkpoint(TRUNCATE)", {},
                                [&](const SqlRow& row) { busy = row.get(0) == SqlValue::integer(1); });
    });
    if (!done) return done;
    // The query itself succeeds when a reader is in the way, so the busy column has to be turned
    // into an error here.
    if (busy) return std::unexpected(DbError{DbErrorKind::Busy, "the write-ahead log is in use"});
    return {};
}

namespace detail {

// The flush writes, so it must come before query_only is on. A plain BEGIN in SQLite is deferred:
// the first read fixes the snapshot, not this call.
DbStatus worker_read_begin(ModelContainer& container) {
    if (auto flushed = persist_container_flush(container); !flushed) return flushed;
    if (auto query_only = run_batch(container, "PRAGMA query_only = ON"); !query_only) return query_only;
    if (auto begun = run_container_sql(container, "BEGIN"); !begun) {
        return std::unexpected(closed_because("could not begin read snapshot: ", begun.error()));
    }
    return {};
}

DbStatus worker_read_end(ModelContainer& container, bool clean, bool saved_auto_flush) {
    if (auto ended = run_container_sql(container, "ROLLBACK"); !ended) {
        return std::unexpected(closed_because("could not end read snapshot: ", ended.error()));
    }
    if (auto restored = run_batch(container, "PRAGMA query_only = OFF"); !restored) {
        return std::unexpected(closed_because("could not restore write mode: ", restored.error()));
    }
    if (clean) {
        container.auto_flush = saved_auto_flush;
        return {};
    }
    // When clean is false the caches are reloaded from the file, and the caller gets an error even
    // if that succeeds.
    if (auto recovered = persist_cache_recover(container); !recovered) return recovered;
    container.auto_flush = saved_auto_flush;
    return db_fail(DbErrorKind::Driver, std::string(kReadMutated));
}

DbStatus worker_write_begin(ModelContainer& container, bool flag) {
    // Changes already pending are written before BEGIN, so they are not part of the new
    // transaction.
    if (auto flushed = persist_container_flush(container); !flushed) return flushed;
    if (auto begun = run_container_sql(container, "BEGIN"); !begun) return begun;
    auto admitted = with_connection(
        container, [&](ConnectionBackend& connection) { return persist_observer_begin(container, connection, flag); });
    if (admitted) return {};
    // BEGIN is already in force when the observer refuses, so it is undone here. The caller gets
    // the observer's error unless the rollback fails too.
    if (auto rolled_back = run_container_sql(container, "ROLLBACK"); !rolled_back) {
        return std::unexpected(closed_because("transaction admission rollback failed: ", rolled_back.error()));
    }
    return admitted;
}

// Returns the error to report: first when rollback and reload both worked, otherwise a Closed
// error that tells what failed.
DbError worker_write_abort(ModelContainer& container, DbError first) {
    persist_observer_reset(container);
    // A disk that filled up under the commit has had SQLite roll the
    // transaction back already; the caches still go back to the file.
    const bool open =
        with_connection(container, [](ConnectionBackend& connection) { return connection.in_transaction(); });
    // SQLite reports an error for ROLLBACK outside a transaction, so it is skipped when none is
    // open.
    if (auto rolled_back = open ? run_container_sql(container, "ROLLBACK") : DbStatus{}; !rolled_back) {
        return closed_because("transaction rollback failed: ", rolled_back.error());
    }
    if (auto recovered = persist_cache_recover(container); !recovered) return std::move(recovered.error());
    return first;
}

DbStatus worker_write_finish(ModelContainer& container) { return persist_refresh_after_commit(container); }

}  // namespace detail

}  // namespace vuro::persist
