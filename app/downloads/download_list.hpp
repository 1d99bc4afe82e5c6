// The thread's downloads list (newest first) and its edits: each edit is an
// in-place write step of the list signal that notifies also when it finds
// no entry. The list is kept under "pellix.downloads" outside fixture mode.
// The reports of the web view about a download change its entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "pages/page_records.hpp"
#include "pellix/model/address_forms.hpp"
#include "vuro/reactive/signal.hpp"

namespace pellix {

inline constexpr std::string_view kDownloadsKey = "pellix.downloads";
// The failure message of a download the user cancelled.
inline constexpr std::string_view kDownloadCanceled = "canceled";
// Finished downloads kept across runs, the first ones in list order.
inline constexpr std::size_t kDownloadsKeptLimit = 200;

using DownloadList = std::vector<Download>;

// The final component of a saved file's path, split at "/" and "\"; none
// for "..", a drive prefix or a root.
std::optional<std::string> download_path_file_name(std::string_view path);
void download_finish(Download& download, std::string_view path);

// The stored downloads under ids -1, -2, ...; empty in fixture mode and for
// an absent or unreadable preference.
DownloadList library_downloads_load();
// The thread's list, read from the preference on first use (outside fixture mode).
vuro::Signal<DownloadList> library_downloads();
// Writes the finished downloads (at most `kDownloadsKeptLimit`) under the
// preference; running and failed ones are never kept. Nothing in fixture mode.
void library_downloads_save(const DownloadList& downloads);
std::vector<const Download*> render_collect_finished_downloads(const DownloadList& downloads);

// Named edits used by the download tasks.
void signal_update_download_by_id(vuro::Signal<DownloadList> list, std::int64_t id, std::string_view failure);
void signal_update_downloads_prepend(vuro::Signal<DownloadList> list, std::int64_t id, std::string name,
                                     std::string url, std::optional<std::uint64_t> total, bool is_private = false);

// What the web view reports about one download.
struct DownloadProgress {
    std::uint64_t received = 0;
    std::optional<std::uint64_t> total;
};
struct DownloadFinished {
    std::string path;
};
struct DownloadFailedReport {
    std::string message;
};
using DownloadReport = std::variant<DownloadProgress, DownloadFinished, DownloadFailedReport>;
void download_report_handler(std::int64_t id, const DownloadReport& report);

// Derived reads.
bool download_list_has_finished(const vuro::Signal<DownloadList>& list);
bool download_is_running(const Download& download);
bool download_is_running_with_total(const Download& download);
double download_progress_fraction(const Download& download);

// Write steps for `Signal<DownloadList>::update`; each edits the first entry
// with the id, and notifies also when there is none.
inline auto download_list_add(std::int64_t id, std::string name, std::string url, std::optional<std::uint64_t> total,
                              bool is_private = false) {
    // The list shows the address and keeps it across a restart: a password
    // in it would show and sit in the downloads file in the clear.
    return [=, name = std::move(name), url = addr_without_credentials(url)](DownloadList& list) mutable {
        list.insert(list.begin(), Download{id, std::move(name), std::move(url), std::string(), 0, total,
                                           DownloadRunning{}, is_private});
    };
}

namespace detail {
template <class Edit>
auto download_edit_first(std::int64_t id, Edit edit) {
    return [id, edit = std::move(edit)](DownloadList& list) mutable {
        for (Download& d : list) {
            if (d.id != id) continue;
            edit(d);
            return;
        }
    };
}
}  // namespace detail

inline auto download_list_set_progress(std::int64_t id, std::uint64_t received, std::optional<std::uint64_t> total) {
    return detail::download_edit_first(id, [received, total](Download& d) {
        d.received = received;
        if (total) d.total = total;
    });
}

inline auto download_list_finish(std::int64_t id, std::string path) {
    return detail::download_edit_first(id, [path = std::move(path)](Download& d) { download_finish(d, path); });
}

inline auto download_list_fail(std::int64_t id, std::string message) {
    return detail::download_edit_first(
        id, [message = std::move(message)](Download& d) { d.state = DownloadFailed{message}; });
}

inline auto download_list_clear_finished() {
    return [](DownloadList& list) { std::erase_if(list, [](const Download& d) { return !download_is_running(d); }); };
}

inline auto download_list_remove(std::int64_t id) {
    return [id](DownloadList& list) { std::erase_if(list, [id](const Download& d) { return d.id == id; }); };
}

}  // namespace pellix
