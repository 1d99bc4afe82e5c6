// The application's own font files: the folder that holds them, the font
// files in it, and the file that carries a family name, found by reading the
// `name` table inside each font (TrueType, OpenType, and the first font of a
// collection). Nothing is cached; every failure is an empty or absent result.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vuro {

struct FontNames {
    std::string family;  // typographic family when present, else font family; never empty
    std::optional<std::string> postscript_name;
    friend bool operator==(const FontNames&, const FontNames&) = default;
};

// $VURO_FONT_ROOT when it names a folder, else the first existing folder of
// the executable's "../Resources/fonts", "Resources/fonts" and "fonts".
std::optional<std::filesystem::path> spec_font_root();

// The .ttf, .otf and .ttc files (extension in any letter case) directly in
// the folder, in byte order of their names.
std::vector<std::filesystem::path> spec_font_files_in(const std::filesystem::path& folder);
std::vector<std::filesystem::path> spec_font_files();

// The first font file of the font root whose family, or else PostScript
// name, equals `name` with ASCII letters compared without regard to case.
std::optional<std::filesystem::path> spec_font_file_for_family(std::string_view name);

// The names a font file gives itself; none for malformed or nameless fonts.
std::optional<FontNames> spec_font_names(std::span<const std::uint8_t> content);

}  // namespace vuro
