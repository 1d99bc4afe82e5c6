/*
 * Runs a database container on a thread of its own and feeds it jobs through a bounded queue.
 * Starting blocks until the container is open or has failed to open; after that the thread runs
 * jobs in batches, with hooks after a batch that wrote. The thread holds the shared state only
 * weakly, so dropping the last owner destroys the sender, which lets the loop drain the queue,
 * flush and end. Closing records the outcome and answers those waiting for it. Where both locks
 * are needed, the state's is taken before the queue's.
 */
#include "vuro/persistence/database_worker.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "vuro/async/thread.hpp"
#include "vuro/base/expected.hpp"
#include "vuro/persistence/flush.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro::persist {

namespace detail {

// The worker's queue types are held by WorkerState, which a header names, so
// they live in detail rather than the anonymous namespace.

// The bounded job queue. Sends never wait; once the sending end is gone the
// queue still delivers what it holds before it reports the disconnection.
struct JobQueue {
    std::mutex lock;
    std::condition_variable ready;
    std::deque<WorkerJob> jobs;
    std::uint64_t capacity = 0;
    // Both flags change only under the lock, so a receiver about to sleep cannot miss the sender's
    // end.
    bool sender_gone = false;
    bool receiver_gone = false;
};

enum class Offer : std::uint8_t { Accepted, Full, Disconnected };

class QueueSender {
public:
    explicit QueueSender(std::shared_ptr<JobQueue> queue) : queue_(std::move(queue)) {}
    QueueSender(QueueSender&&) noexcept = default;
    QueueSender& operator=(QueueSender&&) noexcept = default;
    ~QueueSender() {
        // A moved-from sender has no queue and must not report the end for the one that took it
        // over.
        if (!queue_) return;
        {
            std::lock_guard guard(queue_->lock);
            queue_->sender_gone = true;
        }
        queue_->ready.notify_all();
    }

    // Moves the job out only when it answers Accepted; after Full or Disconnected the caller still
    // owns it intact.
    Offer offer(WorkerJob& job) {
        {
            std::lock_guard guard(queue_->lock);
            if (queue_->receiver_gone) return Offer::Disconnected;
            if (queue_->jobs.size() >= queue_->capacity) return Offer::Full;
            queue_->jobs.push_back(std::move(job));
        }
        queue_->ready.notify_one();
        return Offer::Accepted;
    }

private:
    std::shared_ptr<JobQueue> queue_;
};

class QueueReceiver {
public:
    explicit QueueReceiver(std::shared_ptr<JobQueue> queue) : queue_(std::move(queue)) {}
    QueueReceiver(const QueueReceiver&) = delete;
    QueueReceiver& operator=(const QueueReceiver&) = delete;
    // Jobs still queued are dropped unrun, outside the lock.
    ~QueueReceiver() {
        std::deque<WorkerJob> dropped;
        {
            std::lock_guard guard(queue_->lock);
            queue_->receiver_gone = true;
            dropped.swap(queue_->jobs);
        }
    }

    // None once the sender is gone and nothing is left.
    std::optional<WorkerJob> receive() {
        std::unique_lock guard(queue_->lock);
        // A missing sender ends the wait but not the delivery: take still hands out queued jobs
        // and answers none only when the queue is empty.
        queue_->ready.wait(guard, [&] { return !queue_->jobs.empty() || queue_->sender_gone; });
        return take(guard);
    }

    std::optional<WorkerJob> try_receive() {
        std::unique_lock guard(queue_->lock);
        return take(guard);
    }

private:
    // The unnamed parameter makes callers show a lock object; both of them hold the queue's lock
    // here.
    std::optional<WorkerJob> take(std::unique_lock<std::mutex>&) {
        if (queue_->jobs.empty()) return std::nullopt;
        WorkerJob job = std::move(queue_->jobs.front());
        queue_->jobs.pop_front();
        return job;
    }

