// Accessibility on Qt. Names and help texts are the widget's own accessible
// name and description. The role, heading level, value text, on/off state
// and hidden flag, which Qt's widgets have no setter for, are kept on the
// widget and reported by the element's accessible interface: an interface of
// the layer stands in front of the one Qt made for every widget, so Qt's
// accessibility bridge, and screen readers through it, see them while the
// widget keeps its own behaviour (actions, text, value). Through it no text
// reaches a screen reader with isolation marks, and an element that answers
// a tap can be pressed.
//
// Qt 6.4 has no event that hands a screen reader a text to speak, so the
// layer sends an announcement to a listening reader itself, over Qt's own
// accessibility bus connection, from the main window's accessible object.
// The layer also keeps the latest of them.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include <QString>

class QEvent;
class QObject;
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

// Marks a label whose whole text is links, which then reads as a link
// rather than as static text, unless it was given a role of its own.
void set_accessible_link(QWidget* label, bool link);

// Marks a top-level widget of the layer's own, which then reads as a window.
void set_accessible_window(QWidget* window);

// Puts the layer's interface in front of every widget's as Qt first asks for it.
void install_element_accessibility();

// Has a reader told where things are in the screen's pixels, where Qt's
// bridge gives its device-independent ones (screen_extents.cpp).
void install_screen_extents();

// Has Qt's bridge follow the desktop's switch for readers turned on after
// start-up, which Qt reads only as the accessibility bus appears
// (reader_switch.cpp).
void follow_reader_switch();

// Whether an item (a row, a tab) reads as selected, or a box as checked;
// none while it was given no such state. A change of it reaches the widget
// as an event for which is_accessible_state_change answers true.
std::optional<bool> accessible_state(const QWidget* widget);
bool is_accessible_state_change(const QEvent& event);

// Tells a screen reader that an item (a row, a tab) became selected or
// stopped being so.
void notify_selected(QObject* item, bool selected);

// While a cover that holds the keyboard is shown, what lies behind it in
// its window reads as not showing; tells a screen reader so as the cover
// shows or hides.
void notify_covered_behind(QWidget* cover, bool shown);
// Tells a reader that the widget was placed out of sight (at zero size), or
// back in sight, which it reads as hidden or shown.
void notify_placed_out_of_sight(QWidget* widget, bool out_of_sight);
// A text that says nothing reads as hidden; tells a reader that the text
// now says something, or nothing any more.
void notify_text_said(QWidget* text, bool says_something);

// Gives a widget inside a composite control one of the framework's roles.
void set_accessible_role(QWidget* widget, std::int32_t role);

// Makes the widget read as a dialog: with no name of its own it goes by
// its first heading's text, else its first label's, read anew each time.
void set_accessible_dialog(QWidget* widget);

// The widget's accessible content has the keyboard while the widget, or the
// one it hands the keyboard on to, has it (a web view's page): a reader is
// told of the content's focused node as either takes the keyboard, and as
// the content is replaced while it has it (a page loaded anew).
void set_focus_in_content(QWidget* widget);

// The widget only decorates (an icon font's glyph in a label): a screen
// reader passes it over.
void set_accessible_hidden(QWidget* widget);

// Whether the element answers a tap, and a tap at its centre, as a click
// there would give (the gesture watchers define these).
bool element_has_tap(const QWidget* widget);
void press_tap_element(QWidget* widget);

// Names the first button called "AddButton" below the tab view (depth
// first, the tab view included) and gives it the label as its tooltip.
void shell_label_add_tab_button(QWidget* tab_view, const QString& label);

}  // namespace vuro::xaml::qt
