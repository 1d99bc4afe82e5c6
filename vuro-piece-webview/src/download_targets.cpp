#include "vuro/webview/download_targets.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>

#include <algorithm>
#include <mutex>
#include <set>
#include <unordered_map>

#include <fmt/format.h>

#include "vuro/base/file.hpp"
#include "vuro/base/text.hpp"
#include "vuro/webview/host.h"

namespace vuro::webview {

namespace {

std::optional<std::filesystem::path> absolute_from_env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value != '/') return std::nullopt;
    return std::filesystem::path(value);
}

// The path a line of the desktop's user-dirs.dirs gives its folder:
// "$HOME/yyy" or "/yyy" in quotes, shell-escaped. The home folder itself
// stands for no folder of its own.
std::optional<std::filesystem::path> user_dirs_value(std::string_view quoted, const std::filesystem::path& home) {
    if (!quoted.starts_with('"')) return std::nullopt;
    std::string path;
    bool closed = false;
    for (std::size_t at = 1; at < quoted.size() && !closed; ++at) {
        if (quoted[at] == '\\' && at + 1 < quoted.size()) {
            path.push_back(quoted[++at]);
        } else if (quoted[at] == '"') {
            closed = true;
        } else {
            path.push_back(quoted[at]);
        }
    }
    if (!closed) return std::nullopt;
    std::string_view rest = path;
    if (rest.starts_with('/')) return std::filesystem::path(path);
    if (!rest.starts_with("$HOME")) return std::nullopt;
    rest.remove_prefix(5);
    if (!rest.empty() && rest.front() != '/') return std::nullopt;
    while (rest.starts_with('/')) rest.remove_prefix(1);
    if (rest.empty()) return std::nullopt;
    return home / std::string(rest);
}

// The downloads folder the desktop names in user-dirs.dirs, as the user's
// file manager shows it (~/Téléchargements on a French desktop); the
// file's last line for it counts, as the shell that reads it would take it.
std::optional<std::filesystem::path> desktop_downloads_folder(const std::filesystem::path& home) {
    const std::filesystem::path config = absolute_from_env("XDG_CONFIG_HOME").value_or(home / ".config");
    const auto text = vuro::read_file(config / "user-dirs.dirs");
    if (!text) return std::nullopt;
    constexpr std::string_view kName = "XDG_DOWNLOAD_DIR=";
    std::optional<std::filesystem::path> folder;
    std::string_view rest = *text;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = vuro::trim_white_space(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (line.starts_with(kName)) folder = user_dirs_value(line.substr(kName.size()), home);
    }
    return folder;
}

// Decodes one scalar of valid UTF-8 at `at`, advancing it.
char32_t next_scalar(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int i = 1; i < length; ++i) c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    at += length;
    return c;
}

// Bidirectional formatting characters could make "report<RLO>txt.exe" read
// as "reportexe.txt"; zero-width ones could hide inside a name that looks
// like another.
bool is_invisible_format(char32_t c) {
    return c == 0x061C || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

bool refused_in_file_name(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || is_invisible_format(c)) return true;
    return std::u32string_view(U"\"*:<>?|").find(c) != std::u32string_view::npos;
}

// The longest prefix of valid UTF-8 `text` of at most `bytes` bytes that
// ends on a character boundary.
std::string_view utf8_prefix(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
    return text.substr(0, bytes);
}

// A name split at its last full stop, unless that is its first character.
struct NameParts {
    std::string_view stem;
    std::string_view extension;  // with its full stop, or empty
};

NameParts split_extension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {name, {}};
    return {name.substr(0, dot), name.substr(dot)};
}

// "stem<middle>extension" within a download name's limit: the stem gives
// way first; an extension that leaves no room for a stem goes with it.
std::string fitted_name(NameParts parts, std::string_view middle) {
    constexpr std::size_t limit = kMaxDownloadNameBytes;
    const std::size_t fixed = middle.size() + parts.extension.size();
    if (parts.stem.size() + fixed <= limit) return fmt::format("{}{}{}", parts.stem, middle, parts.extension);
    const std::string_view stem = fixed < limit ? utf8_prefix(parts.stem, limit - fixed) : "";
    if (!stem.empty()) return fmt::format("{}{}{}", stem, middle, parts.extension);
    const std::string whole = fmt::format("{}{}", parts.stem, parts.extension);
    return std::string(utf8_prefix(whole, limit - middle.size())) + std::string(middle);
}

std::string_view trim_dots_and_blanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(". ");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(". ") - first + 1);
}

// Neither white space nor a full stop or blank at either end: trimmed until
// nothing changes, since "a \u3000" ends in white space once its blank goes.
std::string_view trim_name_ends(std::string_view text) {
    for (;;) {
        const std::string_view trimmed = trim_dots_and_blanks(trim_white_space(text));
        if (trimmed.size() == text.size()) return text;
        text = trimmed;
    }
}

// Paths handed to downloads of this process that have not ended. Nothing on
// disk holds such a name until the engine writes its partial file, so that
// a process ended before the first byte leaves nothing behind.
struct ClaimedPaths {
    std::mutex lock;
    std::set<std::filesystem::path> paths;
};
ClaimedPaths& claimed_paths() {
    static ClaimedPaths claimed;
    return claimed;
}