    std::shared_ptr<JobQueue> queue_;
};

// Shared between the handles and the worker thread, with its fields guarded by `lock`. An empty
// `sender` means that no more work is taken, and `closing_error` is set only when the worker ended
// with a failure.
struct WorkerState {
    std::mutex lock;
    std::optional<QueueSender> sender;
    std::vector<ReplySender<DbStatus>> close_waiters;
    std::optional<DbError> closing_error;
    std::optional<std::thread::id> worker_thread;
    bool closed = false;
};

namespace {

DbError worker_panicked() { return {DbErrorKind::Panicked, "database worker panicked"}; }

// Runs the hooks once after a batch that committed a write.
DbStatus after_batch(WorkerContext& context) {
    // Clears the mark before the hooks run, so that a batch without writes skips them. A hook that
    // answers false is removed, and one that fails stops the rest and ends the worker.
    if (!std::exchange(context.writes_pending, false)) return {};
    for (auto hook = context.hooks.begin(); hook != context.hooks.end();) {
        DbResult<bool> keep = (*hook)(*context.container, context.committed_writes);
        if (!keep) return propagate_error(keep);
        hook = *keep ? hook + 1 : context.hooks.erase(hook);
    }
    return {};
}

DbStatus run_job(WorkerContext& context, WorkerJob job) { return std::move(job)(context); }

// Waits for one job, then takes whatever else is already queued without waiting, up to the batch
// size. A failed verdict from a job ends the loop at once, without the batch's hooks; ordinary
// errors therefore have to travel in the job's own reply.
DbStatus job_loop(WorkerContext& context, QueueReceiver& receiver) {
    for (;;) {
        std::optional<WorkerJob> first = receiver.receive();
        // The sender is gone and the queue drained, so the last pending changes are flushed as the
        // final outcome.
        if (!first) return persist_container_flush(*context.container);
        if (auto verdict = run_job(context, std::move(*first)); !verdict) return verdict;
        // Counting starts at 1 because the first job has already run.
        for (std::size_t ran = 1; ran < kWorkerBatchSize; ++ran) {
            std::optional<WorkerJob> next = receiver.try_receive();
            if (!next) break;
            if (auto verdict = run_job(context, std::move(*next)); !verdict) return verdict;
        }
        if (auto hooks = after_batch(context); !hooks) return hooks;
    }
}

DbStatus run_worker(WorkerOpen open, ReplySender<DbStatus> opened, QueueReceiver& receiver) {
    auto container = std::move(open)();
    if (!container) {
        std::move(opened).send(std::unexpected(container.error()));
        return propagate_error(container);
    }
    // Sent before the first job is taken, since the starting thread is blocked on this reply.
    std::move(opened).send(DbStatus{});
    WorkerContext context;
    context.container = std::move(*container);
    // Preset to the panic error, which remains the outcome if the loop is left before it can
    // assign one.
    DbStatus outcome = std::unexpected(worker_panicked());
    contain_void(kWorkerLogTarget, "the database worker stopped", [&] { outcome = job_loop(context, receiver); });
    // Hooks and undo history are dropped while the container is still open; the close below
    // empties its stores.
    context.hooks.clear();
    context.undo_history.reset();
    persist_container_close(*context.container);
    return outcome;
}

// Publishes the outcome. If the state is already gone, nobody is left to be told.
void close_worker(const std::weak_ptr<WorkerState>& weak, const DbStatus& outcome) {
    const std::shared_ptr<WorkerState> state = weak.lock();
    if (!state) return;
    std::optional<QueueSender> sender;
    std::vector<ReplySender<DbStatus>> waiters;
    {
        std::lock_guard guard(state->lock);
        // Moved to a local so that the sender's destructor, which takes the queue's lock, runs
        // after the state's lock is released.
        sender = std::exchange(state->sender, std::nullopt);
        state->closed = true;
        state->closing_error = outcome ? std::nullopt : std::optional<DbError>(outcome.error());
        // Emptied under the same lock that sets `closed`, so a caller of wait_closed either is in
        // this list or sees the flag.
        waiters = std::exchange(state->close_waiters, {});
    }
    for (ReplySender<DbStatus>& waiter : waiters) std::move(waiter).send(outcome);
}

void worker_thread_main(std::weak_ptr<WorkerState> weak, std::shared_ptr<JobQueue> queue, WorkerOpen open,
                        ReplySender<DbStatus> opened) {
    // The strong reference lasts only for this block; held longer, it would keep the sender alive
    // and the queue would never report its end. The thread id is stored before opening starts, so
    // it is known by the time a handle exists.
    if (const std::shared_ptr<WorkerState> state = weak.lock()) {
        std::lock_guard guard(state->lock);
        state->worker_thread = std::this_thread::get_id();
    }
    QueueReceiver receiver(std::move(queue));
    DbStatus outcome = std::unexpected(worker_panicked());
    const OwnerKey owner = reactive_owner_new_detached();
    const bool finished = contain_void(kWorkerLogTarget, "the database worker stopped", [&] {
        outcome = with_owner(owner, [&] { return run_worker(std::move(open), std::move(opened), receiver); });
    });
    if (finished) reactive_owner_dispose(owner);
    close_worker(weak, outcome);
}

struct Parker {
    std::mutex lock;
    std::condition_variable woken;
    // Remembers a wake that arrives before the wait begins, which the condition variable alone
    // would lose.
    bool notified = false;

