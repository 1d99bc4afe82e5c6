#include "vuro/core/main_tasks.hpp"

#include <algorithm>

#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/testing/probes.hpp"
#include "vuro/reactive/batch.hpp"
#include "vuro/reactive/post.hpp"

namespace vuro {

namespace {

// The waker's data word is the task id itself: no allocation, no count, and
// waking from any thread only posts the next poll to the user-interface thread.
void wake_task(const void* data) {
    const auto id = reinterpret_cast<std::uintptr_t>(data);
    if (reactive_poster_installed()) post_main([id] { app_task_poll(id); });
}
constexpr WakerVTable kTaskWaker = {
    [](const void* data) { return data; },
    wake_task,
    wake_task,
    [](const void*) {},
};

// Whether the id was queued for another poll, removing every occurrence.
bool take_repoll(CoreThreadState& state, std::uint64_t id) { return std::erase(*state.repoll.borrow_mut(), id) != 0; }

// The task is over: no entry, so its id is finished and later wakes find nothing.
void forget(std::uint64_t id) {
    CoreThreadState* state = tree_core_state_ptr();
    if (state == nullptr) return;
    state->tasks.borrow_mut()->erase(id);
    take_repoll(*state, id);
}

}  // namespace

std::uint64_t app_spawn_main_task(BoxFuture<void> task) {
    CoreThreadState* state = tree_core_state_get();
    if (state == nullptr || state->executor_closed) return 0;  // the task goes with this frame
    const std::uint64_t id = state->next_task_id++;
    std::optional<BoxFuture<void>> replaced = app_task_insert(id, std::move(task));
    replaced.reset();
    app_task_poll(id);
    return id;
}

std::optional<BoxFuture<void>> app_task_insert(std::uint64_t id, BoxFuture<void> task) {
    auto tasks = tree_core_state().tasks.borrow_mut();
    std::optional<BoxFuture<void>> replaced;
    if (auto found = tasks->find(id); found != tasks->end()) replaced = std::move(found->second);
    (*tasks)[id] = std::move(task);
    return replaced;
}

void app_task_poll(std::uint64_t id) {
    CoreThreadState* state = tree_core_state_get();
    if (state == nullptr || state->executor_closed) return;
    BoxFuture<void> task;
    {
        auto tasks = state->tasks.borrow_mut();
        const auto found = tasks->find(id);
        if (found == tasks->end()) return;  // finished, cancelled or never spawned
        if (!found->second) {
            // Being polled further up this thread's stack: poll it again there.
            state->repoll.borrow_mut()->push_back(id);
            return;
        }
        task = std::move(found->second);  // the entry stays, empty, while the task runs
    }
    const Waker waker = Waker::from_raw(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(id)), &kTaskWaker);
    Context cx(waker);
    for (;;) {
        bool ready = false;
        try {
            ready = task->poll(cx).is_ready();
        } catch (...) {
            // The task can never be polled again; leaving its empty entry would
            // keep it unfinished for ever and queue every later wake.
            forget(id);
            throw;
        }
        if (ready) {
            forget(id);
            return;
        }
        CoreThreadState* after = tree_core_state_ptr();
        if (after == nullptr) return;
        if (take_repoll(*after, id)) continue;
        auto tasks = after->tasks.borrow_mut();
        // Gone when cancelled or shut down during the poll: the task is dropped.
        if (const auto found = tasks->find(id); found != tasks->end()) found->second = std::move(task);
        return;
    }
}

void app_task_cancel(std::uint64_t id) {
    CoreThreadState* state = tree_core_state_get();
    if (state == nullptr) return;
    BoxFuture<void> released;
    {
        auto tasks = state->tasks.borrow_mut();
        const auto found = tasks->find(id);
        if (found == tasks->end()) return;
        released = std::move(found->second);
        tasks->erase(found);
    }
}

bool app_task_is_finished(std::uint64_t id) {
    CoreThreadState* state = tree_core_state_get();
    return state == nullptr || !state->tasks.borrow()->contains(id);
}

void app_executor_shutdown() {
    CoreThreadState* state = tree_core_state_get();
    if (state == nullptr || state->executor_closed) return;
    state->executor_closed = true;
    std::map<std::uint64_t, BoxFuture<void>> released;
    state->tasks.borrow_mut()->swap(released);
    state->repoll.borrow_mut()->clear();
    // `released` goes here, outside every borrow: a task's drop may use the executor.
}

std::size_t app_pending_task_count() { return tree_core_state().tasks.borrow()->size(); }

void app_install_spawner() {
    reactive_set_spawner([](BoxFuture<void> future) -> OnceFn<void()> {
        const std::uint64_t id = app_spawn_main_task(std::move(future));
        return [id] { app_task_cancel(id); };
    });
}

}  // namespace vuro
