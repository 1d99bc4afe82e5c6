// What the taskbar badge icon writes on its disc: the count below 100,
// "99+" above, nothing for a badge that is not a count; and the text's
// size as a share of the icon's side, smaller the longer the text.
#pragma once

#include <cstdint>
#include <string>

namespace vuro::xaml {

// Kind 1 is a count badge; any other kind is the bare disc ("").
std::string badge_text(std::int32_t kind, std::uint32_t count);

// 0.7 for one character, 0.55 for two, 0.45 for more.
double badge_font_share(std::size_t characters);

}  // namespace vuro::xaml
