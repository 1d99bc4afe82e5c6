/*
 * Adjusts what Qt's styles do by default for text margins, caret side, focus rings and label
 * layout, mostly through free functions that take a live widget. Two of them leave a helper object
 * behind: it is a child of the line edit, watches its events and reapplies its setting when
 * direction, style or text changes. The painting functions build on one another: a filled button
 * paints its fill, then its label, then measures that label's ink off screen to place the ring.
 * The wrapping label hands its lines to the shared line drawer only where right-to-left text or
 * layout is involved. Two marks travel as dynamic properties on widgets, so code that knows only a
 * QWidget can read them.
 */
#include "control_support.hpp"

#include <algorithm>
#include <utility>

#include <QComboBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTextLayout>
#include <QWidget>

#include "common/list_text.hpp"
#include "text.hpp"

namespace vuro::xaml::qt {

namespace {
constexpr const char* pointer_wanted_property = "vuro_pointer_wanted";

// What Qt's line edit keeps inside its frame of its own accord.
constexpr int line_edit_own_margin = 2;

// Text margins are Qt's left and right, not start and end: they are swapped
// when the direction changes.
class TextInset final : public QObject {
public:
    // Being a child of the line, the object is destroyed with it, which keeps the stored reference
    // valid for as long as events can arrive.
    TextInset(QLineEdit& line, int start, int end, int outside)
        : QObject(&line), line_(line), start_(start), end_(end), outside_(outside) {
        line.installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // The frame width comes from the style, so a new style can change the margins as much as a
        // new direction can. Returning false lets the line handle the event as well.
        if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::StyleChange) apply();
        return false;
    }

private:
    void apply() {
        const int frame =
            line_.hasFrame() ? line_.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &line_) : 0;
        // The distance is asked for from the control's side, but Qt measures text margins from
        // inside the frame, so what already lies between is taken off. With a start of 11, outside
        // 0 and a frame of 1, 3 px are already kept and the margin becomes 8. Where more is kept
        // than was asked for, the margin stops at 0.
        const int kept = outside_ + frame + line_edit_own_margin;
        const int start = std::max(0, start_ - kept);
        const int end = std::max(0, end_ - kept);
        if (line_.layoutDirection() == Qt::RightToLeft) {
            line_.setTextMargins(end, 0, start, 0);
        } else {
            line_.setTextMargins(start, 0, end, 0);
        }
    }

    QLineEdit& line_;
    int start_;
    int end_;
    int outside_;
};

}  // namespace

// Every call adds another watcher that writes the same margins, so a line should be given its
// inset once.
void keep_text_inset(QLineEdit& line, int start, int end, int outside) { new TextInset(line, start, end, outside); }

void allow_long_text(QLineEdit& line) { line.setMaxLength(2 * 1024 * 1024); }

namespace {

class EmptyCaretSide final : public QObject {
public:
    explicit EmptyCaretSide(QLineEdit& line) : QObject(&line), line_(line) {
        line.installEventFilter(this);
        // The signal covers text set by the program as well as typing; a direction change alters
        // no text and so needs the event filter.
        connect(&line, &QLineEdit::textChanged, this, [this] { side(); });
        side();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &line_ && event->type() == QEvent::LayoutDirectionChange) side();
        return false;
    }

private:
    void side() {
        const Qt::Alignment start = line_.layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
        // AlignAbsolute stops Qt from mirroring the side chosen here. AlignLeading leaves it off,
        // which gives the decision back to Qt as soon as there is text.
        const Qt::Alignment horizontal = line_.text().isEmpty() ? Qt::AlignAbsolute | start : Qt::AlignLeading;
        const Qt::Alignment wanted = (line_.alignment() & Qt::AlignVertical_Mask) | horizontal;
        // This runs at every text change, while the wanted value differs only when the line
        // becomes empty or stops being so, or turns direction; the test spares the other calls a
        // needless update.
        if (line_.alignment() != wanted) line_.setAlignment(wanted);
    }

    QLineEdit& line_;
};

}  // namespace

void side_empty_caret_by_direction(QLineEdit& line) { new EmptyCaretSide(line); }

