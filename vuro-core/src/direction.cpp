#include "vuro/core/direction.hpp"

#include <array>
#include <cstdlib>

#include "vuro/base/text.hpp"
#include "vuro/core/core_thread_state.hpp"

namespace vuro {

namespace {
constexpr std::uint8_t kDirectionUnknown = 2;
constexpr std::array<std::string_view, 11> kRtlLanguages = {"ar", "he", "iw", "fa", "ur", "ps",
                                                            "sd", "ug", "yi", "dv", "ku"};
}  // namespace

bool app_is_rtl_language(std::string_view locale) {
    const std::string_view language = locale.substr(0, locale.find_first_of("-_"));
    if (language.size() != 2) return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    const char code[2] = {lower(language[0]), lower(language[1])};
    for (std::string_view rtl : kRtlLanguages)
        if (std::string_view(code, 2) == rtl) return true;
    return false;
}

bool app_is_rtl() {
    CoreThreadState& state = tree_core_state();
    if (state.right_to_left != kDirectionUnknown) return state.right_to_left == 1;
    const char* locale = std::getenv("VURO_LOCALE");
    const bool rtl = locale != nullptr && utf8_is_valid(locale) && app_is_rtl_language(locale);
    state.right_to_left = rtl ? 1 : 0;
    return rtl;
}

void app_set_rtl_for_locale(std::uint8_t rtl) { tree_core_state().right_to_left = rtl != 0 ? 1 : 0; }

}  // namespace vuro
