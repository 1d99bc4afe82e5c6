// Texts and colours of the chrome: catalog texts resolved in the current
// locale (a computed piece text re-resolves, so it follows a change of
// locale), and the theme's colour roles as computed colours.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "vuro/pieces/basic/piece_text.hpp"
#include "vuro/pieces/modifiers/container_modifiers.hpp"

namespace pellix {

std::string chrome_text(std::string_view key);
std::string chrome_text_numbers(std::string_view key,
                                std::initializer_list<std::pair<std::string_view, std::int64_t>> numbers);
std::string chrome_text_string(std::string_view key, std::string_view name, std::string value);
vuro::pieces::PieceText chrome_piece_text(std::string_view key);
// A byte count in decimal units, in the locale's words and digits
// ("999 bytes", "1.0 KB", "1,0 Ko", "1,0 МБ").
std::string chrome_byte_size(std::uint64_t bytes);
vuro::pieces::ColorSource chrome_theme_color(std::uint8_t role);
// One colour for the light theme, another for the dark one.
vuro::pieces::ColorSource chrome_light_dark(vuro::Color light, vuro::Color dark);

}  // namespace pellix
