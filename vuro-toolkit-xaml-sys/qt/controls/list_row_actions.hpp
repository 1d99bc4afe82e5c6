// A list row's actions: one description fills both the row's context menu
// and its two swipe sides, and a horizontal swipe of the row shows the side
// it uncovers as a strip of buttons. The actions are rebuilt whole by each
// description and dropped when the cell is recycled; what an action does is
// the list's (it checks that the cell still shows the row).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QColor>
#include <QPoint>
#include <QString>

#include "control_support.hpp"

class QAction;
class QMenu;
class QWidget;

namespace vuro::xaml::qt {

// Whether a press that moved so far is a swipe of the row rather than a drag.
bool is_row_swipe(QPoint moved);

// An action's background: the colour given, else the destructive red for a
// destructive style, else none.
std::optional<QColor> row_action_background(const double* color, std::int32_t style);

struct RowActions {
    QMenu* menu = nullptr;
    std::vector<QAction*> sides[2];  // being described, by side
    std::vector<QAction*> left;      // installed, as shown
    std::vector<QAction*> right;
    QWidget* swipe = nullptr;  // the strip of a revealed side

    // A new description starts: the described actions go.
    void begin();
    // Adds one action to its side and to the menu; `owner` is the cell's
    // container, `ink` the colour of its glyph.
    void add(QWidget* owner, const QString& text, const char* glyph, const QColor& ink,
             std::optional<QColor> background, std::int32_t side, const std::function<void()>& invoke);
    // The description is complete: its sides are installed as shown in the
    // row's direction.
    void install(bool right_to_left);
    RowActionsView view() const;
    bool has_menu() const;

    // Shows the side a swipe uncovers (to the right: the left one) over the
    // row's container; `after_press` runs once one of its buttons is pressed.
    void reveal_swipe(QWidget* container, bool to_the_right, const std::function<void()>& after_press);
    void close_swipe();
    // Everything goes (the cell is recycled).
    void drop();
};

}  // namespace vuro::xaml::qt
