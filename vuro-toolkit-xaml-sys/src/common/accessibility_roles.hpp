// What an accessibility role code writes on an element: a control type
// text for most roles, a heading level (1 to 9) for headings, nothing for
// none and for codes the framework does not define.
#pragma once

#include <cstdint>
#include <string_view>

namespace vuro::xaml {

inline constexpr std::int32_t heading_role = 5;
inline constexpr std::int32_t group_role = 8;
inline constexpr std::int32_t tree_role = 9;
inline constexpr std::int32_t tab_role = 11;
inline constexpr std::int32_t radio_role = 13;
inline constexpr std::int32_t list_item_role = 15;
inline constexpr std::int32_t last_role = 15;

// The control type text of a role; empty when the role writes none.
std::string_view role_control_type(std::int32_t role);

// The role a control type text reads back as; 0 for any other text.
std::int32_t role_from_control_type(std::string_view type);

// The heading level written for a heading: below 2 is 1, above 8 is 9.
std::int32_t clamp_heading_level(std::int32_t level);

}  // namespace vuro::xaml
