/*
 * Picks the badge's characters and their size: 7 gives "7" at 0.7, 42 gives "42" at 0.55, 100
 * gives "99+" at 0.45.
 */
#include "common/badge_text.hpp"

namespace vuro::xaml {

std::string badge_text(std::int32_t kind, std::uint32_t count) {
    if (kind != 1) return {};
    return count < 100 ? std::to_string(count) : std::string("99+");
}

double badge_font_share(std::size_t characters) {
    if (characters <= 1) return 0.7;
    return characters == 2 ? 0.55 : 0.45;
}

}  // namespace vuro::xaml
