// What the control entry points share on Qt: finding the control behind a
// handle, the packed colour, the per-handle registries that releasing a
// handle empties, and the options text of pickers and combo boxes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <QColor>
#include <QEvent>
#include <QLabel>
#include <QPainterPath>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include "elements.hpp"
#include "vuro/xaml/types.h"

class QAction;
class QComboBox;
class QLineEdit;
class QPainter;
class QPushButton;
class QStyleOptionButton;
class QRect;
class QRectF;
class QFont;
class QMenu;
class QMimeData;

namespace vuro::xaml::qt {

// Whether the widget has the focus and its window was last moved by the
// keyboard: when a control without a frame of its own draws its focus ring.
bool shows_keyboard_focus(const QWidget& widget);

// That ring: a rounded line in `colour` along `box`.
void draw_focus_ring(QPainter& painter, const QRectF& box, const QColor& colour, double radius = 4);
// The same line along `outline`.
void draw_focus_ring(QPainter& painter, const QPainterPath& outline, const QColor& colour);

// A button filled with a colour of its own (the accent, a highlight, a
// tint): drawn flat in exactly that colour with its label over it, where
// Qt's style lightened and faded the colour into a gradient (the light
// theme's accent became a blue under which its white label read at 2.8),
// and, where the keyboard is, a ring of its text colour inside the fill,
// where the style turned only the frame the accent, lost in the fill.
void paint_filled_button(QWidget& button, QStyleOptionButton option);

// The catalog's isolation marks (U+2066 to U+2069) are in no font, so Qt
// searches every fallback font for them at each measure and draw of a text
// that holds them. In a left-to-right paragraph whose text has nothing
// written right to left they change no level, and the text is drawn without
// them; anywhere else it is given back whole.
QString drawn_without_isolation_marks(const QString& text, Qt::LayoutDirection paragraph);

// A wrapping label's text broken at the width of `area`, read in
// `reading`, and each line set at `side` (already on screen), spaced as
// Qt's label spaces its lines. Qt's own drawing counts the space a line
// breaks at on the line's start side, so every line but the last of an
// Arabic paragraph stood a space short of its edge.
void draw_wrapped_lines(QPainter& painter, const QRect& area, const QString& text, const QFont& font,
                        Qt::Alignment side, Qt::LayoutDirection reading);

// Whether a wrapping label draws its lines itself, with `draw_wrapped_lines`,
// where Qt's label sides wrapped lines by the text's direction: a text that
// reads right to left, and, in a right-to-left layout, any other (an English
// message, a host alone as a dialog's heading), which takes the layout's
// side in its own order, where Qt put it at the left, away from the rest.
bool draws_own_wrapped_lines(const QString& text, Qt::LayoutDirection layout);

// A plain wrapping label of Qt's whose right-to-left lines are drawn so,
// each at its edge: a settings card's texts, a dialog's.
class WrappingLabel final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A labelled button's size hint, widened so that its label keeps the
// platform's 11 px from either side, where Qt's style keeps 3, against which
// a long label looks cramped: a push button's and a segment's alike.
QSize button_hint_with_side_room(const QPushButton& button, QSize hint);

// A button's icon and text within `option.rect`, its contents. In a
// right-to-left button with both, the text ends beside the icon: Qt's style
// asks for it at the right, which the painter of a right-to-left widget turns
// to the left, so a label ran into the button's left edge, far from its icon.
void draw_button_label(QPainter& painter, QStyleOptionButton option, const QWidget& button);
// Whether `draw_button_label` lays the label out itself rather than the style.
bool button_label_mirrored(const QStyleOptionButton& option);

// How far the platform's text boxes keep their text from their start side,
// and its drop-downs, border included; Qt's styles keep 3 to 5 px, against
// which the text looks pressed to the frame. Qt aligns a line's text by the
// text's own direction, so a text box keeps it at both sides.
inline constexpr int text_box_inset = 11;
inline constexpr int drop_down_start_inset = 13;

// Keeps the line's text `start` and `end` px from the sides of the control
// it lies in, `outside` px from the line's own edges (0 for a line that is
// the control), in either direction; what the line shows at its sides (an
// icon, a clear button) stays outside the text as before.
void keep_text_inset(QLineEdit& line, int start, int end, int outside = 0);

// Lifts Qt's limit of 32767 characters, which cut a longer text given or
// pasted without a word (a long address loaded cut), to the longest address
// the web engine loads. A piece's own limit is its handler's to keep.
void allow_long_text(QLineEdit& line);

// Qt sides an empty line's caret by the keyboard's direction, so a field in
// a right-to-left window started it at the left, away from its placeholder
// and from where typing begins. Empty, the line sides it by its own
// direction; with text, by the text's, as before.
void side_empty_caret_by_direction(QLineEdit& line);

// How far the combo box's style puts the field of its text (an edit line,
// or where it draws its label) from its start side.
int combo_field_start(const QComboBox& combo);

// A direction the element is made with is fixed only where it differs from
// the application's; otherwise the element follows the application's later
// changes, as everything that fixes none does.
void set_made_direction(QWidget& widget, bool right_to_left);

// Marks an element that something asks for pointer input (a gesture, a
// context menu, a drag); a drawing canvas (made with the property below)
// without the mark, taking no keys, lets the pointer through to what lies
// under it.
inline constexpr char drawing_canvas_property[] = "vuro_drawing_canvas";
void want_pointer(QWidget& element);
bool wants_pointer(const QWidget& element);

// A press of a mouse button: Qt hands the second press of a double click on
// as a double click in its place, even to an element the first click never
// reached (the next close button of a strip, come under the pointer as the
// first click closed its tab), which would otherwise see a release alone.
inline bool is_press(const QEvent& event) {
    return event.type() == QEvent::MouseButtonPress || event.type() == QEvent::MouseButtonDblClick;
}

// Marks a list whose rows take no keyboard (they are only tapped, as the
// address suggestions are): a press in one leaves the keyboard where it was.
inline constexpr char keyless_rows_property[] = "vuro_keyless_rows";
bool inside_keyless_rows(const QWidget& element);

// The control behind a handle when it is of kind W, else null.
template <class W>
W* control_of(VuroXamlHandle handle) {
    return dynamic_cast<W*>(widget_of(handle));
}

inline QColor packed_color(std::uint32_t argb) { return QColor::fromRgba(argb); }

// Whether an explicit accessible name was given to the handle's element.
inline bool has_explicit_accessible_name(VuroXamlHandle handle) { return (handle->flags & 0xFF) != 0; }

// Options separated by line feeds; empty pieces dropped, nothing trimmed.
QStringList option_list(const char* text);

// The activity flag of a text field made by the field constructor; null for
// any other handle. Focus reports of a field go quiet once it is false.
std::shared_ptr<bool> field_active_flag(VuroXamlHandle handle);

// Cells ever made by a list (realised or free); 0 for an unknown list.
std::size_t list_cell_count(VuroXamlHandle list);
// A list row's installed actions: the swipe items on each side as shown
// (their data is the background colour when one was given) and the
// context menu (null when it has no items).
struct RowActionsView {
    std::vector<QAction*> left;
    std::vector<QAction*> right;
    QMenu* menu = nullptr;
};
std::optional<RowActionsView> list_row_actions(VuroXamlHandle list, std::int32_t row);
// The strip of swipe buttons uncovered on the row, or null.
QWidget* list_swipe_strip(VuroXamlHandle list, std::int32_t row);
// What a drag of the row carries, or null when the binding refuses it; the
// desktop's drag loop is the caller's (tests deliver its events).
std::unique_ptr<QMimeData> list_begin_row_drag(VuroXamlHandle list, std::int32_t row);
// Where the pinned header shows (its top in the viewport); none while hidden.
std::optional<int> list_pin_top(VuroXamlHandle list);

// The element's attached context menu, or null.
QMenu* attached_context_menu(QWidget* element);

void install_button_registries(ElementRegistries& registries);
void install_field_registries(ElementRegistries& registries);
void install_image_registries(ElementRegistries& registries);

// Pane-form navigation views the sidebar toggle still knows (dead ones dropped).
std::size_t nav_left_view_count();

// Entries in the image element registry.
std::size_t image_view_count();
// Pictures asked for (decodes and remote fetches) whose answer has not been shown or dropped.
std::size_t image_decodes_pending();
// An image element's own size, whatever the space offered: a picture's
// pixels, a vector image's declared size, 0 while it has no picture. None
// for any other element.
std::optional<QSizeF> image_view_natural_size(VuroXamlHandle handle);

}  // namespace vuro::xaml::qt
