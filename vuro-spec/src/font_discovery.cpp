/*
 * Finds font files in one root folder and looks up a family by reading the names inside them. The
 * root is sought afresh on each lookup, and files that cannot be read or parsed are passed over.
 */
#include "vuro/spec/font_discovery.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "executable_dir.hpp"
#include "vuro/base/ascii.hpp"
#include "vuro/base/text.hpp"

namespace vuro {
namespace {

namespace fs = std::filesystem;

// The error code overload makes a missing or unreadable path count as no folder instead of
// throwing.
bool is_folder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

bool has_font_extension(const fs::path& path) {
    const std::string name = path.filename().string();
    // The last dot decides, and letter case does not: "a.b.TTF" passes.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string extension = name.substr(dot + 1);
    if (!utf8_is_valid(extension)) return false;
    return ascii_iequals(extension, "ttf") || ascii_iequals(extension, "otf") || ascii_iequals(extension, "ttc");
}

std::optional<std::vector<std::uint8_t>> read_whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

}  // namespace

std::optional<fs::path> spec_font_root() {
    const char* value = std::getenv("VURO_FONT_ROOT");
    // An unusable setting is ignored, and the search goes on beside the program.
    if (value && utf8_is_valid(value) && is_folder(value)) return fs::path(value);
    const auto executable = detail::executable_dir();
    if (!executable) return std::nullopt;
    // The first existing folder wins, so the order is the precedence.
    for (const char* relative : {"../Resources/fonts", "Resources/fonts", "fonts"}) {
        fs::path candidate = *executable / relative;
        if (is_folder(candidate)) return candidate;
    }
    return std::nullopt;
}

std::vector<fs::path> spec_font_files_in(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) return files;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        // A failure midway keeps the files found so far. Subfolders are not entered.
        if (error) break;
        std::error_code status_error;
        if (!it->is_regular_file(status_error) || !has_font_extension(it->path())) continue;
        files.push_back(it->path());
    }
    // Directory order is unspecified; sorting makes the first match in a family lookup repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<fs::path> spec_font_files() {
    const auto root = spec_font_root();
    if (!root) return {};
    return spec_font_files_in(*root);
}

std::optional<fs::path> spec_font_file_for_family(std::string_view name) {
    // Reads whole files until one matches, so a miss costs a read of every font listed.
    for (const fs::path& file : spec_font_files()) {
        const auto content = read_whole(file);
        if (!content) continue;
        const auto names = spec_font_names(*content);
        if (!names) continue;
        if (ascii_iequals(name, names->family) ||
            (names->postscript_name && ascii_iequals(name, *names->postscript_name)))
            return file;
    }
    return std::nullopt;
}

}  // namespace vuro
