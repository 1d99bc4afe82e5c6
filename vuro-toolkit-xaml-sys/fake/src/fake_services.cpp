// Shell services, accessibility, the inspector and the clipboard in the
// recording layer.

#include <algorithm>

#include "common/accessibility_roles.hpp"
#include "common/callback_registry.hpp"
#include "common/list_text.hpp"
#include "common/menu_text.hpp"
#include "common/presentation_answers.hpp"
#include "common/status_icons.hpp"
#include "common/taskbar_state.hpp"
#include "common/transfer.hpp"
#include "fake_state.hpp"
#include "fake_windows_state.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/base/text.hpp"
#include "vuro/xaml/accessibility.h"
#include "vuro/xaml/inspector.h"
#include "vuro/xaml/shell_services.h"

namespace vuro::xaml::fake {

namespace {

// Stands in for the shell: instance check, taskbar, notification icons, accessibility, the
// inspector and the clipboard. The C functions record their call and update state that the test
// functions read back. That state is split between ServicesState and registries such as
// status_icons and taskbar_state. Tests also play the user, and icon clicks, menu choices and
// inspector resizes then reach the program through its tray and size callbacks.
ServicesState& services() { return windows_state().services; }

// Does nothing while the program has set no tray callback. Quit is passed as 1 or 0 beside the
// action number.
void report_tray(bool quit, std::uint64_t action) {
    auto callback = window_callbacks().tray;
    if (callback == nullptr) return;
    run_callback("tray callback", [&] { callback(quit ? 1 : 0, action); });
}

// An unknown id panics, so a mistyped id in a test stops there and does not pass as a click
// without effect.
const StatusIcon& icon_named(std::string_view id) {
    const StatusIcon* icon = status_icons().find(id);
    if (icon == nullptr) vuro::panic(fmt::format("no notification icon {}", id));
    return *icon;
}

}  // namespace

// Clears the registries kept outside ServicesState. Without it, icons, waiting requests or a badge
// from one test would still be there in the next.
void reset_services_state() {
    status_icons().clear();
    pending_requests().clear();
    transfer_states().clear();
    current_drag_session().clear();
    taskbar_state() = TaskbarState{};
}

void set_instance_running(bool running) { services().instance_running = running; }
const std::vector<std::pair<std::string, std::string>>& jump_list() { return taskbar_state().tasks; }

std::vector<NotificationIcon> notification_icons() {
    std::vector<NotificationIcon> icons;
    for (const StatusIcon& icon : status_icons().items()) {
        // The fields are filled by place, so their order must match NotificationIcon. An icon
        // whose image was never built gets a count of 0, as the lookup adds the missing entry.
        icons.push_back({icon.id, icon.number, vuro::utf16_to_utf8(icon.tooltip), icon.glyph, icon.image_path,
                         icon.template_image, icon.activation, icon.menu, services().image_builds[icon.id]});
    }
    return icons;
}

void click_notification_icon(std::string_view id) {
    const StatusIcon& icon = icon_named(id);
    // An icon with an activation reports it and opens no menu; 0 means it has none, and the click
    // opens the menu.
    if (icon.activation != 0) {
        report_tray(false, icon.activation);
        return;
    }
    services().opened_menus.emplace_back(id);
}

void choose_notification_menu_item(std::string_view id, std::uint32_t command) {
    const StatusIcon& icon = icon_named(id);
    services().opened_menus.emplace_back(id);
    // The menu has been noted as opened by now, even if the command matches no entry and nothing
    // is reported. The choice holds the quit flag first and the action second.
    if (auto choice = parse_tray_menu(icon.menu).choice(command)) report_tray(choice->first, choice->second);
}

const std::vector<std::string>& opened_notification_menus() { return services().opened_menus; }
const std::vector<Announcement>& announcements() { return services().announcements; }
// Reads the low byte that vuro_xaml_set_accessibility writes on the handle. It tells whether the
// last call on this handle gave a name, not whether the element still has one from before.
bool has_accessible_name(VuroXamlHandle handle) { return handle != nullptr && (handle->flags & 0xFF) != 0; }
void set_reduce_motion(bool on) { services().reduce_motion = on; }

const InspectorInfo& inspector(int split_view) {
    auto it = services().inspectors.find(split_view);
    if (it == services().inspectors.end()) vuro::panic(fmt::format("no inspector #{}", split_view));
    return it->second.info;
}

const std::string& clipboard_text() { return services().clipboard; }

void raise_inspector_size(int split_view, std::int32_t area, double width, double height) {
    auto it = services().inspectors.find(split_view);
    // Without a callback the frames stay as they are, unlike in raise_nav_content_size.
    if (it == services().inspectors.end() || it->second.callback == nullptr) return;
    // Copied because the callback may add or change inspectors while it runs.
    const InspectorEntry entry = it->second;
    // Area 0 is the content; any other value means the pane.
    const int canvas = area == 0 ? entry.info.content : entry.info.pane;
    // Fractions are cut off, so 320.9 becomes 320, both in the frame and in what the callback
    // receives.
    element_at(canvas).frame.width = static_cast<std::int32_t>(width);
    element_at(canvas).frame.height = static_cast<std::int32_t>(height);
    run_callback("inspector size callback", [&] {
        entry.callback(entry.info.ctx, area, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    });
}

}  // namespace vuro::xaml::fake

using namespace vuro::xaml;
using namespace vuro::xaml::fake;

extern "C" {

// Returns 1 when the program may go on as the only instance and 0 when another is running. A null
// or empty id gives 1 whatever set_instance_running was told.
int32_t vuro_xaml_claim_instance(const char* app_id) {
    record("vuro_xaml_claim_instance", "\"{}\"", text_or_empty(app_id));
    if (text_or_empty(app_id)[0] == '\0') return 1;
    return services().instance_running ? 0 : 1;
}

void vuro_xaml_set_jump_list(const char* app_id, const char* tasks) {
    record("vuro_xaml_set_jump_list", "\"{}\", \"{}\"", text_or_empty(app_id), text_or_empty(tasks));
    taskbar_state().tasks = parse_tasks(list_text(tasks));
}

void vuro_xaml_set_badge(int32_t kind, int32_t count) {
    record("vuro_xaml_set_badge", "{}, {}", kind, count);
    taskbar_state().set_badge(kind, count);
}

void vuro_xaml_set_taskbar_progress(int32_t state_code, double value) {
    record("vuro_xaml_set_taskbar_progress", "{}, {}", state_code, value);
    taskbar_state().set_progress(state_code, value);
}

void vuro_xaml_status_icon_set(const char* id, const char* tooltip, const char* glyph, const char* image_path,
                               int32_t template_image, uint64_t activation, const char* menu) {
    record("vuro_xaml_status_icon_set", "\"{}\", \"{}\", \"{}\", \"{}\", {}, {}, \"{}\"", text_or_empty(id),
           text_or_empty(tooltip), text_or_empty(glyph), text_or_empty(image_path), template_image, activation,
           text_or_empty(menu));
    entry_void("vuro_xaml_status_icon_set", [&] {
        const StatusIconUpdate update =
            status_icons().set(list_text(id), list_text(tooltip), list_text(glyph), list_text(image_path),
                               template_image, activation, list_text(menu));
        // Counts only the updates that changed the image, so a test can see that a new tooltip or
        // menu alone did not rebuild it.
        if (update.image_changed) ++services().image_builds[update.icon->id];
    });
}

void vuro_xaml_status_icons_retain(const char* ids) {
    record("vuro_xaml_status_icons_retain", "\"{}\"", text_or_empty(ids));
    // The build count goes with the icon, so an id that is set again later starts from 0.
    for (const StatusIcon& removed : status_icons().retain(list_text(ids))) services().image_builds.erase(removed.id);
}

// Null and empty texts keep the earlier name, help or status, so a call can add to an element but
// not clear these.
void vuro_xaml_set_accessibility(VuroXamlHandle handle, const char* name, const char* help, const char* status,
                                 int32_t role, int32_t heading_level, int32_t hidden) {
    record("vuro_xaml_set_accessibility", "{}, \"{}\", \"{}\", \"{}\", {}, {}, {}", ref(handle), text_or_empty(name),
           text_or_empty(help), text_or_empty(status), role, heading_level, hidden);
    entry_void("vuro_xaml_set_accessibility", [&] {
        if (handle == nullptr) return;
        ElementExtras& extras = extras_of(handle);
        const std::string_view given = text_or_empty(name);
        if (!given.empty()) extras.name = std::string(given);
        // Replaces the low byte only, with 1 for a name and 0 for none; the other bits stay. Flags
        // of 0x301 become 0x300 when no name is given.
        handle->flags = (handle->flags & ~std::uint64_t{0xFF}) | (given.empty() ? 0u : 1u);
        if (*text_or_empty(help) != '\0') extras.help = help;
        if (*text_or_empty(status) != '\0') extras.status = status;
        // A heading sets the level and leaves the control type alone; other roles do the reverse.
        // vuro_xaml_read_props looks at the level first, so a non-zero level wins over the type.
        if (role == heading_role) {
            extras.heading_level = clamp_heading_level(heading_level);
        } else if (const std::string_view type = role_control_type(role); !type.empty()) {
            extras.control_type = std::string(type);
        }
        // Hiding is only switched on here; a 0 leaves the earlier value.
        if (hidden != 0) extras.hidden = true;
    });
}

void vuro_xaml_set_accessible_state(VuroXamlHandle handle, int32_t on) {
    record("vuro_xaml_set_accessible_state", "{}, {}", ref(handle), on);
    entry_void("vuro_xaml_set_accessible_state", [&] {
        // Only 0 and 1 are states; another value, such as -1, leaves the stored one unchanged.
        if (handle == nullptr || (on != 0 && on != 1)) return;
        extras_of(handle).state = on;
    });
}

void vuro_xaml_announce(const char* text, int32_t important) {
    record("vuro_xaml_announce", "\"{}\", {}", text_or_empty(text), important);
    if (*text_or_empty(text) == '\0') return;
    // Announcements need a live main window. Before it is created or after it is destroyed, the
    // call is recorded but nothing is added.
    if (!state().window.created || state().window.destroyed) return;
    services().announcements.push_back({text, important != 0});
}

int32_t vuro_xaml_reduce_motion(void) {
    record("vuro_xaml_reduce_motion", "");
    return services().reduce_motion ? 1 : 0;
}

VuroXamlHandle vuro_xaml_inspector_new(VuroCtx ctx, double width, int32_t open, int32_t leading,
                                       VuroXamlInspectorSizeCallback size, VuroXamlHandle* content,
                                       VuroXamlHandle* pane) {
    record("vuro_xaml_inspector_new", "{}, {}, {}, {}", ctx, width, open, leading);
    return entry<VuroXamlHandle>("vuro_xaml_inspector_new", nullptr, [&] {
        fail_if_injected("vuro_xaml_inspector_new");
        VuroXamlHandle split = make_control("inspector");
        const int split_id = element_of(split).id;
        // The braces are evaluated left to right, so the content canvas is made before the pane.
        // Both become children of the split element.
        InspectorEntry entry{{ctx, width, open != 0, leading != 0, new_element("canvas"), new_element("canvas")}, size};
        append_child(split_id, entry.info.content);
        append_child(split_id, entry.info.pane);
        // Stored under the split element's id, which is the key that inspector,
        // raise_inspector_size and vuro_xaml_inspector_set_visible look up.
        services().inspectors[split_id] = entry;
        if (content != nullptr) *content = new_handle(entry.info.content);
        if (pane != nullptr) *pane = new_handle(entry.info.pane);
        return split;
    });
}

void vuro_xaml_inspector_set_visible(VuroXamlHandle inspector, int32_t visible) {
    record("vuro_xaml_inspector_set_visible", "{}, {}", ref(inspector), visible);
    entry_void("vuro_xaml_inspector_set_visible", [&] {
        if (inspector == nullptr) return;
        auto it = services().inspectors.find(element_of(inspector).id);
        // A handle that is not an inspector is ignored. Only the open flag changes; no size is
        // reported.
        if (it != services().inspectors.end()) it->second.info.open = visible != 0;
    });
}

int32_t vuro_xaml_clipboard_set_text(const char* text) {
    record("vuro_xaml_clipboard_set_text", "\"{}\"", text_or_empty(text));
    return entry<int32_t>("vuro_xaml_clipboard_set_text", 0, [&] {
        fail_if_injected("vuro_xaml_clipboard_set_text");
        // Null is stored as an empty string, so it clears the clipboard. An injected failure comes
        // before this and leaves the old text in place.
        services().clipboard = text_or_empty(text);
        return 1;
    });
}

}  // extern "C"
