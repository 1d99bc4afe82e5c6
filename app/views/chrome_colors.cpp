/*
 * Computes the chrome's colours from theme roles, the dark setting and browser state. The
 * functions return plain values and keep nothing, so a caller that wants a colour to follow the
 * theme passes the call as a closure instead of storing its result.
 */
#include "views/chrome_colors.hpp"

#include <algorithm>

#include "actions/chrome_predicates.hpp"
#include "pellix/model/address_forms.hpp"
#include "vuro/core/appearance.hpp"

namespace pellix {
namespace {

constexpr vuro::Color bytes(double red, double green, double blue) {
    return vuro::Color{red / 255.0, green / 255.0, blue / 255.0, 1};
}

vuro::Color with_alpha(vuro::Color color, double alpha) {
    color.alpha = alpha;
    return color;
}

}  // namespace

vuro::Color view_suggestion_row_background(const vuro::Signal<std::optional<std::size_t>>& highlighted,
                                           std::size_t row) {
    // With no row highlighted the optional is empty and differs from every row, so all rows are
    // transparent.
    if (highlighted.get() != row) return kTransparent;
    return with_alpha(vuro::app_theme_color(0), 0.22);
}

vuro::Color view_site_tile_color(std::string_view address) {
    return vuro::spec_color_hsl(addr_site_hue(address), 0.55, 0.48);
}

vuro::Color view_favicon_tile_background() { return vuro::app_theme_color(4); }

vuro::Color view_page_state_color(const Browser& browser) {
    return vuro::app_theme_color(view_page_actions_available(browser) ? 1 : 2);
}

vuro::Color view_hover_overlay() {
    return vuro::app_is_dark() ? vuro::Color{1, 1, 1, 0.09} : vuro::Color{0, 0, 0, 0.06};
}

vuro::Color view_dimming_scrim() { return vuro::Color{0, 0, 0, 0.45}; }

// The overlay and the shadow below are counterparts: light mode draws only the overlay, dark mode
// only the shadow.
vuro::Color view_tab_strip_overlay() { return vuro::app_is_dark() ? kTransparent : vuro::Color{0, 0, 0, 0.07}; }

vuro::Color view_tab_strip_shadow() { return vuro::app_is_dark() ? vuro::Color{0, 0, 0, 0.35} : kTransparent; }

vuro::Color view_raised_surface() { return vuro::app_is_dark() ? bytes(58, 58, 60) : vuro::Color{1, 1, 1, 1}; }

vuro::Color view_grouped_background() { return vuro::app_is_dark() ? bytes(28, 28, 30) : bytes(242, 242, 247); }

vuro::Color view_lifted_fill() {
    const bool dark = vuro::app_is_dark();
    vuro::Color color = with_alpha(vuro::app_theme_color(3), 1);
    if (!dark) return color;
    // Nothing clamps the sum, so role 3 must stay at or below 0.94 per channel in dark mode to
    // remain within 1.
    color.red += 0.06;
    color.green += 0.06;
    color.blue += 0.06;
    return color;
}

}  // namespace pellix