    void wake() {
        {
            std::lock_guard guard(lock);
            notified = true;
        }
        woken.notify_one();
    }
};

}  // namespace

// Blocks the calling thread until `ready` answers true, asking again after each wake. The parker
// is shared because a waker kept elsewhere can outlive this call.
void park_until(FnRef<bool(const Waker&)> ready) {
    auto parker = std::make_shared<Parker>();
    const Waker waker = Waker::from_shared(parker);
    while (!ready(waker)) {
        std::unique_lock guard(parker->lock);
        parker->woken.wait(guard, [&] { return parker->notified; });
        // Reset before `ready` is asked again, so that a wake during that call ends the next wait
        // at once.
        parker->notified = false;
    }
}

std::optional<DbError> worker_offer(const std::shared_ptr<WorkerState>& state, WorkerJob& job) {
    std::lock_guard guard(state->lock);
    // A job that waited here for another job would block the only thread able to run it, so the
    // worker's own submissions are refused.
    if (state->worker_thread == std::this_thread::get_id()) {
        return DbError{DbErrorKind::Driver, "a database worker cannot submit work to its own queue"};
    }
    // After a failure, later submissions get the error that ended the worker; after an orderly end
    // they get the plain closed error.
    if (!state->sender) return state->closing_error.value_or(query_worker_closed_error());
    switch (state->sender->offer(job)) {
        case Offer::Accepted: return std::nullopt;
        case Offer::Full: return DbError{DbErrorKind::Busy, "database worker queue is full"};
        case Offer::Disconnected: return query_worker_closed_error();
    }
    return query_worker_closed_error();
}

}  // namespace detail

DbStatus DatabaseWorker::wait_closed() const {
    auto [sender, slot] = reply_channel<DbStatus>();
    {
        std::lock_guard guard(state_->lock);
        if (state_->closed) {
            if (state_->closing_error) return std::unexpected(*state_->closing_error);
            return {};
        }
        state_->close_waiters.push_back(std::move(sender));
    }
    // Waits without the state's lock, which close_worker needs in order to answer.
    std::optional<DbStatus> outcome = detail::wait_for_reply(slot);
    if (!outcome) return std::unexpected(query_worker_closed_error());
    return *outcome;
}

DbError query_worker_closed_error() { return {DbErrorKind::Closed, "database worker is closed"}; }

DbResult<DatabaseWorker> DatabaseWorker::start(WorkerConfig config, WorkerOpen open) {
    // With a capacity of 0 the queue would count as full while empty, and no job could ever be
    // accepted.
    if (config.capacity == 0) return db_fail(DbErrorKind::Busy, "worker capacity must be positive");
    auto queue = std::make_shared<detail::JobQueue>();
    queue->capacity = config.capacity;
    auto state = std::make_shared<detail::WorkerState>();
    state->sender.emplace(queue);
    auto [opened, open_reply] = reply_channel<DbStatus>();
    const bool spawned = spawn_detached_thread(config.thread_name, kBackgroundStackSize,
                                               [weak = std::weak_ptr<detail::WorkerState>(state), queue,
                                                open = std::move(open), opened = std::move(opened)]() mutable {
                                                   detail::worker_thread_main(std::move(weak), std::move(queue),
                                                                              std::move(open), std::move(opened));
                                               });
    if (!spawned) return db_fail(DbErrorKind::Driver, "could not start the database worker thread");
    std::optional<DbStatus> answer = detail::wait_for_reply(open_reply);
    // No reply at all means the sending end was lost before opening finished; an error that the
    // opening reported is passed on unchanged below.
    if (!answer) return db_fail(DbErrorKind::Panicked, "database worker failed during open");
    if (!*answer) return std::unexpected(std::move(answer->error()));
    return DatabaseWorker(std::move(state));
}

}  // namespace vuro::persist
