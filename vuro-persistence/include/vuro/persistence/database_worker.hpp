// The database worker: one thread ("vuro-persistence") that owns a store
// container for its whole life. It opens the container on its own thread,
// runs the jobs other threads queue for it one after another, in batches of
// at most 32 taken without waiting (the after-batch hooks run once per batch
// that committed a write), and closes the container when it ends. Other
// threads hold only `DatabaseWorker` handles; the queue's sending end lives
// in the state they share, so the worker runs what is queued, flushes and
// ends once the last handle is gone.
//
// A submission never blocks and never fails directly: a refusal (own thread,
// full queue, closed worker) reaches the caller through the same reply slot
// as the job's answer. A job whose failure is Closed or Panicked also ends
// the worker; later submissions are answered with a copy of that error, and
// jobs still queued are dropped, which completes their slots without a value
// ("database worker is closed").
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "vuro/async/cancel_flag.hpp"
#include "vuro/async/reply_slot.hpp"
#include "vuro/base/callables.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/model/undo_history.hpp"
#include "vuro/persistence/db_error.hpp"
#include "vuro/persistence/model_container.hpp"
#include "vuro/persistence/worker_transactions.hpp"

namespace vuro::persist {

inline constexpr std::size_t kWorkerBatchSize = 32;
inline constexpr std::string_view kWorkerLogTarget = "vuro_persistence::worker";

struct WorkerConfig {
    std::string thread_name = "vuro-persistence";
    std::uint64_t capacity = 256;
};

// Run after a batch that committed a write: true keeps the hook, false drops
// it, an error ends the worker.
using WorkerHook = SharedFn<DbResult<bool>(ModelContainer&, std::uint64_t committed_writes)>;

// What every job receives; lives on the worker thread only.
struct WorkerContext {
    std::vector<WorkerHook> hooks;
    Rc<ModelContainer> container;
    std::uint64_t committed_writes = 0;
    std::optional<Rc<UndoHistory>> undo_history;
    bool writes_pending = false;
};

// Answers the caller itself; what it returns is a verdict on the worker: an
// error ends it.
using WorkerJob = OnceFn<DbStatus(WorkerContext&)>;
using WorkerOpen = OnceFn<DbResult<Rc<ModelContainer>>()>;

template <class R>
using JobBody = OnceFn<DbResult<R>(ModelContainer&)>;

DbError query_worker_closed_error();

namespace detail {

struct WorkerState;

// Waits on the calling thread until the slot completes.
template <class V>
std::optional<V> wait_for_reply(ReplySlot<V>& slot);
void park_until(FnRef<bool(const Waker&)> ready);

// Queues the job; a refusal comes back as the error to answer with.
std::optional<DbError> worker_offer(const std::shared_ptr<WorkerState>& state, WorkerJob& job);

// The verdict for the worker: a copy of a Closed or Panicked failure.
template <class R>
DbStatus job_verdict(const DbResult<R>& result) {
    if (result) return {};
    const DbErrorKind kind = result.error().kind;
    if (kind == DbErrorKind::Closed || kind == DbErrorKind::Panicked) return std::unexpected(result.error());
    return {};
}

inline DbError job_cancelled() { return {DbErrorKind::Cancelled, "database read cancelled before execution"}; }
inline DbError job_panicked() { return {DbErrorKind::Panicked, "database operation panicked"}; }

}  // namespace detail

// What a submission hands back: await the answer with `poll` (or block with
// `wait`). Dropping a cancellable handle asks a job that has not started not to run.
template <class R>
class JobHandle {
public:
    JobHandle(ReplySlot<DbResult<R>> slot, CancelFlag cancel, bool cancellable)
        : slot_(std::move(slot)), cancel_(std::move(cancel)), cancellable_(cancellable) {}
    JobHandle(JobHandle&&) noexcept = default;
    JobHandle& operator=(JobHandle&&) noexcept = default;
    ~JobHandle() {
        if (cancellable_) cancel_.set();
    }

    Poll<DbResult<R>> poll(Context& cx) {
        auto polled = slot_.poll(cx);
        if (polled.is_pending()) return Pending{};
        std::optional<DbResult<R>> answer = std::move(polled).take();
        if (!answer) return Poll<DbResult<R>>::ready(std::unexpected(query_worker_closed_error()));
        return Poll<DbResult<R>>::ready(std::move(*answer));
    }

