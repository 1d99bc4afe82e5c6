#include "library/library_tasks.hpp"

#include <optional>

#include "vuro/base/log.hpp"
#include "vuro/reactive/scope.hpp"

namespace pellix {
namespace {

thread_local std::optional<vuro::Signal<std::uint64_t>> t_library_revision;

}  // namespace

vuro::Signal<std::uint64_t> library_revision() {
    if (!t_library_revision || !vuro::untrack([] { return t_library_revision->try_get(); })) t_library_revision = vuro::signal_new_root(std::uint64_t{0});
    return *t_library_revision;
}

void library_revision_bump() { library_revision().bump(); }

vuro::Task<void> library_edit_task(EditReply reply) {
    const auto answer = co_await reply;
    if (!answer) vuro::log_error(kLibraryTasksLogTarget, "changing the library failed: {}", answer.error().display());
    library_revision_bump();
}

vuro::Task<void> library_bookmark_edit_task(EditReply reply) {
    const auto answer = co_await reply;
    if (!answer) vuro::log_error(kLibraryTasksLogTarget, "changing a bookmark failed: {}", answer.error().display());
    library_revision_bump();
}

vuro::Task<void> settings_clear_history_task(vuro::persist::JobHandle<std::uint64_t> reply) {
    const auto answer = co_await reply;
    if (answer) {
        vuro::log_info(kSettingsLogTarget, "cleared {} history pages", *answer);
    } else {
        vuro::log_error(kSettingsLogTarget, "clearing history failed: {}", answer.error().display());
    }
    library_revision_bump();
}

vuro::Task<void> settings_clear_bookmarks_task(EditReply reply) {
    const auto answer = co_await reply;
    if (!answer) vuro::log_error(kSettingsLogTarget, "clearing bookmarks failed: {}", answer.error().display());
    library_revision_bump();
}

}  // namespace pellix
