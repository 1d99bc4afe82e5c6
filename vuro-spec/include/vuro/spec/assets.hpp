// Turns the short names by which pieces name packaged files into files on
// disk: a package's asset folder, an image file, a symbol's vector geometry
// file. Folders named by environment variables come first (each used
// unchanged when set to valid UTF-8), then folders beside the executable.
// Names are confined to their roots: an absolute name, a ".." component, NUL,
// a backslash or a percent-encoded separator finds nothing. Failure is only
// ever an absent result.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace vuro {

// The canonical form of the first existing folder among $VURO_ASSET_ROOT,
// $VURO_PIECE_ASSET_ROOT, and the executable's "../Resources/assets",
// "Resources/assets" and "assets", each joined with `name`.
std::optional<std::filesystem::path> spec_asset_dir(std::string_view name);

// The first existing regular file (not a link) for the image name, trying
// the name and then, for names ending "__light" or "__bold", the name without
// that suffix; each in every image root, and, when the name has no
// extension, with .png .jpg .jpeg .gif .bmp .webp .pdf .svg appended.
std::optional<std::filesystem::path> spec_image_path_resolve(std::string_view name);

// The symbol's "<name>.xamlgeom" in $VURO_VECTOR_XAML_ROOT or the
// executable's "vectors/xaml"; then the same without a "__light" or
// "__bold" suffix.
std::optional<std::filesystem::path> spec_vector_geometry_path(std::string_view name);

}  // namespace vuro
