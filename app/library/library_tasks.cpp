/*
 * Counts library changes in a per-thread revision signal and keeps a short log of what made each
 * recent revision. A reader holding an older revision can ask which addresses were visited since,
 * and gets nothing when the log cannot account for every step. The tasks await a worker's reply,
 * log a failure and then move the revision. Signal and log are thread-local, so changes must be
 * noted on the thread that asks about them.
 */
#include "library/library_tasks.hpp"

#include <algorithm>
#include <deque>
#include <optional>

#include "vuro/base/log.hpp"
#include "vuro/reactive/scope.hpp"

namespace pellix {
namespace {

thread_local std::optional<vuro::Signal<std::uint64_t>> t_library_revision;

// The latest revisions and what made them: a visit's address, or nothing
// for any other change. A few only; older ones are forgotten.
struct RevisionNote {
    std::uint64_t revision = 0;
    std::optional<std::string> visit;
};
thread_local std::deque<RevisionNote> t_revision_notes;
constexpr std::size_t kRevisionNotesKept = 64;

void note_revision(std::optional<std::string> visit) {
    const auto revision = library_revision();
    revision.bump();
    t_revision_notes.push_back(RevisionNote{revision.get_untracked(), std::move(visit)});
    if (t_revision_notes.size() > kRevisionNotesKept) t_revision_notes.pop_front();
}

}  // namespace

vuro::Signal<std::uint64_t> library_revision() {
    // The check is untracked, so calling this does not subscribe the caller to the signal.
    if (!t_library_revision || !vuro::untrack([] { return t_library_revision->try_get(); })) {
        t_library_revision = vuro::signal_new_root(std::uint64_t{0});
        // The new signal counts from zero again, so notes numbered by the old one would no longer
        // fit.
        t_revision_notes.clear();
    }
    return *t_library_revision;
}

void library_revision_bump() { note_revision(std::nullopt); }

void library_visit_recorded(std::string url) { note_revision(std::move(url)); }

// From revision 5 with now at 7, notes 6 and 7 must both be visits; if 6 was dropped or was
// another change, the answer is nothing. An unchanged revision gives an empty list.
std::optional<std::vector<std::string>> library_visits_since(std::uint64_t revision) {
    const std::uint64_t now = library_revision().get_untracked();
    if (now < revision) return std::nullopt;
    std::vector<std::string> urls;
    std::uint64_t expected = revision + 1;
    for (const RevisionNote& note : t_revision_notes) {
        if (note.revision <= revision) continue;
        if (note.revision != expected++ || !note.visit) return std::nullopt;
        if (std::ranges::find(urls, *note.visit) == urls.end()) urls.push_back(*note.visit);
    }
    // Catches revisions at the end that have no note.
    if (expected != now + 1) return std::nullopt;
    return urls;
}

vuro::Task<void> library_edit_task(EditReply reply) {
    const auto answer = co_await reply;
    if (!answer) vuro::log_error(kLibraryTasksLogTarget, "changing the library failed: {}", answer.error().display());
    // Runs after a failure too.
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
