// The user-interface thread's own task executor: a table of pending tasks in
// the thread's core state. A spawned task gets the next id (the first is 1;
// 0 names no task) and is polled once at once, so a task that can finish
// synchronously does so before the spawner continues. A pending task is
// polled again when its waker is woken, through the main poster. A task is
// idle (stored), being polled (its entry empty) or finished (no entry); a
// wake that reaches a task while it is being polled is not lost: the task is
// polled again as soon as that poll returns. A task whose poll fails is
// finished.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "vuro/base/futures.hpp"

namespace vuro {

// 0, with the task released unpolled, during thread teardown or after the
// executor shut down.
std::uint64_t app_spawn_main_task(BoxFuture<void> task);
template <class F>
std::uint64_t app_spawn_local(F task) {
    return app_spawn_main_task(box_future(std::move(task)));
}

// Stores the task under `id` and answers the one it replaced.
std::optional<BoxFuture<void>> app_task_insert(std::uint64_t id, BoxFuture<void> task);
// Polls the task once, removing it when it completes; nothing for an unknown
// id or after shutdown.
void app_task_poll(std::uint64_t id);
// Removes the task; one being polled is released when its poll returns.
void app_task_cancel(std::uint64_t id);
// True once the task completed, failed or was cancelled (and for ids never
// spawned); false while it is idle or being polled.
bool app_task_is_finished(std::uint64_t id);
// Closes the executor for good and releases every pending task.
void app_executor_shutdown();

// Makes this executor the reactive runtime's spawner on this thread: a
// spawned future becomes a main task, and the handle cancels it.
void app_install_spawner();

}  // namespace vuro
