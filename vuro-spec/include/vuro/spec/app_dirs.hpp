// Where an application keeps its files. Three per-user folders derive from
// one application identifier, and environment variables redirect them for
// development, tests and automation. These calls only compute paths: they
// read the environment afresh each time and touch nothing on disk (except
// `spec_ensure_private_dir`, which callers use to create what they write).
//
// On Linux an environment value counts only when it is an absolute path (a
// leading '/'), and the per-user bases follow the XDG folders:
//
//   LocalData  VURO_DATA_DIR                   else $XDG_DATA_HOME or ~/.local/share, then the app id
//   Cache      VURO_CACHE_DIR, VURO_DATA_DIR/cache, else $XDG_CACHE_HOME or ~/.cache, then the app id, then "cache"
//   Data       VURO_DATA_DIR/config            else $XDG_CONFIG_HOME or ~/.config, then the app id
//
// with ~ taken from $HOME. No usable source gives an absent folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vuro {

inline constexpr std::string_view kDefaultAppId = "org.Kestrum.app.Pellix";

enum class AppDirKind : std::uint8_t {
    LocalData = 0,  // machine-local data (the library database)
    Cache = 1,      // machine-local data that may be thrown away
    Data = 2,       // the user's settings (preferences, window frames)
};

// `VURO_APP_ID` when set, valid UTF-8 and not empty, else the default; with
// `"*/:<>?\|` and control characters replaced by '_', white space trimmed,
// and "vuro-app" in place of an empty, "." or ".." result.
std::string spec_app_id();

std::optional<std::filesystem::path> spec_app_dir(AppDirKind kind, std::string_view app_id);
std::optional<std::filesystem::path> spec_local_data_dir();
std::optional<std::filesystem::path> spec_cache_dir();
std::optional<std::filesystem::path> spec_data_dir();

// The user's own base folder for "Local" (~/.local/share) or "Roaming"
// (~/.config) data; absent without an absolute $HOME or for any other name.
std::optional<std::filesystem::path> spec_profile_app_data(std::string_view sub);

// $TMPDIR when it is absolute, else /tmp.
std::filesystem::path spec_temp_dir();

// Creates the folder and any missing parents with mode 0700, leaving folders
// that exist as they are; true when the folder exists afterwards.
bool spec_ensure_private_dir(const std::filesystem::path& folder);

}  // namespace vuro
