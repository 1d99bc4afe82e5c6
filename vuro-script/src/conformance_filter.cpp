/*
 * Decides whether a test name is selected by a list of patterns in which `*` stands for any run of
 * characters, even an empty one.
 */
#include "vuro/script/conformance_filter.hpp"

#include <vector>

namespace vuro::script {
namespace {

// With `a*b*c` and `a1b2c`, the prefix `a` leaves `1b2c`, the leftmost `b` leaves `2c`, and the
// last piece `c` must end what remains.
bool pattern_matches(std::string_view pattern, std::string_view name) {
    const std::size_t star = pattern.find('*');
    if (star == std::string_view::npos) return pattern == name;
    const std::string_view prefix = pattern.substr(0, star);
    if (!name.starts_with(prefix)) return false;
    std::string_view rest = name.substr(prefix.size());

    std::vector<std::string_view> pieces;
    std::string_view tail = pattern.substr(star + 1);
    for (;;) {
        const std::size_t next = tail.find('*');
        const std::string_view piece = tail.substr(0, next);
        if (!piece.empty()) pieces.push_back(piece);
        if (next == std::string_view::npos) break;
        tail.remove_prefix(next + 1);
    }
    const bool anchored_end = !pattern.ends_with('*');
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // The last piece is tested only against what earlier pieces left, so no character counts
        // twice: `a*a` rejects `a`.
        if (anchored_end && i + 1 == pieces.size()) return rest.ends_with(pieces[i]);
        const std::size_t at = rest.find(pieces[i]);
        if (at == std::string_view::npos) return false;
        rest.remove_prefix(at + pieces[i].size());
    }
    return true;
}

}  // namespace

bool conformance_filter_matches(std::span<const std::string> patterns, std::string_view name) {
    // No patterns means no filtering, so every name matches.
    if (patterns.empty()) return true;
    for (const std::string& pattern : patterns) {
        if (pattern_matches(pattern, name)) return true;
    }
    return false;
}

}  // namespace vuro::script