// Whether a process is writing the partial file of a download to `path`
// (another profile saving into the same folder): it then holds the name.
// One left by a killed run is written by nobody and holds none. A read lease
// is refused while any process has the file open for writing; where no lease
// is to be had, the file holds the name, as a writer may be there.
bool partial_file_written(const std::filesystem::path& path) {
    std::filesystem::path partial = path;
    partial += kPartialDownloadSuffix;
    const int fd = ::open(partial.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    // A link or a file not ours to read stands there all the same.
    if (fd < 0) return errno == ELOOP || errno == EACCES || errno == EPERM;
    const bool unwritten = ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
    if (unwritten) (void)::fcntl(fd, F_SETLEASE, F_UNLCK);
    ::close(fd);
    return !unwritten;
}

// Claims the path when neither a file, a partial file being written nor a
// running download of this process holds it: true when claimed, false when
// taken, else the system's reason. The file is made exclusively and removed
// at once: that tells whether the name is free on disk at this moment and
// whether the folder takes files at all.
std::expected<bool, std::error_code> claim(const std::filesystem::path& path) {
    ClaimedPaths& claimed = claimed_paths();
    const std::lock_guard held(claimed.lock);
    if (claimed.paths.contains(path)) return false;
    if (partial_file_written(path)) return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST) return false;
        return std::unexpected(std::error_code(errno, std::generic_category()));
    }
    ::close(fd);
    ::unlink(path.c_str());
    claimed.paths.insert(path);
    return true;
}

struct RegisteredDownload {
    std::uint64_t download_id = 0;
    DownloadReportHandler on_report;
};

std::unordered_map<std::uint64_t, RegisteredDownload>& registered_downloads() {
    thread_local std::unordered_map<std::uint64_t, RegisteredDownload> table;
    return table;
}

}  // namespace

std::optional<std::filesystem::path> webview_downloads_folder() {
    if (auto folder = absolute_from_env("XDG_DOWNLOAD_DIR")) return folder;
    const auto home = absolute_from_env("HOME");
    if (!home) return std::nullopt;
    if (auto folder = desktop_downloads_folder(*home)) return folder;
    return *home / "Downloads";
}

std::string webview_clean_file_name(std::string_view name, std::string_view fallback) {
    const std::string text = utf8_lossy(name);
    std::string_view last = text;
    if (const std::size_t separator = last.find_last_of("/\\"); separator != std::string_view::npos) {
        last.remove_prefix(separator + 1);
    }
    std::string kept;
    for (std::size_t at = 0; at < last.size();) {
        const std::size_t start = at;
        if (!refused_in_file_name(next_scalar(last, at))) kept.append(last.substr(start, at - start));
    }
    // Trimmed after the removals, which may bare white space, and again after
    // shortening, whose cut may end on a blank.
    const std::string_view cleaned = trim_name_ends(kept);
    if (cleaned.empty()) return std::string(fallback);
    return std::string(trim_name_ends(fitted_name(split_extension(cleaned), "")));
}

std::expected<std::filesystem::path, std::error_code> webview_unique_download_path(const std::filesystem::path& folder,
                                                                                   std::string_view name) {
    // A name that fits and cleans to itself but for its leading full stops is
    // kept (".profile" stays hidden, as given); anything else is cleaned.
    const std::size_t dots = std::min(name.find_first_not_of('.'), name.size());
    const bool kept = dots < name.size() && name.size() <= kMaxDownloadNameBytes &&
                      webview_clean_file_name(name.substr(dots), "") == name.substr(dots);
    const std::string clean = kept ? std::string(name) : webview_clean_file_name(name, "download");
    const NameParts parts = split_extension(clean);
    for (int n = 1; n <= kMaxNumberedNames + 1; ++n) {
        std::filesystem::path candidate = folder / (n == 1 ? clean : fitted_name(parts, fmt::format(" ({})", n)));
        const auto taken = claim(candidate);
        if (!taken) return std::unexpected(taken.error());
        if (*taken) return candidate;
    }
    return std::unexpected(std::make_error_code(std::errc::file_exists));
}

void webview_release_download_path(const std::filesystem::path& path) {
    ClaimedPaths& claimed = claimed_paths();
    const std::lock_guard held(claimed.lock);
    claimed.paths.erase(path);
}

void webview_remove_failed_download(const std::filesystem::path& path) {
    std::filesystem::path partial = path;
    partial += kPartialDownloadSuffix;
    (void)::unlink(partial.c_str());
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0) (void)::unlink(path.c_str());
}

void webview_register_download(std::uint64_t prompt_id, std::uint64_t download_id, DownloadReportHandler on_report) {
    registered_downloads().insert_or_assign(prompt_id, RegisteredDownload{download_id, std::move(on_report)});
}

bool webview_download_registered(std::uint64_t prompt_id) { return registered_downloads().contains(prompt_id); }

void webview_download_report(const DownloadNotice& notice) {
    const auto found = registered_downloads().find(notice.id);
    if (found == registered_downloads().end()) return;
    // Copied out: the handler may register further downloads.
    const RegisteredDownload entry = found->second;
    if (notice.phase != DownloadPhase::Running) registered_downloads().erase(found);
    if (entry.on_report) entry.on_report(entry.download_id, notice);
}

bool webview_download_cancel(std::uint64_t download_id) {
    const auto& table = registered_downloads();
    const auto found =
        std::ranges::find_if(table, [&](const auto& entry) { return entry.second.download_id == download_id; });
    if (found == table.end()) return false;
    vuro_webview_xaml_cancel_download(found->first);
    return true;
}

}  // namespace vuro::webview
