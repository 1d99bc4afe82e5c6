// The tasks that finish library edits on the user-interface thread once the
// library worker has answered, and the per-thread change counter they bump
// so that views re-read history and bookmarks. Every task bumps the counter
// whatever the job's answer, so views always see what the store now holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "library/library_store.hpp"
#include "vuro/base/expected.hpp"
#include "vuro/base/futures.hpp"
#include "vuro/persistence/database_worker.hpp"
#include "vuro/reactive/signal.hpp"

namespace pellix {

inline constexpr std::string_view kLibraryTasksLogTarget = "vuroapp::library";
inline constexpr std::string_view kSettingsLogTarget = "vuroapp::settings";

using EditReply = vuro::persist::JobHandle<std::monostate>;

// Submits a write that answers only whether it succeeded, as an edit job.
template <class F>
EditReply library_edit_submit(F edit) {
    return library_store().submit_edit<std::monostate>(
        false,
        [edit = std::move(edit)](vuro::persist::ModelContainer& c) mutable -> vuro::persist::DbResult<std::monostate> {
            if (auto done = edit(c); !done) return vuro::propagate_error(done);
            return std::monostate{};
        });
}

// The thread's library change counter, made under the root owner on first use.
vuro::Signal<std::uint64_t> library_revision();
// Adds one and notifies.
void library_revision_bump();
// The same for a recorded visit, noting which address it changed, so that a
// view can refresh that row instead of reading everything again.
void library_visit_recorded(std::string url);
// The addresses of the visits that made every change after `revision`,
// each once, oldest first; none when any other change came in between (or the notes
// no longer reach back that far).
std::optional<std::vector<std::string>> library_visits_since(std::uint64_t revision);

// Logs a failure as "changing the library failed: ...", so an edit the
// user made and that did not stick is not silently lost.
vuro::Task<void> library_edit_task(EditReply reply);
// Logs a failure as "changing a bookmark failed: ...".
vuro::Task<void> library_bookmark_edit_task(EditReply reply);
// Logs the count of deleted pages, or the failure.
vuro::Task<void> settings_clear_history_task(vuro::persist::JobHandle<std::uint64_t> reply);
vuro::Task<void> settings_clear_bookmarks_task(EditReply reply);

}  // namespace pellix
