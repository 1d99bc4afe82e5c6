/*
 * Turns a row's icon text into a symbol, a file or nothing: text that is no absolute path becomes
 * a symbol, and an absolute path becomes a file when it resolves to a regular file under one of
 * the icon roots.
 */
#include "vuro/pieces/navigation/row_icon.hpp"

#include <algorithm>
#include <system_error>

namespace vuro::pieces {
namespace {

bool inside(const std::filesystem::path& file, const std::filesystem::path& root) {
    std::error_code ec;
    const auto base = std::filesystem::canonical(root, ec);
    if (ec) return false;
    const auto rel = file.lexically_relative(base);
    // With base /icons, /icons/a.png gives a.png and passes, while /other/a.png gives
    // ../other/a.png and fails.
    return !rel.empty() && *rel.begin() != ".." && rel.is_relative();
}

}  // namespace

bool nav_row_icon_is_path(std::string_view text) { return !text.empty() && std::filesystem::path(text).is_absolute(); }

RowIcon nav_row_icon_resolve(const std::optional<std::string>& text,
                             std::span<const std::filesystem::path> icon_roots) {
    if (!text || text->empty()) return std::monostate{};
    if (!nav_row_icon_is_path(*text)) return RowIconSymbol{*text};
    // A system call would stop at an embedded NUL and see a shorter path than the text holds.
    if (text->find('\0') != std::string::npos) return std::monostate{};
    std::error_code ec;
    const auto file = std::filesystem::canonical(std::filesystem::path(*text), ec);
    if (ec || !std::filesystem::is_regular_file(file, ec) || ec) return std::monostate{};
    const bool confined =
        std::ranges::any_of(icon_roots, [&](const std::filesystem::path& root) { return inside(file, root); });
    if (!confined) return std::monostate{};
    return RowIconFile{file};
}

}  // namespace vuro::pieces
