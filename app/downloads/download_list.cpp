/*
 * Holds the thread's downloads in one signal and carries entries from running to done or failed.
 * The signal is created on first use from the stored preference, then changed through the edit
 * steps that the header defines. Reports arrive in download_report_handler, which picks the edit
 * and writes the preference when a download finishes. Saving filters the list down to finished,
 * non-private entries, so what a later run loads is a subset of what was shown.
 */
#include "downloads/download_list.hpp"

#include <algorithm>

#include "fixtures/fixture_mode.hpp"
#include "vuro/base/log.hpp"
#include "vuro/prefs/typed.hpp"
#include "vuro/reactive/scope.hpp"

namespace pellix {
namespace {

thread_local std::optional<vuro::Signal<DownloadList>> t_downloads;

// Exactly one ASCII letter and a colon, such as "C:"; "C:x" and "1:" do not match.
bool is_drive_prefix(std::string_view part) {
    return part.size() == 2 && part[1] == ':' &&
           ((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= 'a' && part[0] <= 'z'));
}

}  // namespace

// Stored entries are renumbered in list order, so the first becomes -1 and the second -2. An id is
// therefore valid only within a run and must not be kept elsewhere.
DownloadList library_downloads_load() {
    if (library_fixture_mode()) return {};
    const auto text = vuro::prefs_store_read(kDownloadsKey);
    if (!text) return {};
    auto read = library_downloads_from_json(*text);
    if (!read) return {};
    // Ids name downloads of this run; kept ones get negative ids that no new download takes.
    std::int64_t id = 0;
    for (Download& d : *read) d.id = --id;
    return std::move(*read);
}

std::optional<std::string> download_path_file_name(std::string_view path) {
    std::string_view last;
    std::size_t parts = 0;
    // Empty parts and "." are skipped, so trailing separators do no harm: "/a/b.txt/" gives
    // "b.txt". The bound includes path.size() because a path ending in a separator leaves one last
    // empty part to look at.
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = path.find_first_of("/\\", start);
        const std::string_view part = path.substr(start, end == std::string_view::npos ? path.npos : end - start);
        if (!part.empty() && part != ".") {
            last = part;
            parts += 1;
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    if (last.empty() || last == "..") return std::nullopt;
    // A drive prefix is refused only when it stands alone: "C:\" has the single part "C:" and
    // gives none, while "C:\a.txt" has two parts and gives "a.txt".
    if (parts == 1 && is_drive_prefix(last)) return std::nullopt;
    return std::string(last);
}

void download_finish(Download& download, std::string_view path) {
    download.state = DownloadDone{};
    download.location = std::string(path);
    // A "content:" location is not a file path, so its last part would not be a usable name and
    // the listed name stays.
    if (!path.starts_with("content:")) {
        if (auto name = download_path_file_name(path)) download.name = std::move(*name);
    }
    // The bytes received replace the announced size: 480 received of 500 ends with a total of 480.
    // With nothing counted and a known total of 500, the 500 is kept.
    if (download.received != 0 || !download.total) download.total = download.received;
}

vuro::Signal<DownloadList> library_downloads() {
    // The check is untracked so that asking for the list does not subscribe the caller to it. A
    // signal that no longer yields a value is replaced by one loaded afresh.
    if (!t_downloads || !vuro::untrack([] { return t_downloads->try_get().has_value(); })) {
        t_downloads = vuro::signal_new_root(library_downloads_load());
    }
    return *t_downloads;
}

// The pointers refer into the given list and hold only until it is changed or destroyed.
std::vector<const Download*> render_collect_finished_downloads(const DownloadList& downloads) {
    std::vector<const Download*> out;
    for (const Download& d : downloads)
        if (std::holds_alternative<DownloadDone>(d.state)) out.push_back(&d);
    return out;
}

void library_downloads_save(const DownloadList& downloads) {
    if (library_fixture_mode()) return;
    const std::vector<const Download*> finished = render_collect_finished_downloads(downloads);
    DownloadList kept;
    kept.reserve(std::min(finished.size(), kDownloadsKeptLimit));
    for (const Download* d : finished) {
        if (kept.size() == kDownloadsKeptLimit) break;
        // Private downloads are skipped before they count, so they use up none of the places under
        // the limit.
        if (!d->is_private) kept.push_back(*d);
    }
    std::string text;
    library_downloads_to_json(kept, text);
    vuro::prefs_after_write(kDownloadsKey, vuro::prefs_store_write(kDownloadsKey, text));
}

void signal_update_download_by_id(vuro::Signal<DownloadList> list, std::int64_t id, std::string_view failure) {
    list.update(download_list_fail(id, std::string(failure)));
}

void signal_update_downloads_prepend(vuro::Signal<DownloadList> list, std::int64_t id, std::string name,
                                     std::string url, std::optional<std::uint64_t> total, bool is_private) {
    list.update(download_list_add(id, std::move(name), std::move(url), total, is_private));
}

void download_report_handler(std::int64_t id, const DownloadReport& report) {
    const auto list = library_downloads();
    const bool known = list.with_untracked(
        [id](const DownloadList& l) { return std::ranges::any_of(l, [id](const Download& d) { return d.id == id; }); });
    // The edits notify even when no entry matches, so a report for a removed download stops here
    // and wakes no reader.
    if (!known) return;
    if (const auto* progress = std::get_if<DownloadProgress>(&report)) {
        list.update(download_list_set_progress(id, progress->received, progress->total));
    } else if (const auto* finished = std::get_if<DownloadFinished>(&report)) {
        list.update(download_list_finish(id, finished->path));
        // Only finishing changes what is stored, so progress and failure reports do not write the
        // preference.
        library_downloads_save(list.get_untracked());
    } else if (const auto* failed = std::get_if<DownloadFailedReport>(&report)) {
        list.update(download_list_fail(id, failed->message));
    }
}

bool download_list_has_finished(const vuro::Signal<DownloadList>& list) {
    return list.with([](const DownloadList& l) {
        // Anything not running counts, failed downloads included, which matches what
        // download_list_clear_finished removes.
        return std::ranges::any_of(l, [](const Download& d) { return !download_is_running(d); });
    });
}

bool download_is_running(const Download& download) { return std::holds_alternative<DownloadRunning>(download.state); }

bool download_is_running_with_total(const Download& download) {
    return download_is_running(download) && download.total && *download.total != 0;
}

double download_progress_fraction(const Download& download) {
    // An unknown or zero total gives 0.0 and avoids dividing by zero. The cap covers more bytes
    // than announced: 600 of 500 gives 1.0, and 250 of 1000 gives 0.25.
    if (!download.total || *download.total == 0) return 0.0;
    return std::min(1.0, static_cast<double>(download.received) / static_cast<double>(*download.total));
}

}  // namespace pellix
