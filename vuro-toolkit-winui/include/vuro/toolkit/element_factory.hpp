// The native element of a new node: the kind's constructor with the node's
// packed id as context, the initial settings its props carry, the entries
// in the toolkit's tables, and the Loaded hook. Kinds the factory does not
// build go to a registered renderer; a kind nobody renders, or props of the
// wrong type for a kind that needs its props, gives a placeholder label, so
// a missing renderer never stops the interface from building.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/base/type_key.hpp"
#include "vuro/toolkit/toolkit_state.hpp"
#include "vuro/xaml/types.h"

namespace vuro {

VuroXamlHandle tk_create_element(std::string_view kind, const AnyBox& props, PackedNode node);

// The label's font from its style (the family through the font resolver for style 12).
struct LabelStyle;
void tk_apply_label_style(VuroXamlHandle label, const LabelStyle& style);
// The native alignment of a label's alignment byte (0 leading, 1 centre, 2
// trailing): leading is the left edge unless the interface reads right to left.
std::int32_t tk_label_alignment(std::uint8_t alignment, bool right_to_left);

// A nav menu's items and selection, on the navigation view hosting it or on its own nav list.
struct NativeNavMenu;
void tk_nav_menu_set_items(VuroXamlHandle menu, const NativeNavMenu& items);
// The navigation pieces' item columns as a menu's items; ids past the end
// of `ids` stay empty.
struct NavMenuColumns;
NativeNavMenu tk_nav_menu_items(const NavMenuColumns& columns, const std::vector<std::string>& ids,
                                std::optional<std::uint32_t> selected_index);
void tk_nav_menu_select(VuroXamlHandle menu, std::optional<std::uint32_t> index);

// Slider step: the given step, else a thousandth of the range, never below 1e-9.
double tk_slider_step(std::optional<double> step, double minimum, double maximum);

}  // namespace vuro