    // Blocks the calling thread until the answer is there.
    DbResult<R> wait() {
        std::optional<DbResult<R>> answer = detail::wait_for_reply(slot_);
        if (!answer) return std::unexpected(query_worker_closed_error());
        return std::move(*answer);
    }

private:
    ReplySlot<DbResult<R>> slot_;
    CancelFlag cancel_;
    bool cancellable_;
};

// The read procedure: cancellation, the read transaction under a panic
// guard, the answer, the verdict.
template <class R>
WorkerJob query_worker_read_job(JobBody<R> body, CancelFlag cancel, SharedReplySender<DbResult<R>> reply,
                                bool cancellable) {
    return [body = std::move(body), cancel = std::move(cancel), reply = std::move(reply),
            cancellable](WorkerContext& context) mutable -> DbStatus {
        DbResult<R> result = std::unexpected(detail::job_cancelled());
        if (!(cancellable && cancel.is_set())) {
            result = contain<DbResult<R>>(kWorkerLogTarget, "a database read stopped",
                                          std::unexpected(detail::job_panicked()),
                                          [&] { return persist_worker_read(*context.container, std::move(body)); });
        }
        DbStatus verdict = detail::job_verdict(result);
        reply.send(std::move(result));
        return verdict;
    };
}

// The edit procedure: like a read, in a write transaction, inside an undo
// group when the worker keeps an undo history (restored when the write fails).
template <class R>
WorkerJob query_worker_edit_job(JobBody<R> edit, bool flag, CancelFlag cancel, SharedReplySender<DbResult<R>> reply,
                                bool cancellable) {
    return [edit = std::move(edit), flag, cancel = std::move(cancel), reply = std::move(reply),
            cancellable](WorkerContext& context) mutable -> DbStatus {
        DbResult<R> result = std::unexpected(detail::job_cancelled());
        if (!(cancellable && cancel.is_set())) {
            result = contain<DbResult<R>>(
                kWorkerLogTarget, "a database edit stopped", std::unexpected(detail::job_panicked()),
                [&]() -> DbResult<R> {
                    std::optional<UndoSnapshot> snapshot;
                    std::optional<UndoGroup> group;
                    if (context.undo_history) {
                        snapshot = store_undo_snapshot(**context.undo_history);
                        group.emplace(store_undo_group_begin(*context.undo_history, "edit"));
                    }
                    DbResult<R> written = persist_worker_write(*context.container, flag, std::move(edit));
                    if (group) store_undo_group_end(*group);
                    const bool committed = written || written.error().kind == DbErrorKind::CommittedRefreshFailed;
                    if (committed) {
                        context.committed_writes += 1;
                        context.writes_pending = true;
                    } else if (snapshot) {
                        store_undo_restore(**context.undo_history, std::move(*snapshot));
                    }
                    return written;
                });
        }
        DbStatus verdict = detail::job_verdict(result);
        reply.send(std::move(result));
        return verdict;
    };
}

class DatabaseWorker {
public:
    // Starts the thread and waits until it has opened the container.
    static DbResult<DatabaseWorker> start(WorkerConfig config, WorkerOpen open);

    // Blocks until the worker has ended; answers why it ended (nothing for a
    // clean end). The worker ends once every handle is gone or a job failed
    // fatally, so a caller that still holds a handle waits for the latter.
    DbStatus wait_closed() const;

    // Queues `body` to run in a read transaction. Reads are normally
    // submitted cancellable.
    template <class R>
    JobHandle<R> submit_read(bool cancellable, JobBody<R> body) const {
        return submit<R>(cancellable, [&](CancelFlag cancel, SharedReplySender<DbResult<R>> reply) {
            return query_worker_read_job<R>(std::move(body), std::move(cancel), std::move(reply), cancellable);
        });
    }

    // Queues `edit` to run in a write transaction; `flag` goes to the
    // transaction observer unchanged.
    template <class R>
    JobHandle<R> submit_edit(bool flag, JobBody<R> edit, bool cancellable = false) const {
        return submit<R>(cancellable, [&](CancelFlag cancel, SharedReplySender<DbResult<R>> reply) {
            return query_worker_edit_job<R>(std::move(edit), flag, std::move(cancel), std::move(reply), cancellable);
        });
    }

    // Queues a checkpoint (`persist_checkpoint`), between two jobs and so
    // outside every transaction; answered once the earlier jobs are done.
    JobHandle<std::monostate> submit_checkpoint() const {
        using Reply = SharedReplySender<DbResult<std::monostate>>;
        return submit<std::monostate>(false, [](CancelFlag, Reply reply) -> WorkerJob {
            return [reply = std::move(reply)](WorkerContext& context) mutable -> DbStatus {
                DbStatus done =
                    contain<DbStatus>(kWorkerLogTarget, "a checkpoint stopped", std::unexpected(detail::job_panicked()),
                                      [&] { return persist_checkpoint(*context.container); });
                const DbStatus verdict = detail::job_verdict(done);
                if (done)
                    reply.send(std::monostate{});
                else
                    reply.send(std::unexpected(std::move(done.error())));
                return verdict;
            };
        });
    }

private:
    explicit DatabaseWorker(std::shared_ptr<detail::WorkerState> state) : state_(std::move(state)) {}

    template <class R, class MakeJob>
    JobHandle<R> submit(bool cancellable, MakeJob&& make_job) const {
        auto [sender, slot] = reply_channel<DbResult<R>>();
        CancelFlag cancel;
        SharedReplySender<DbResult<R>> reply(std::move(sender));
        WorkerJob job = make_job(cancel, reply);
        if (std::optional<DbError> refused = detail::worker_offer(state_, job)) {
            reply.send(std::unexpected(std::move(*refused)));
        }
        return JobHandle<R>(std::move(slot), std::move(cancel), cancellable);
    }

    std::shared_ptr<detail::WorkerState> state_;
};

namespace detail {

template <class V>
std::optional<V> wait_for_reply(ReplySlot<V>& slot) {
    std::optional<std::optional<V>> answer;
    park_until([&](const Waker& waker) {
        auto polled = slot.poll(waker);
        if (polled.is_pending()) return false;
        answer = std::move(polled).take();
        return true;
    });
    return std::move(*answer);
}

}  // namespace detail

}  // namespace vuro::persist
