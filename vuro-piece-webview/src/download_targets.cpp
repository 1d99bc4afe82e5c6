#include "vuro/webview/download_targets.hpp"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <unordered_map>

#include <fmt/format.h>

#include "vuro/base/confined_name.hpp"
#include "vuro/base/text.hpp"
#include "vuro/webview/host.h"

namespace vuro::webview {

namespace {

std::optional<std::filesystem::path> absolute_from_env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value != '/') return std::nullopt;
    return std::filesystem::path(value);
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

bool refused_in_file_name(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    return std::u32string_view(U"\"*:<>?|").find(c) != std::u32string_view::npos;
}

std::string_view trim_dots_and_blanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(". ");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(". ") - first + 1);
}

// A name that already stays in its folder is kept as given (".profile" keeps
// its dot); anything else is cleaned.
bool is_single_component(std::string_view name) {
    return !name.empty() && name != "." && name.find('/') == std::string_view::npos && is_confined_name(name);
}

enum class Claim { Taken, Exists, Failed };

Claim claim(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        ::close(fd);
        return Claim::Taken;
    }
    return errno == EEXIST ? Claim::Exists : Claim::Failed;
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
    if (auto home = absolute_from_env("HOME")) return *home / "Downloads";
    return std::nullopt;
}

std::string webview_clean_file_name(std::string_view name, std::string_view fallback) {
    const std::string text = utf8_lossy(name);
    std::string_view last = text;
    if (const std::size_t separator = last.find_last_of("/\\"); separator != std::string_view::npos) {
        last.remove_prefix(separator + 1);
    }
    last = trim_white_space(last);
    std::string kept;
    for (std::size_t at = 0; at < last.size();) {
        const std::size_t start = at;
        if (!refused_in_file_name(next_scalar(last, at))) kept.append(last.substr(start, at - start));
    }
    const std::string_view cleaned = trim_dots_and_blanks(kept);
    return std::string(cleaned.empty() ? fallback : cleaned);
}

std::optional<std::filesystem::path> webview_unique_download_path(const std::filesystem::path& folder,
                                                                  std::string_view name) {
    const std::string clean = is_single_component(name) ? std::string(name) : webview_clean_file_name(name, "download");
    switch (claim(folder / clean)) {
        case Claim::Taken: return folder / clean;
        case Claim::Failed: return std::nullopt;
        case Claim::Exists: break;
    }
    const std::size_t dot = clean.rfind('.');
    const bool has_extension = dot != std::string::npos && dot != 0;
    const std::string_view stem = has_extension ? std::string_view(clean).substr(0, dot) : clean;
    const std::string_view extension = has_extension ? std::string_view(clean).substr(dot) : std::string_view();
    for (int n = 2; n <= kMaxNumberedNames + 1; ++n) {
        std::filesystem::path candidate = folder / fmt::format("{} ({}){}", stem, n, extension);
        switch (claim(candidate)) {
            case Claim::Taken: return candidate;
            case Claim::Failed: return std::nullopt;
            case Claim::Exists: break;
        }
    }
    return std::nullopt;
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
    const auto found = std::ranges::find_if(table, [&](const auto& entry) { return entry.second.download_id == download_id; });
    if (found == table.end()) return false;
    vuro_webview_xaml_cancel_download(found->first);
    return true;
}

}  // namespace vuro::webview
