#include "common/chrome.hpp"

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
    return mode == 2 || (capture_scale != nullptr && *capture_scale != '\0');
}

}  // namespace vuro::xaml
