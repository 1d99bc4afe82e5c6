/*
 * Turns the caller's raw chrome record into checked settings, maps materials to system backdrop
 * numbers and works out where a secondary window opens. The functions keep no state and depend on
 * their arguments alone.
 */
#include "common/chrome.hpp"

#include <algorithm>

namespace vuro::xaml {

namespace {

Material material_of(std::int32_t backdrop) {
    switch (backdrop) {
        case 1: return Material::Tabbed;
        case 2: return Material::Transient;
        default: return Material::MainWindow;
    }
}

}  // namespace

ChromeSettings resolve_chrome(const VuroXamlChrome* chrome) {
    ChromeSettings settings;
    if (chrome == nullptr) return settings;
    settings.mode = chrome->mode == 1 || chrome->mode == 2 ? chrome->mode : 0;
    // Only the value 2 turns a material on; any other leaves None whatever the backdrop says. Once
    // on, an unknown backdrop becomes MainWindow.
    settings.material = chrome->backdrop_enabled == 2 ? material_of(chrome->backdrop) : Material::None;
    settings.keep_frame = chrome->keep_frame != 0;
    settings.resizable = chrome->resizable != 0;
    settings.position = chrome->position == 1 || chrome->position == 2 ? chrome->position : 0;
    settings.x = chrome->x;
    settings.y = chrome->y;
    return settings;
}

std::int32_t backdrop_type(Material material) {
    switch (material) {
        case Material::MainWindow: return 2;
        case Material::Transient: return 3;
        case Material::Tabbed: return 4;
        case Material::None: break;
    }
    return 0;
}

bool given_size_is_outer(const char* capture_scale, std::int32_t mode) {
    // A variable that is set but empty counts as unset.
    return mode == 2 || (capture_scale != nullptr && *capture_scale != '\0');
}

WindowBox secondary_window_box(int width, int height, const WindowBox* owner, const WindowBox& area) {
    WindowBox box;
    // The inner max keeps the upper bound at 1 or more, since std::clamp is undefined when its
    // bounds cross.
    box.width = std::clamp(width, 1, std::max(area.width, 1));
    box.height = std::clamp(height, 1, std::max(area.height, 1));
    const WindowBox& over = owner != nullptr ? *owner : area;
    const int centred_x = over.x + (over.width - box.width) / 2;
    const int centred_y = over.y + (over.height - box.height) / 2;
    // An owner near the edge is centred on first, then pulled in: a 400 wide box over an owner at
    // x 800, width 300, centres at 750, and an area from 0 to 1000 moves it to 600.
    box.x = std::clamp(centred_x, area.x, area.x + std::max(area.width - box.width, 0));
    box.y = std::clamp(centred_y, area.y, area.y + std::max(area.height - box.height, 0));
    return box;
}

}  // namespace vuro::xaml
