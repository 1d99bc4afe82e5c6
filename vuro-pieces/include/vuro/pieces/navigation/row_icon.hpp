// What a row's icon text shows: a symbol name, or an image file when the text
// is an absolute path. A path is only ever read inside the icon roots: it must
// resolve (links followed, ".." folded) to a regular file under one of them;
// any other path shows nothing, neither a file nor a symbol named after it.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace vuro::pieces {

struct RowIconSymbol {
    std::string name;
    friend bool operator==(const RowIconSymbol&, const RowIconSymbol&) = default;
};
struct RowIconFile {
    std::filesystem::path path;  // canonical
    friend bool operator==(const RowIconFile&, const RowIconFile&) = default;
};
using RowIcon = std::variant<std::monostate, RowIconSymbol, RowIconFile>;

bool nav_row_icon_is_path(std::string_view text);

RowIcon nav_row_icon_resolve(const std::optional<std::string>& text, std::span<const std::filesystem::path> icon_roots);

}  // namespace vuro::pieces
