/*
 * Answers whether the interface runs right to left and keeps the answer in the core state as 0, 1
 * or unknown. The first question settles an unknown value from the VURO_LOCALE variable;
 * app_set_rtl_for_locale overrides it and passes a change on to the tree.
 */
#include "vuro/core/direction.hpp"

#include <array>
#include <cstdlib>
#include <utility>

#include "vuro/base/ascii.hpp"
#include "vuro/base/text.hpp"
#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/tree_access.hpp"

namespace vuro {

namespace {
constexpr std::uint8_t kDirectionUnknown = 2;
constexpr std::array<std::string_view, 11> kRtlLanguages = {"ar", "he", "iw", "fa", "ur", "ps",
                                                            "sd", "ug", "yi", "dv", "ku"};
}  // namespace

bool app_is_rtl_language(std::string_view locale) {
    // Both "ar-EG" and "ar_EG" give "ar"; without a separator the whole text is the language, so
    // "arc" fails the length test below.
    const std::string_view language = locale.substr(0, locale.find_first_of("-_"));
    if (language.size() != 2) return false;
    for (std::string_view rtl : kRtlLanguages)
        if (ascii_iequals(language, rtl)) return true;
    return false;
}

bool app_is_rtl() {
    CoreThreadState& state = tree_core_state();
    if (state.right_to_left != kDirectionUnknown) return state.right_to_left == 1;
    const char* locale = std::getenv("VURO_LOCALE");
    const bool rtl = locale != nullptr && utf8_is_valid(locale) && app_is_rtl_language(locale);
    // Stored even when the variable is missing or invalid, so the environment is read once and
    // later changes to it go unnoticed.
    state.right_to_left = rtl ? 1 : 0;
    return rtl;
}

void app_set_rtl_for_locale(std::uint8_t rtl) {
    const std::uint8_t direction = rtl != 0 ? 1 : 0;
    const std::uint8_t before = std::exchange(tree_core_state().right_to_left, direction);
    if (before == direction) return;
    // Every placement mirrors by the direction; a later pass must not keep old
    // frames, and the native controls draw by it as well.
    try_with_tree([&](TreeHost& tree) {
        tree.set_layout_direction(direction == 1);
        // With no direction settled before, there is no earlier answer for old frames to
        // contradict.
        if (before != kDirectionUnknown) tree.invalidate_all_layout();
    });
}

}  // namespace vuro
