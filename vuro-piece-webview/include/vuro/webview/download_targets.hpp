// Where a download goes: the user's Downloads folder, a file name made safe
// from what a page suggested, and a free path in the folder.
//
// A page's suggestion never leaves the folder: it loses every folder part
// and the characters file systems refuse, and a free path is claimed until
// the download ends, so two downloads never share one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "vuro/base/callables.hpp"
#include "vuro/webview/prompt_formats.hpp"

namespace vuro::webview {

// $XDG_DOWNLOAD_DIR when it is an absolute path, else the downloads folder
// the desktop names in user-dirs.dirs, else "Downloads" in the home folder;
// absent when none is known. Never relative, so a download never lands in
// the working directory.
std::optional<std::filesystem::path> webview_downloads_folder();

// The longest file name the file system takes, in bytes.
inline constexpr std::size_t kMaxFileNameBytes = 255;
// The web engine writes a download to its name with this suffix until it is whole.
inline constexpr std::string_view kPartialDownloadSuffix = ".download";
// The longest name a download is given, so that its partial file fits too.
inline constexpr std::size_t kMaxDownloadNameBytes = kMaxFileNameBytes - kPartialDownloadSuffix.size();

// The last path component of `name` without control characters, invisible
// formatting characters (bidirectional controls, zero-width characters),
// the characters `"*:<>?|`, surrounding white space, dots and blanks;
// `fallback` when nothing is left. A name longer than
// `kMaxDownloadNameBytes` is shortened before its extension, at a
// character boundary.
std::string webview_clean_file_name(std::string_view name, std::string_view fallback);

// Numbered names tried after the name itself before giving up.
inline constexpr int kMaxNumberedNames = 9999;

// Claims a free path for `name` in `folder`, one where neither a file, a
// partial file some process is writing nor a running download of this
// process is: the name itself, else "stem (n).ext" for n = 2, 3, ... up to
// the bound; the stem is shortened where the number would make the name too
// long. The claim is kept in memory until released, and nothing is left on
// disk for it; a partial file left by a killed run holds no name. `name` is
// cleaned first, unless it
// fits and is clean but for leading full stops (".profile" is kept). Fails
// with the system's reason when no file can be made in the folder, and with
// `file_exists` when every name is taken.
std::expected<std::filesystem::path, std::error_code> webview_unique_download_path(const std::filesystem::path& folder,
                                                                                   std::string_view name);

// Ends the claim of a download's path once the download has ended, done or
// failed; nothing on disk is touched.
void webview_release_download_path(const std::filesystem::path& path);

// Removes what the web engine leaves of a download to `path` that failed, to
// be called before its claim is released: the partial file, which nothing
// resumes (one cut off by a full disk kept the disk full), and an empty file
// under the name itself, which the engine makes before it moves the partial
// file there and leaves when that fails (its folder removed meanwhile). A
// file with bytes under the name was not the engine's and stays.
void webview_remove_failed_download(const std::filesystem::path& path);

// Downloads started through download prompts in this run, on this thread:
// prompt id -> the application's id for the download and what hears of its
// progress. The host's notices about the download go to that handler.
using DownloadReportHandler = SharedFn<void(std::uint64_t download_id, const DownloadNotice& notice)>;
void webview_register_download(std::uint64_t prompt_id, std::uint64_t download_id,
                               DownloadReportHandler on_report = {});
bool webview_download_registered(std::uint64_t prompt_id);
// Hands a notice to the handler of its download; nothing for an unknown one.
// A final notice (done or failed) ends the registration.
void webview_download_report(const DownloadNotice& notice);
// Asks the host to cancel the running download the application knows as
// `download_id`; its failed notice follows. False for a download not
// registered (or already ended) on this thread.
bool webview_download_cancel(std::uint64_t download_id);

}  // namespace vuro::webview
