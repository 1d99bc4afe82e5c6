// Accessibility on Qt. Names and help texts are the widget's own accessible
// name and description. The role, heading level, value text and hidden flag,
// which Qt's widgets have no setter for, are kept on the widget and
// reported by the element's accessible interface: the first semantics an
// element gets put an interface of the layer in front of the one Qt made for
// the widget, so Qt's accessibility bridge, and screen readers through it,
// see them while the widget keeps its own behaviour (actions, text, value).
//
// Announcements reach no screen reader: Qt 6.4 has no event that hands a
// text to one. The layer keeps the latest of them.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include <QString>

class QWidget;

namespace vuro::xaml::qt {

struct Announcement {
    std::string text;
    bool important = false;
};

// The latest announcements, oldest first; older ones are dropped.
const std::deque<Announcement>& announcements();
void clear_announcements();

// What the element's accessible interface reports beyond name and help text.
struct AccessibleSemantics {
    std::int32_t role = 0;  // the framework's role code; 5 for a heading
    std::int32_t heading_level = 0;
    QString item_status;
};

// The semantics the layer gave the widget, read through its accessible
// interface; none when it was given none.
std::optional<AccessibleSemantics> accessible_semantics(QWidget* widget);

// Names the first button called "AddButton" below the tab view (depth
// first, the tab view included) and gives it the label as its tooltip.
void shell_label_add_tab_button(QWidget* tab_view, const QString& label);

}  // namespace vuro::xaml::qt
