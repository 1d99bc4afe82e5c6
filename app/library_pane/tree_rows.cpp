#include "library_pane/tree_rows.hpp"

namespace pellix {

std::string view_tree_disclosure_text(bool has_children, bool expanded) {
    if (!has_children) return {};
    return expanded ? "\u25bc" : "\u25b6";
}

bool view_nav_split_visible(std::uint8_t display_mode, const std::optional<vuro::SizeClass>& size_class) {
    if (display_mode == 1) return false;
    if (display_mode == 2 || display_mode == 3) return size_class && size_class->width != vuro::WidthClass::Compact;
    return true;
}

}  // namespace pellix
