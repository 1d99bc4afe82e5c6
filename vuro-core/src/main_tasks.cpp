#include "vuro/core/main_tasks.hpp"

#include <memory>

#include "vuro/core/core_thread_state.hpp"
#include "vuro/reactive/post.hpp"

namespace vuro {

namespace {

// Wakes from any thread by posting the next poll to the user-interface thread.
struct TaskWaker {
    std::uint64_t id;
    void wake() const {
        if (reactive_poster_installed()) post_main([id = id] { app_task_poll(id); });
    }
};

}  // namespace

std::uint64_t app_spawn_local_boxed(BoxFuture<void> task) {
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
        if (found == tasks->end()) return;
        task = std::move(found->second);
        tasks->erase(found);
    }
    // The table is free while the task runs: it may spawn further tasks.
    const Waker waker = Waker::from_shared(std::make_shared<TaskWaker>(TaskWaker{id}));
    Context cx(waker);
    if (task->poll(cx).is_ready()) return;
    CoreThreadState* after = tree_core_state_get();
    if (after == nullptr || after->executor_closed) return;
    after->tasks.borrow_mut()->try_emplace(id, std::move(task));
}

void app_executor_shutdown() {
    CoreThreadState& state = tree_core_state();
    state.executor_closed = true;
    std::map<std::uint64_t, BoxFuture<void>> released;
    state.tasks.borrow_mut()->swap(released);
}

std::size_t app_pending_task_count() { return tree_core_state().tasks.borrow()->size(); }

}  // namespace vuro
