// libFuzzer target for the name a download takes from what a page suggested
// (the engine's reading of Content-Disposition or the address). The input is
// the suggested name. Checks that the cleaned name is one component that
// stays in the folder (no separator, NUL, "." or ".."), names no hidden file,
// is valid UTF-8 without control or invisible formatting characters or the
// characters file systems refuse, has no white space, dot or blank at
// either end, fits with the partial file's suffix, and cleans to itself; and
// that the paths claimed for it, the name itself and then a numbered one,
// are new empty files directly inside the folder, under names that keep the
// same rules. The suggestion as given must land inside the folder too, under
// a name that keeps them but for leading full stops.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "vuro/base/text.hpp"
#include "vuro/webview/download_targets.hpp"

using namespace vuro;

namespace {

// Every character refused is in the Basic Multilingual Plane.
bool refused(char16_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    if (c == 0x061C || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) ||
        (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF)
        return true;
    return std::u16string_view(u"\"*:<>?|/\\").find(c) != std::u16string_view::npos;
}

// The rules every name the browser gives a download keeps; a name the
// caller gave with a leading full stop (".profile") may keep its dots.
bool safe_name(std::string_view name, bool given = false) {
    if (given && name.find_first_not_of('.') != std::string_view::npos) name.remove_prefix(name.find_first_not_of('.'));
    if (name.empty() || name.size() > webview::kMaxDownloadNameBytes || !utf8_is_valid(name)) return false;
    if (name.front() == '.' || name.back() == '.' || name.front() == ' ' || name.back() == ' ') return false;
    if (trim_white_space(name) != name) return false;
    const std::u16string units = utf8_to_utf16(name);
    return std::ranges::none_of(units, refused);
}

// A path this run claimed: right in `folder`, with nothing on disk for it.
bool claimed_in(const std::filesystem::path& path, const std::filesystem::path& folder) {
    const std::string leaf = path.filename().string();
    if (path.parent_path() != folder || leaf.empty() || leaf == "." || leaf == "..") return false;
    // A missing file reports ENOENT through the error as well; only its type says it is not there.
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::not_found;
}

void empty_folder(const std::filesystem::path& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) std::filesystem::remove(entry.path());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path kFolder = [] {
        auto folder = std::filesystem::temp_directory_path() / ("download-name-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        return folder;
    }();
    const std::string_view suggested(reinterpret_cast<const char*>(data), size);

    const std::string cleaned = webview::webview_clean_file_name(suggested, "download");
    if (!safe_name(cleaned)) std::abort();
    if (webview::webview_clean_file_name(cleaned, "download") != cleaned) std::abort();

    empty_folder(kFolder);
    const auto first = webview::webview_unique_download_path(kFolder, cleaned);
    if (!first || !claimed_in(*first, kFolder) || first->filename().string() != cleaned) std::abort();
    const auto second = webview::webview_unique_download_path(kFolder, cleaned);
    if (!second || *second == *first || !claimed_in(*second, kFolder)) std::abort();
    if (!safe_name(second->filename().string())) std::abort();

    // The suggestion as the page gave it never leads outside the folder.
    const auto given = webview::webview_unique_download_path(kFolder, suggested);
    if (!given || !claimed_in(*given, kFolder) || !safe_name(given->filename().string(), true)) std::abort();
    for (const auto& path : {*first, *second, *given}) webview::webview_release_download_path(path);
    empty_folder(kFolder);
    return 0;
}