int combo_field_start(const QComboBox& combo) {
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = combo.isEditable();
    option.frame = combo.hasFrame();
    const QRect field =
        combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
    // Both right edges follow QRect's convention of left + width - 1, so the extra 1 cancels out:
    // a combo 100 px wide from 0 ends at 99, and a field ending at 90 gives 9.
    return combo.isRightToLeft() ? option.rect.right() - field.right() : field.left() - option.rect.left();
}

void want_pointer(QWidget& element) {
    element.setProperty(pointer_wanted_property, true);
    // The drawing mark has to be on the element by now, as this is the only moment here at which
    // the canvas stops letting the pointer through. The wanted mark stays set afterwards.
    if (element.property(drawing_canvas_property).toBool())
        element.setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

bool wants_pointer(const QWidget& element) { return element.property(pointer_wanted_property).toBool(); }

// A button asks this at each change of its row's children, and a read of a
// property by name searches the class's own properties first: only the
// lists that set the mark are read.
bool inside_keyless_rows(const QWidget& element) {
    // The walk starts at the parent and stops before the window, so a mark on the element itself
    // or on its window does not count.
    for (const QWidget* above = element.parentWidget(); above != nullptr && !above->isWindow();
         above = above->parentWidget()) {
        if (above->dynamicPropertyNames().contains(keyless_rows_property) &&
            above->property(keyless_rows_property).toBool())
            return true;
    }
    return false;
}

bool shows_keyboard_focus(const QWidget& widget) {
    return widget.hasFocus() && widget.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void draw_focus_ring(QPainter& painter, const QRectF& box, const QColor& colour, double radius) {
    QPainterPath outline;
    outline.addRoundedRect(box, radius, radius);
    draw_focus_ring(painter, outline, colour);
}

// The painter's pen, brush and antialiasing stay changed afterwards. The 1.5 px line is centred on
// the outline, so 0.75 px falls on either side of it.
void draw_focus_ring(QPainter& painter, const QPainterPath& outline, const QColor& colour) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
}

namespace {

// The rows the label's ink takes, top and bottom, in the button's units:
// drawn as the button draws it, as a script's marks above and below its
// line (Devanagari's vowel signs) reach past what its font's metrics say.
std::pair<double, double> label_ink_rows(const QWidget& button, const QStyleOptionButton& label) {
    const double ratio = button.devicePixelRatioF();
    // The image has the size of the whole button in device pixels, so a row divided by the ratio
    // is a position from the button's top. At ratio 2, ink in rows 18 to 45 gives 9 and 23, the
    // bottom being the row after the last one inked.
    QImage ink((QSizeF(button.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    ink.setDevicePixelRatio(ratio);
    ink.fill(Qt::transparent);
    {
        QPainter painter(&ink);
        draw_button_label(painter, label, button);
    }
    int top = ink.height(), bottom = -1;
    for (int y = 0; y < ink.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(ink.constScanLine(y));
        if (std::none_of(row, row + ink.width(), [](QRgb pixel) { return qAlpha(pixel) > 0; })) continue;
        top = std::min(top, y);
        bottom = y + 1;
    }
    // Without ink, the top lies at the button's foot and the bottom at its head, so the label
    // appears far from both edges and the ring of an ordinary button keeps its full inset.
    if (bottom < 0) return {button.height(), 0};
    return {top / ratio, bottom / ratio};
}

}  // namespace

void paint_filled_button(QWidget& button, QStyleOptionButton option) {
    QPainter painter(&button);
    QColor fill = option.palette.color(QPalette::Button);
    if ((option.state & QStyle::State_Sunken) != 0) fill = fill.darker(112);
    painter.fillRect(option.rect, fill);
    // The full box is kept before the option's rectangle is narrowed to the contents: the label is
    // laid out in the contents, the ring around the fill.
    const QRect box = option.rect;
    option.rect = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
    draw_button_label(painter, option, button);
    // Measuring the ink draws the label a second time, so that cost is paid only while the ring
    // shows.
    if (!shows_keyboard_focus(button)) return;
    // The ring sits 3 px inside the fill, nearer its edge where the label
    // reaches within 2 px of it, as Hindi's vowel signs did.
    constexpr double inset = 3, pen_half = 0.75, clear = 2;
    const auto [ink_top, ink_bottom] = label_ink_rows(button, option);
    // Half the pen is counted so that the 2 px are clear of the line's edge, not its centre. Ink
    // starting at 5 puts the line at 2.25, covering 1.5 to 3; ink at 8 would allow 5.25 and is
    // held to 3; ink at 2 gives 0.75, where the line just touches the fill's edge.
    const double top = std::clamp(ink_top - clear - pen_half, pen_half, inset);
    const double bottom = std::clamp(box.height() - ink_bottom - clear - pen_half, pen_half, inset);
    draw_focus_ring(painter, QRectF(box).adjusted(inset, top, -inset, -bottom),
                    option.palette.color(QPalette::ButtonText), 2);
}

QString drawn_without_isolation_marks(const QString& text, Qt::LayoutDirection paragraph) {
    const auto is_mark = [](QChar c) { return c.unicode() >= 0x2066 && c.unicode() <= 0x2069; };
    if (paragraph != Qt::LeftToRight || std::ranges::none_of(text, is_mark)) return text;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t character = text.at(i).unicode();
        // Right-to-left scripts outside the basic plane are stored as surrogate pairs, and only
        // the joined character has their direction.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            character = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        // Explicit embeddings, overrides and the right-to-left isolate also keep the text whole,
        // even around plain Latin letters. The other isolation marks fall to the default and are
        // removed below.
        switch (QChar::direction(character)) {
            case QChar::DirR:
            case QChar::DirAL:
            case QChar::DirAN:
            case QChar::DirRLE:
            case QChar::DirRLO:
            case QChar::DirRLI:
            case QChar::DirLRE:
            case QChar::DirLRO:
            case QChar::DirPDF: return text;
            default: break;
        }
    }
    QString drawn = text;
    // The result can be shorter, so positions in it don't match the original: five characters, a
    // mark, three letters and a closing mark go from 10 units to 8.
    drawn.removeIf(is_mark);
    return drawn;
}

void draw_wrapped_lines(QPainter& painter, const QRect& area, const QString& text, const QFont& font,
                        Qt::Alignment side, Qt::LayoutDirection reading) {
    QString flowing = text;
    // QTextLayout lays out a single paragraph and breaks at a line separator, not at a line feed.
    flowing.replace('\n', QChar::LineSeparator);
    QTextLayout layout(flowing, font, painter.device());
    QTextOption option(Qt::AlignAbsolute | (side & Qt::AlignHorizontal_Mask));
    option.setTextDirection(reading);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    const qreal leading = QFontMetricsF(font, painter.device()).leading();
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Leading goes between lines, not above the first: three lines of 16 with a leading of 2
        // take 52.
        if (line.lineNumber() > 0) height += leading;
        // The width decides where this line ends, so it must be set before the height is read and
        // before the next line is created.
        line.setLineWidth(area.width());
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    qreal top = area.top();
    // For text taller than the area the offset is negative: centred text runs over equally at top
    // and bottom, bottom-aligned text at the top.
    if (side & Qt::AlignVCenter) top += (area.height() - height) / 2;
    if (side & Qt::AlignBottom) top += area.height() - height;
    layout.draw(&painter, QPointF(area.left(), top));
}

bool draws_own_wrapped_lines(const QString& text, Qt::LayoutDirection layout) {
    return text.isRightToLeft() || layout == Qt::RightToLeft;
}

void WrappingLabel::paintEvent(QPaintEvent* event) {
    const bool selectable = (textInteractionFlags() & Qt::TextSelectableByMouse) != 0;
    if (!wordWrap() || selectable || textFormat() == Qt::RichText ||
        !draws_own_wrapped_lines(text(), layoutDirection()))
        return QLabel::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    // The alignment is always resolved as right to left, so a leading label goes to the right even
    // when only its text, not its layout, runs that way. The reading order still follows the text.
    draw_wrapped_lines(painter, contentsRect(), text(), font(), QStyle::visualAlignment(Qt::RightToLeft, alignment()),
                       text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
}

QSize button_hint_with_side_room(const QPushButton& button, QSize hint) {
    constexpr int side_room = 11;
    if (button.text().isEmpty()) return hint;
    int content = button.fontMetrics().size(Qt::TextShowMnemonic, button.text()).width();
    if (!button.icon().isNull()) content += button.iconSize().width() + 4;
    const int frame = button.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &button);
    // The hint only ever grows. A text of 60 with a frame of 1 needs 84, and a 16 px icon with its
    // 4 px gap raises that to 104.
    hint.setWidth(std::max(hint.width(), content + 2 * (frame + side_room)));
    return hint;
}

bool button_label_mirrored(const QStyleOptionButton& option) {
    return option.direction == Qt::RightToLeft && !option.icon.isNull() && !option.text.isEmpty();
}

void draw_button_label(QPainter& painter, QStyleOptionButton option, const QWidget& button) {
    QStyle& style = *button.style();
    if (!button_label_mirrored(option)) {
        style.drawControl(QStyle::CE_PushButtonLabel, &option, &painter, &button);
        return;
    }
    // Laid out as the style does, the icon and the text centred together
    // with 4 px between them, the icon on the start side.
    constexpr int spacing = 4;
    int flags = Qt::AlignVCenter | Qt::TextShowMnemonic;
    if (style.styleHint(QStyle::SH_UnderlineShortcut, &option, &button) == 0) flags |= Qt::TextHideMnemonic;
    const bool enabled = (option.state & QStyle::State_Enabled) != 0;
    QIcon::Mode mode = enabled ? QIcon::Normal : QIcon::Disabled;
    if (mode == QIcon::Normal && (option.state & QStyle::State_HasFocus) != 0) mode = QIcon::Active;
    const QIcon::State state = (option.state & QStyle::State_On) != 0 ? QIcon::On : QIcon::Off;
    const QPixmap pixmap = option.icon.pixmap(option.iconSize, painter.device()->devicePixelRatio(), mode, state);
    // An icon may supply a smaller pixmap than asked for, so the layout uses the size it really
    // has.
    const QSize icon = pixmap.deviceIndependentSize().toSize();
    const QRect box = option.rect;
    const int text_width = option.fontMetrics.boundingRect(box, flags, option.text).width();
    const int label_width = icon.width() + spacing + text_width;
    const int left = box.x() + (box.width() - label_width) / 2;
    // The icon takes the right end of the centred pair and the text box ends 4 px before it. In a
    // box 100 wide from 0, an icon of 16 and a text of 40 make 60: the icon spans 64 to 80, and
    // the text, set at the right, spans 20 to 60.
    QRect icon_box(left + label_width - icon.width(), box.y() + (box.height() - icon.height()) / 2, icon.width(),
                   icon.height());
    QRect text_box(box.left(), box.top(), icon_box.left() - spacing - box.left(), box.height());
    if ((option.state & (QStyle::State_On | QStyle::State_Sunken)) != 0) {
        const QPoint shift(style.pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, &button),
                           style.pixelMetric(QStyle::PM_ButtonShiftVertical, &option, &button));
        icon_box.translate(shift);
        text_box.translate(shift);
    }
    painter.drawPixmap(icon_box, pixmap);
    // Read right to left and set at the right, by the icon, whatever
    // direction the painter was given.
    const Qt::LayoutDirection was = painter.layoutDirection();
    painter.setLayoutDirection(Qt::RightToLeft);
    style.drawItemText(&painter, text_box, flags | Qt::AlignRight | Qt::AlignAbsolute, option.palette, enabled,
                       option.text, QPalette::ButtonText);
    painter.setLayoutDirection(was);
}

void set_made_direction(QWidget& widget, bool right_to_left) {
    const Qt::LayoutDirection direction = right_to_left ? Qt::RightToLeft : Qt::LeftToRight;
    // Where the directions agree nothing is reset, so this suits a newly made widget, not one
    // whose direction was fixed before.
    if (direction != QGuiApplication::layoutDirection()) widget.setLayoutDirection(direction);
}

QStringList option_list(const char* text) {
    QStringList options;
    for (std::string_view line : split_lines(list_text(text))) {
        // The length is passed because a piece of the text does not end in a null of its own.
        // Dropped pieces shift the positions: "a", an empty line and "b" give "b" index 1.
        if (!line.empty()) options.append(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
    }
    return options;
}

void install_control_registries(ElementRegistries& registries) {
    install_button_registries(registries);
    install_field_registries(registries);
    install_image_registries(registries);
}

}  // namespace vuro::xaml::qt
