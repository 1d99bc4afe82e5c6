/*
 * Runs the application from start to finish: it claims the instance, creates the main window,
 * registers the native callbacks, lets the caller build content through ready, then shows the
 * window and stays in the native loop until it ends. Delayed closures are kept in the posted
 * store, and run_delayed takes each back when its time comes. Whatever is still waiting after the
 * loop is dropped, so a late timer finds nothing to run.
 */
#include "vuro/toolkit/toolkit_run.hpp"

#include <cstdlib>
#include <limits>
#include <optional>

#include "posted_closures.hpp"
#include "vuro/base/log.hpp"
#include "vuro/base/text.hpp"
#include "vuro/core/direction.hpp"
#include "vuro/core/documents.hpp"
#include "vuro/core/launcher.hpp"
#include "vuro/core/menu_actions.hpp"
#include "vuro/toolkit/column_conversions.hpp"
#include "vuro/toolkit/jump_list.hpp"
#include "vuro/toolkit/native_conversions.hpp"
#include "vuro/toolkit/native_events.hpp"
#include "vuro/toolkit/window_registry.hpp"
#include "vuro/toolkit/window_services.hpp"
#include "vuro/xaml/xaml.h"

namespace vuro {
namespace {

// In milliseconds: 2147483647, the largest signed 32-bit value.
constexpr std::uint32_t kLongestNativeDelay = std::numeric_limits<std::int32_t>::max();

void run_delayed(void* data) noexcept {
    std::optional<OnceFn<void()>> closure = detail::posted_take(data);
    if (!closure) return;  // dropped when the run ended
    native_event_guard_void([&] { (*closure)(); });
}

// The scheme of the application's own links.
std::string app_link_scheme() {
    const std::string link = app_app_link("");
    // Without a :// in the link, find gives npos and the whole link is returned.
    return link.substr(0, link.find("://"));
}

}  // namespace

std::string tk_app_id() {
    const char* value = std::getenv("VURO_APP_ID");
    // Unset, empty and invalid UTF-8 values all lead to the default id.
    if (value == nullptr || *value == '\0' || !utf8_is_valid(value)) return std::string(kDefaultAppId);
    return value;
}

void tk_post_delayed(std::uint32_t delay_ms, OnceFn<void()> closure) {
    if (delay_ms > kLongestNativeDelay) {
        // The native delay is signed: wait the longest it takes, then the rest.
        const std::uint32_t rest = delay_ms - kLongestNativeDelay;
        // The relay owns the closure and posts it again with the remaining time. A delay of
        // 3000000000 ms waits 2147483647 first and 852516353 after; one of 4294967295 needs three
        // waits, the last of 1 ms.
        OnceFn<void()> relay = [rest, closure = std::move(closure)]() mutable {
            tk_post_delayed(rest, std::move(closure));
        };
        vuro_xaml_post_delayed(kLongestNativeDelay, &run_delayed, detail::posted_keep(std::move(relay)));
        return;
    }
    vuro_xaml_post_delayed(delay_ms, &run_delayed, detail::posted_keep(std::move(closure)));
}

void tk_register_jump_list(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::vector<std::string> lines;
    // Each entry becomes one line, title and target parted by a tab, since the native call takes a
    // single newline-joined text.
    for (const auto& [title, target] : entries) lines.push_back(tk_field_text(title) + '\t' + tk_field_text(target));
    std::vector<JumpListEntry> shortcuts;
    for (const LauncherShortcut& shortcut : app_launcher_shortcuts())
        shortcuts.push_back({std::string(shortcut.path), std::string(shortcut.title_key)});
    tk_jump_list_lines(shortcuts, app_link_scheme(), lines);
    vuro_xaml_set_jump_list(tk_c_text(tk_app_id()).c_str(), tk_c_text(tk_join_texts(lines, "\n")).c_str());
}

void tk_install_edit_handlers() {
    app_set_edit_command_handler(
        SharedFn<void(std::uint8_t)>([](std::uint8_t command) { vuro_xaml_edit_command(command); }));
    // Undo and redo follow the four edit commands in the native numbering.
    app_set_undo_redo_handler(
        SharedFn<void(std::uint8_t)>([](std::uint8_t command) { vuro_xaml_edit_command(4 + command); }));
}

TkRunEnd tk_run(AppDescription description, TkReady ready) {
    vuro_xaml_set_instance_callback(&tk_on_instance);
    // A zero claim ends the run before any window or other callback is set up; the instance
    // callback is already in place by then.
    if (vuro_xaml_claim_instance(tk_c_text(tk_app_id()).c_str()) == 0) return TkRunEnd::AnotherInstance;

    tk_caption_buttons_follow_locale();
    tk_native_language_follows_locale();
    const VuroXamlChrome chrome = tk_window_chrome(description);
    const WindowSize minimum = description.min_size.value_or(WindowSize{});
    const double width = description.window_size.width;
    const double height = description.window_size.height;
    VuroXamlWindow* window =
        vuro_xaml_window_new(tk_c_text(description.name).c_str(), tk_screen_pixels(width), tk_screen_pixels(height),
                             tk_screen_pixels(minimum.width), tk_screen_pixels(minimum.height), &chrome);
    if (window == nullptr) {
        log_error(kToolkitLogTarget, "vuro-toolkit-winui: could not create the XAML window (see error above)");
        return TkRunEnd::NoWindow;
    }
    // The window is registered before its root has been fetched, with a null root that the second
    // call replaces once the root is known.
    tk_main_window_set(window, nullptr);

    if (const char* icon = std::getenv("VURO_APP_ICON")) vuro_xaml_set_icon(window, icon);
    if (description.max_size) {
        vuro_xaml_window_set_frame(window, minimum.width, minimum.height, description.max_size->width,
                                   description.max_size->height);
    }

    vuro_xaml_set_tray_callback(&tk_on_tray);
    tk_register_jump_list({});
    vuro_xaml_set_command_callback(&tk_on_command);
    tk_install_edit_handlers();
    vuro_xaml_label_link_handler(&tk_on_label_link);
    vuro_xaml_set_toolbar_search_callback(&tk_on_toolbar_item);
    vuro_xaml_set_activate_callback(&tk_on_activate);
    vuro_xaml_set_present_callback(&tk_on_present);
    vuro_xaml_set_window_state_callback(&tk_on_window_state);
    vuro_xaml_set_inset_callback(&tk_on_inset);

    // Decided before the toolkit started; later changes come through the tree.
    vuro_xaml_set_layout_direction(app_is_rtl() ? 1 : 0);
    VuroXamlHandle root = vuro_xaml_window_root(window);
    tk_main_window_set(window, root);
    // This call consumes ready. It gets the size asked for in the description, not one measured
    // from the window, and runs before the size, close and window callbacks below are registered.
    std::move(ready)(root, width, height);

    vuro_xaml_window_set_main(window, &tk_on_main_size);
    vuro_xaml_set_close_callback(&tk_on_main_close);
    vuro_xaml_set_theme_changed_callback(&tk_on_theme_changed);
    vuro_xaml_watch_reduce_motion(&tk_on_reduce_motion);
    vuro_xaml_set_window_callbacks(&tk_on_window_size, &tk_on_window_close, &tk_on_window_activate);

    vuro_xaml_window_show(window);
    vuro_xaml_run(window);
    // What the loop never ran is freed now, while what it holds still exists.
    detail::posted_drop_all();
    return TkRunEnd::Quit;
}

}  // namespace vuro
