// The chrome's colours that follow the theme and the browser's state. Each
// reads the dark appearance (and theme roles) tracked, so a change of theme
// re-runs it without rebuilding the view. Colours are red, green, blue and
// alpha in 0..1; transparent is all four 0.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "browser/browser_state.hpp"
#include "vuro/reactive/signal.hpp"
#include "vuro/spec/color.hpp"

namespace pellix {

inline constexpr vuro::Color kTransparent{0, 0, 0, 0};
// The grey of glyphs and placeholders: 142, 142, 147.
inline constexpr vuro::Color kGlyphGrey{142.0 / 255.0, 142.0 / 255.0, 147.0 / 255.0, 1};

// Theme role 0 at alpha 0.22 on the highlighted row, else transparent.
vuro::Color view_suggestion_row_background(const vuro::Signal<std::optional<std::size_t>>& highlighted,
                                           std::size_t row);
// HSL(site hue, 0.55, 0.48).
vuro::Color view_site_tile_color(std::string_view address);
vuro::Color view_favicon_tile_background();
// Theme role 1 while a page shows, else role 2.
vuro::Color view_page_state_color(const Browser& browser);
vuro::Color view_hover_overlay();
vuro::Color view_dimming_scrim();
vuro::Color view_tab_strip_overlay();
vuro::Color view_tab_strip_shadow();
vuro::Color view_raised_surface();
vuro::Color view_grouped_background();
vuro::Color view_lifted_fill();

}  // namespace pellix
