// Localized texts as the views use them: resolved at once (and so followed
// by a closure that re-runs on a locale change), or as a piece text that
// resolves again on every read.
#pragma once

#include <string>
#include <string_view>

#include "vuro/localization/localized_message.hpp"
#include "vuro/pieces/basic/piece_text.hpp"

namespace pellix {

std::string view_text(std::string_view key);
std::string view_text_with(std::string_view key, std::string_view name, std::string value);
std::string view_text_with(std::string_view key, std::string_view name, std::int64_t value);
vuro::pieces::PieceText view_localized(vuro::LocalizedMessage message);
vuro::pieces::PieceText view_localized(std::string_view key);

}  // namespace pellix
