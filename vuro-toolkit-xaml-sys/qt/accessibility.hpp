// Accessibility on Qt: names and descriptions go to the widget's own
// accessible name and description; the value text, role, heading level,
// hidden flag and announcements have no place in Qt's widgets, so they are
// recorded on the widget (and in the layer) where the element probe reads
// them back.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

class QString;
class QWidget;

namespace vuro::xaml::qt {

inline constexpr const char* a11y_status_property = "vuro_a11y_status";
inline constexpr const char* a11y_control_type_property = "vuro_a11y_control_type";
inline constexpr const char* a11y_heading_property = "vuro_a11y_heading_level";
inline constexpr const char* a11y_hidden_property = "vuro_a11y_hidden";

struct Announcement {
    std::string text;
    bool important = false;
};

// The latest announcements, oldest first; older ones are dropped.
const std::deque<Announcement>& announcements();
void clear_announcements();

// Names the first button called "AddButton" below the tab view (depth
// first, the tab view included) and gives it the label as its tooltip.
void shell_label_add_tab_button(QWidget* tab_view, const QString& label);

}  // namespace vuro::xaml::qt
