// A page's offer of a file: the user confirms it, it is listed, and the web
// view is told where to save it. The file always lands inside the chosen
// folder under a cleaned, unused name: whatever the page suggested ("..",
// an absolute path, separators, NUL), nothing is written elsewhere and no
// file is overwritten. The web view's later reports about the download
// change its entry in the downloads list. User-interface thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "vuro/base/futures.hpp"
#include "vuro/reactive/signal.hpp"
#include "vuro/webview/prompts.hpp"

namespace pellix {

inline constexpr std::string_view kNoDownloadsFolder = "no Downloads folder";
inline constexpr std::uint8_t kLibraryPaneDownloads = 2;

// Asks; declined, the web view cancels the download and nothing is listed.
// Confirmed, the download is listed first, saved (the fixture downloads
// folder in fixture mode, else the user's) and the library opens on the
// downloads pane, also when saving failed. A private tab's download is
// listed as private.
vuro::Task<void> browser_download_confirm_task(std::optional<std::uint64_t> total, std::string url, std::string name,
                                               vuro::Signal<std::uint8_t> library_pane, std::uint64_t id,
                                               vuro::webview::PromptResponder responder, bool from_private = false);

// The page's download request, as the web view hands it over.
void browser_download_prompt_handler(const vuro::Signal<std::uint8_t>& library_pane, bool from_private,
                                     vuro::webview::DownloadRequest request, vuro::webview::PromptResponder responder);

// Saves into `folder` (made when missing) under the cleaned, unused form of
// `name`; without a folder, or when it cannot be made, the entry fails with
// "no Downloads folder", and when no file can be created in it, with
// `download_save_failure`; either way the prompt is declined.
void download_save_to_folder(vuro::webview::PromptResponder responder,
                             const std::optional<std::filesystem::path>& folder, std::string_view name,
                             std::uint64_t id);
// "cannot save in <folder>: <the system's reason>".
std::string download_save_failure(const std::filesystem::path& folder, const std::error_code& error);
void download_save_to_downloads_folder(vuro::webview::PromptResponder responder, std::string_view name,
                                       std::uint64_t id);

// Registers the download so the web view's reports reach its entry, then
// answers the prompt with the path.
void download_accept_to_path(vuro::webview::PromptResponder responder, const std::filesystem::path& path,
                             std::uint64_t id);

}  // namespace pellix
