/*
 * Finds asset folders, images and vector geometry files by name. Each lookup first refuses a name
 * that is not confined, then builds its list of roots, environment variables before folders next
 * to the executable, and returns the first match, so the order in which roots are added is their
 * priority. For images and geometry, a name with a weight suffix is tried in full in every root
 * before the name without the suffix gets its turn.
 */
#include "vuro/spec/assets.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "executable_dir.hpp"
#include "vuro/base/confined_name.hpp"
#include "vuro/base/text.hpp"

namespace vuro {
namespace {

namespace fs = std::filesystem;

// Tried in this order within one root, so a PNG wins over an SVG of the same name.
constexpr std::array<std::string_view, 8> kImageExtensions = {"png", "jpg", "jpeg", "gif", "bmp", "webp", "pdf", "svg"};

void add_env_root(std::vector<fs::path>& roots, const char* variable) {
    const char* value = std::getenv(variable);
    if (value && utf8_is_valid(value)) roots.emplace_back(value);
}

void add_executable_roots(std::vector<fs::path>& roots, std::initializer_list<const char*> relatives) {
    // When the executable's folder is unknown, the lookup goes on with the environment roots
    // alone.
    const auto folder = detail::executable_dir();
    if (!folder) return;
    for (const char* relative : relatives) roots.push_back(*folder / relative);
}

// A regular file (not a link to one) at `root / name` whose resolved place
// is inside the resolved root: a folder link under the root must not lead
// out of it. An empty root is the working folder.
bool is_plain_file_in(const fs::path& root, const fs::path& name) {
    std::error_code error;
    const fs::path path = root / name;
    // symlink_status does not follow a final link, so a link shows its own type and is refused. A
    // missing file has another type too, which is why the error needs no check here.
    if (fs::symlink_status(path, error).type() != fs::file_type::regular) return false;
    const fs::path real_root = fs::canonical(root.empty() ? fs::path(".") : root, error);
    if (error) return false;
    const fs::path real = fs::canonical(path, error);
    if (error) return false;
    // Compares whole path components: for the root /a/img, the file /a/img2/x.png differs at the
    // second name, though as plain text it would begin with the root.
    return std::mismatch(real_root.begin(), real_root.end(), real.begin(), real.end()).first == real_root.end();
}

// The name without a trailing "__light" or "__bold" when something precedes it.
std::optional<std::string_view> without_weight_suffix(std::string_view name) {
    // Takes off one suffix at most: "icon__bold" gives "icon", "a__bold__light" gives "a__bold".
    for (std::string_view suffix : {std::string_view("__light"), std::string_view("__bold")})
        if (name.size() > suffix.size() && name.ends_with(suffix)) return name.substr(0, name.size() - suffix.size());
    return std::nullopt;
}

bool has_extension(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    // The search starts at the second character, so ".icon" has no extension, while "icon.v2"
    // counts as having one. Dots in folder names are ignored.
    return last.size() > 1 && last.find('.', 1) != std::string_view::npos;
}

std::optional<fs::path> first_image_in(const std::vector<fs::path>& roots, std::string_view candidate,
                                       bool try_extensions) {
    // Roots form the outer loop: "icon.svg" in an earlier root wins over a file named exactly
    // "icon" in a later one.
    for (const fs::path& root : roots) {
        const fs::path plain{candidate};
        if (is_plain_file_in(root, plain)) return root / plain;
        if (!try_extensions) continue;
        for (std::string_view extension : kImageExtensions) {
            fs::path with_extension = plain;
            with_extension += ".";
            with_extension += extension;
            if (is_plain_file_in(root, with_extension)) return root / with_extension;
        }
    }
    return std::nullopt;
}

std::optional<fs::path> first_geometry_in(const std::vector<fs::path>& roots, std::string_view name) {
    for (const fs::path& root : roots) {
        fs::path file{name};
        // Appended, not substituted: "a.b" becomes "a.b.xamlgeom".
        file += ".xamlgeom";
        if (is_plain_file_in(root, file)) return root / file;
    }
    return std::nullopt;
}

}  // namespace

std::optional<fs::path> spec_asset_dir(std::string_view name) {
    if (!is_confined_name(name)) return std::nullopt;
    std::vector<fs::path> roots;
    add_env_root(roots, "VURO_ASSET_ROOT");
    add_env_root(roots, "VURO_PIECE_ASSET_ROOT");
    add_executable_roots(roots, {"../Resources/assets", "Resources/assets", "assets"});
    for (const fs::path& root : roots) {
        std::error_code error;
        // Fails when the folder does not exist under this root, and the next root is tried. On
        // success the resolved path is returned, whereas the file lookups return root and name as
        // joined.
        const fs::path canonical = fs::canonical(root / name, error);
        if (error) continue;
        if (fs::symlink_status(canonical, error).type() == fs::file_type::directory) return canonical;
    }
    return std::nullopt;
}

std::optional<fs::path> spec_image_path_resolve(std::string_view name) {
    if (!is_confined_name(name)) return std::nullopt;
    std::vector<fs::path> roots;
    add_env_root(roots, "VURO_IMAGE_ROOT");
    add_env_root(roots, "VURO_VECTOR_RASTER_ROOT");
    add_env_root(roots, "VURO_ASSET_ROOT");
    add_executable_roots(roots, {"../Resources/images", "../Resources/vectors/raster", "../Resources/assets", "images",
                                 "vectors/raster", "assets"});
    // Decided on the full name and kept for the retry: "icon__bold" also tries "icon.png", but
    // "icon.png__bold" tries only "icon.png".
    const bool try_extensions = !has_extension(name);
    if (auto found = first_image_in(roots, name, try_extensions)) return found;
    // Checked again because stripping can change what a name means: "..__bold" is an ordinary
    // name, but leaves "..".
    if (auto base = without_weight_suffix(name); base && is_confined_name(*base))
        return first_image_in(roots, *base, try_extensions);
    return std::nullopt;
}

std::optional<fs::path> spec_vector_geometry_path(std::string_view name) {
    if (!is_confined_name(name)) return std::nullopt;
    std::vector<fs::path> roots;
    add_env_root(roots, "VURO_VECTOR_XAML_ROOT");
    add_executable_roots(roots, {"vectors/xaml"});
    if (auto found = first_geometry_in(roots, name)) return found;
    if (auto base = without_weight_suffix(name); base && is_confined_name(*base))
        return first_geometry_in(roots, *base);
    return std::nullopt;
}

}  // namespace vuro
