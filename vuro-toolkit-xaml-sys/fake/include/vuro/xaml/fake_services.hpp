// The recording layer's shell services: what a test reads back after the
// binding claimed the single instance, set the launcher tasks, the badge,
// the progress, notification-area icons or accessibility, and the desktop
// events a test raises on them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vuro/xaml/types.h"

namespace vuro::xaml::fake {

struct NotificationIcon {
    std::string id;
    std::uint32_t number = 0;
    std::string tooltip;  // UTF-8 of the stored (cut) tooltip
    std::string glyph;
    std::string image_path;
    std::int32_t template_image = 0;
    std::uint64_t activation = 0;
    std::string menu;
    std::int32_t image_builds = 0;  // how often its image was made
};

struct Announcement {
    std::string text;
    bool important = false;
};

// Whether another instance holds the application id: the next claim hands
// its arguments over and answers 0 while this is set.
void set_instance_running(bool running);
// The task (title, url) pairs of the last jump list.
const std::vector<std::pair<std::string, std::string>>& jump_list();

std::vector<NotificationIcon> notification_icons();
// A left click on the icon: its activation, or else its menu opens.
void click_notification_icon(std::string_view id);
// The menu of the icon was opened and the item numbered `command` chosen.
void choose_notification_menu_item(std::string_view id, std::uint32_t command);
// Opened notification menus, by icon id, in order.
const std::vector<std::string>& opened_notification_menus();

const std::vector<Announcement>& announcements();
// The handle's flag: the element got a non-empty name by the last accessibility call.
bool has_accessible_name(VuroXamlHandle handle);
// What vuro_xaml_reduce_motion answers.
void set_reduce_motion(bool on);

struct InspectorInfo {
    std::uint64_t ctx = 0;
    double width = 0;
    bool open = false;
    bool leading = false;
    int content = 0;
    int pane = 0;
};
const InspectorInfo& inspector(int split_view);
// A size change of an inspector area (0 main, 1 pane) in DIPs.
void raise_inspector_size(int split_view, std::int32_t area, double width, double height);

// The text the last vuro_xaml_clipboard_set_text put on the clipboard.
const std::string& clipboard_text();

}  // namespace vuro::xaml::fake
