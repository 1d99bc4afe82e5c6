/*
 * Resolves pairs of texts to strings, calling computed ones directly so that a surrounding effect
 * follows them.
 */
#include "vuro/pieces/basic/text_pairs.hpp"

namespace vuro::pieces {

namespace {
std::string call(const PieceText& text) {
    if (const TextFn* fn = text.callable()) return (*fn)();
    return *text.owned();
}
}  // namespace

std::vector<ResolvedTextPair> resolve_text_pairs(const std::vector<TextPair>& pairs) {
    std::vector<ResolvedTextPair> resolved;
    resolved.reserve(pairs.size());
    // A missing first text becomes an empty string; a missing second stays nullopt.
    for (const auto& [first, second] : pairs)
        resolved.emplace_back(first ? call(*first) : std::string(),
                              second ? std::optional<std::string>(call(*second)) : std::nullopt);
    return resolved;
}

}  // namespace vuro::pieces
