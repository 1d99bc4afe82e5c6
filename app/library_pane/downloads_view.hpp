// The downloads section of the library pane: the thread's downloads list
// narrowed by the search text, one row per download with its status,
// progress and a button that cancels a running download or removes a
// finished row, and the actions of the list and of the pane's clear button.
//
// Opening a finished download never runs a program: a file of an executable
// type is shown in its folder instead of being handed to the system.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "downloads/download_list.hpp"
#include "vuro/pieces/modifiers/piece.hpp"
#include "vuro/reactive/signal.hpp"

namespace pellix {

// The sizes and state as the row's second line shows them.
std::string download_status_text(const Download& download);
// "cancel" while running, else "remove_download".
std::string view_download_action_label(const Download& download);
// The downloads whose name contains the trimmed, lower-cased query, in list order.
std::vector<Download> view_download_items(const vuro::Signal<std::string>& query,
                                          const vuro::Signal<DownloadList>& downloads);
std::string view_downloads_empty_text(std::string_view query);

// Removes every download that is not running, then stores the list.
void downloads_clear();
// Removes a finished or failed download and stores the list; asks the web
// view to cancel a running one, whose failed report then ends its entry. A
// running entry the web view no longer knows ends as cancelled at once.
void downloads_remove(std::int64_t id);
// The row button's command: `downloads_remove` of the row's download.
vuro::SharedFn<void()> view_remove_download(vuro::Signal<Download> row);
// Tracked: some download is not running.
bool downloads_any_finished();

// A name the system would run rather than open as a document.
bool download_is_executable(const std::filesystem::path& path);
// The address handed to the system for a finished download: its file, or
// its folder when the file is of an executable type. None for a running or
// failed one and for a location that is not an absolute path.
std::optional<std::string> download_open_target(const Download& download);
// Hands the target of the download with `id` to the system.
void view_download_open(const DownloadList& downloads, std::int64_t id);

vuro::pieces::BoxedPiece library_downloads_list(vuro::Signal<std::string> query);

}  // namespace pellix
