// Pairs of a text and an optional second text (toolbar item titles), turned
// into strings. A computed text is called as it stands: the toolbar's install
// resolves the pairs untracked, its memo tracked, so the memo follows them.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vuro/pieces/basic/piece_text.hpp"

namespace vuro::pieces {

using TextPair = std::pair<std::optional<PieceText>, std::optional<PieceText>>;
using ResolvedTextPair = std::pair<std::string, std::optional<std::string>>;

// An absent first text is the empty string; an absent second stays absent.
std::vector<ResolvedTextPair> resolve_text_pairs(const std::vector<TextPair>& pairs);

}  // namespace vuro::pieces
