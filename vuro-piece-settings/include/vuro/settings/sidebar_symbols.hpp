// Section symbols for the settings sidebar: once the sidebar's native
// element exists, its menu items without an icon get their section's
// symbol: the path of a built-in symbol or the glyph of a named one. The
// symbols cross as one text, separated by U+001F, one entry per section in
// sidebar order (empty: no icon).
#pragma once

#include <string>
#include <vector>

#include "vuro/settings/settings_model.hpp"

namespace vuro::settings {

inline constexpr char kSymbolSeparator = '\x1F';

std::string join_symbols(const std::vector<std::string>& entries);
// Lets the pieces' sidebar-symbols modifier reach the native sidebar.
void sidebar_symbols_install();

}  // namespace vuro::settings
