/*
 * Compares blocking levels, gives each kind its word, and searches a span of levels by that same
 * comparison.
 */
#include "pellix/adblock/lib/level.hpp"

#include <algorithm>

namespace pellix {

// Sources and flags count for Custom alone, so two Strong levels are equal whatever those fields
// hold. Sources compare in order: {a, b} differs from {b, a}.
bool operator==(const Level& a, const Level& b) {
    if (a.kind != b.kind) return false;
    if (a.kind != Level::Kind::Custom) return true;
    return a.sources == b.sources && a.document_blocking == b.document_blocking &&
           a.same_site_blocking == b.same_site_blocking;
}

std::string_view adblock_level_word(Level::Kind kind) {
    switch (kind) {
        case Level::Kind::Off: return "off";
        case Level::Kind::Light: return "light";
        case Level::Kind::Strong: return "strong";
        case Level::Kind::Aggressive: return "aggressive";
        case Level::Kind::Custom: return "custom";
    }
    return "light";
}

bool library_level_list_contains(std::span<const Level> levels, const Level& level) {
    return std::ranges::find(levels, level) != levels.end();
}

}  // namespace pellix
