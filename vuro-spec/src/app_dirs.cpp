/*
 * Works out the per-user folders of an application from environment variables, reading them afresh
 * on each call. The program's own variables win, then the XDG ones, then fixed places under HOME.
 * The application id is first reduced to a single folder name and joined only to bases shared with
 * other programs; a folder named by VURO_DATA_DIR or VURO_CACHE_DIR is used without it. Without a
 * usable variable the result is absent, except for the temporary folder.
 */
#include "vuro/spec/app_dirs.hpp"

#include <cstdlib>

#include "vuro/base/file.hpp"
#include "vuro/base/text.hpp"

namespace vuro {
namespace {

namespace fs = std::filesystem;

// A variable set to nothing gives an empty view, not an absent one. The view points into the
// environment itself, so it must not be kept across a change to that variable.
std::optional<std::string_view> env_value(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string_view(value);
}

// A variable that is set to an absolute path.
std::optional<fs::path> env_absolute(const char* name) {
    const auto value = env_value(name);
    // Relative and empty values count as unset, so no folder depends on the working directory.
    if (!value || !value->starts_with('/')) return std::nullopt;
    return fs::path(*value);
}

std::optional<fs::path> per_user_base(const char* xdg_variable, std::string_view profile_sub) {
    if (auto base = env_absolute(xdg_variable)) return base;
    return spec_profile_app_data(profile_sub);
}

std::optional<fs::path> cache_base() {
    if (auto base = env_absolute("XDG_CACHE_HOME")) return base;
    if (auto home = env_absolute("HOME")) return *home / ".cache";
    return std::nullopt;
}

// Replaces path separators, the characters Windows forbids in names and the
// C0 and C1 controls by '_'. The input is valid UTF-8.
std::string replace_forbidden(std::string_view id) {
    std::string out;
    out.reserve(id.size());
    for (std::size_t i = 0; i < id.size(); ++i) {
        // Unsigned, because a negative char from a multi-byte character would pass the test for
        // controls below 0x20.
        const auto c = static_cast<unsigned char>(id[i]);
        if (c < 0x20 || c == 0x7F ||
            std::string_view("\"*/:<>?\\|").find(static_cast<char>(c)) != std::string_view::npos) {
            out.push_back('_');
        } else if (c == 0xC2 && i + 1 < id.size() && static_cast<unsigned char>(id[i + 1]) <= 0x9F) {
            out.push_back('_');  // U+0080..U+009F
            ++i;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

}  // namespace

std::string spec_app_id() {
    std::string_view raw = kDefaultAppId;
    if (const auto value = env_value("VURO_APP_ID"); value && !value->empty() && utf8_is_valid(*value)) raw = *value;
    const std::string replaced = replace_forbidden(raw);
    // Replacing comes first, so a tab at either end has already become '_' and stays: "\ta/b"
    // gives "_a_b".
    const std::string_view trimmed = trim_white_space(replaced);
    // "." and ".." would name the base folder itself or its parent.
    if (trimmed.empty() || trimmed == "." || trimmed == "..") return "vuro-app";
    return std::string(trimmed);
}

std::optional<fs::path> spec_app_dir(AppDirKind kind, std::string_view app_id) {
    const auto data_dir = env_absolute("VURO_DATA_DIR");
    std::optional<fs::path> base;
    switch (kind) {
        case AppDirKind::LocalData:
            if (data_dir) return data_dir;
            base = per_user_base("XDG_DATA_HOME", "Local");
            break;
        case AppDirKind::Cache:
            if (auto cache = env_absolute("VURO_CACHE_DIR")) return cache;
            if (data_dir) return *data_dir / "cache";
            base = cache_base();
            break;
        case AppDirKind::Data:
            if (data_dir) return *data_dir / "config";
            base = per_user_base("XDG_CONFIG_HOME", "Roaming");
            break;
    }
    if (!base) return std::nullopt;
    // The id is joined as given and must be a plain name such as spec_app_id returns, since
    // joining an absolute path discards the base. With HOME=/home/u and id "x", local data is
    // /home/u/.local/share/x and the cache /home/u/.cache/x/cache.
    fs::path folder = *base / fs::path(std::string(app_id));
    // The cache keeps a folder of its own inside the application's folder.
    if (kind == AppDirKind::Cache) folder /= "cache";
    return folder;
}

std::optional<fs::path> spec_local_data_dir() { return spec_app_dir(AppDirKind::LocalData, spec_app_id()); }
std::optional<fs::path> spec_cache_dir() { return spec_app_dir(AppDirKind::Cache, spec_app_id()); }
std::optional<fs::path> spec_data_dir() { return spec_app_dir(AppDirKind::Data, spec_app_id()); }

std::optional<fs::path> spec_profile_app_data(std::string_view sub) {
    const auto home = env_absolute("HOME");
    if (!home) return std::nullopt;
    if (sub == "Local") return *home / ".local" / "share";
    if (sub == "Roaming") return *home / ".config";
    return std::nullopt;
}

fs::path spec_temp_dir() {
    if (auto tmp = env_absolute("TMPDIR")) return *tmp;
    return "/tmp";
}

bool spec_ensure_private_dir(const fs::path& folder) { return create_private_dirs(folder).has_value(); }

}  // namespace vuro
