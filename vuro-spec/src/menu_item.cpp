/*
 * Maps a menu role to the key of its title. The table must follow the order of the enum's values;
 * a value past its end makes at() throw std::out_of_range.
 */
#include "vuro/spec/menu_item.hpp"

#include <array>

namespace vuro {

std::string_view spec_menu_role_title_key(MenuRole role) {
    // Indexed by the role's value.
    static constexpr std::array<std::string_view, 15> kKeys{
        "vuro_cut",      "vuro_copy",   "vuro_paste",      "vuro_select_all", "vuro_undo",
        "vuro_redo",     "vuro_delete", "vuro_about",      "vuro_quit",       "vuro_preferences",
        "vuro_minimize", "vuro_close",  "vuro_fullscreen", "vuro_new_window", "vuro_check_for_updates"};
    return kKeys.at(static_cast<std::size_t>(role));
}

}  // namespace vuro
