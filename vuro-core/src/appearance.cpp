/*
 * Serves theme colours, the dark-mode flag and the reduced-motion choice to the rest of the core.
 * The palette and dark flag are signals made on first use, so code that reads them through the
 * getters is rerun when a sync writes new values. A sync asks the tree for the system's answer,
 * stores it in the core thread state and then refreshes the palette.
 */
#include "vuro/core/appearance.hpp"

#include <cstdlib>
#include <optional>
#include <string_view>

#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro {

namespace {

// Colours are packed as 0xRRGGBB.
struct ColorPair {
    std::uint32_t light;
    std::uint32_t dark;
};
// Indexed by role; entry 0 also serves roles out of range.
constexpr std::array<ColorPair, kThemeRoles> kSystemColors = {{
    {0x0A66FF, 0x3F83FF},
    {0x1D1D1F, 0xF5F5F7},
    {0x6E6E73, 0x98989D},
    {0xFFFFFF, 0x1E1E20},
    {0xF3F2F7, 0x2C2C2E},
}};

// Each channel becomes a fraction of 255: 0x0A66FF gives about 0.039, 0.4 and 1.0, with full
// alpha.
Color color_of(std::uint32_t rgb) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, 1.0};
}

// Just the exact text "1" switches on; an unset variable or "true" does not.
bool switch_on(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && std::string_view(value) == "1";
}

bool reduce_motion_override() {
    // Read once per process, so later changes to the environment have no effect.
    static const bool value = switch_on("VURO_TEST_FAST") || switch_on("VURO_REDUCE_MOTION");
    return value;
}

// Stands in when the tree offers no palette, and uses the light column throughout.
ThemePalette builtin_palette() {
    ThemePalette palette;
    for (std::uint8_t role = 0; role < kThemeRoles; ++role) palette[role] = app_system_color(role, false);
    return palette;
}

ThemePalette current_palette() { return app_theme_read_palette().value_or(builtin_palette()); }

// Each signal lives in an owner of its own that is never disposed.
template <class T>
Signal<T> lasting_signal(T value) {
    return signal_new_in(reactive_owner_new_detached(), std::move(value));
}

Signal<ThemePalette> palette_signal() {
    CoreThreadState& state = tree_core_state();
    if (!state.palette) state.palette = lasting_signal(current_palette());
    return *state.palette;
}

void write_dark(bool dark) {
    CoreThreadState& state = tree_core_state();
    // The first report creates the signal with its value, which leaves no reader to notify.
    if (!state.dark) {
        state.dark = lasting_signal(dark);
        return;
    }
    state.dark->set(dark);
}

}  // namespace

std::optional<ThemePalette> app_theme_read_palette() { return tree_theme_palette(); }

void app_theme_refresh_palette() {
    if (!tree_core_state().palette) return;  // made with current colours on first read
    const ThemePalette palette = current_palette();
    tree_core_state().palette->set(palette);
}

Color app_system_color(std::uint8_t role, bool dark) {
    const ColorPair& pair = kSystemColors[role < kSystemColors.size() ? role : 0];
    return color_of(dark ? pair.dark : pair.light);
}

Color app_theme_color(std::uint8_t role) { return palette_signal().get()[role < kThemeRoles ? role : 0]; }

bool app_is_dark() {
    CoreThreadState& state = tree_core_state();
    // Without a tree (or with a busy one) the appearance counts as light until reported.
    if (!state.dark) state.dark = lasting_signal(tree_system_is_dark().value_or(false));
    return state.dark->get();
}

void app_set_theme_mode(std::uint8_t mode) {
    // The mode goes to the tree first so that the sync reads the dark state that follows from it.
    tree_set_theme_mode(mode);
    app_sync_system_dark_mode();
}

void app_sync_system_dark_mode() {
    const std::optional<bool> dark = tree_system_is_dark();
    // With no answer from the tree, both the flag and the palette keep their last values.
    if (!dark) return;
    write_dark(*dark);
    app_theme_refresh_palette();
}

bool app_reduce_motion() { return reduce_motion_override() || tree_core_state().system_reduce_motion; }

// A missing answer keeps the last one. The flag is a plain field, so changing it reruns no reader.
void app_sync_reduce_motion() {
    if (const std::optional<bool> reduce = tree_system_reduce_motion())
        tree_core_state().system_reduce_motion = *reduce;
}

}  // namespace vuro
