// Labels: a QLabel showing plain text, or rich text built from styled runs.
// Link runs carry the link context current when they were added; a click
// asks the process-wide link handler at click time.

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProxyStyle>
#include <QRawFont>
#include <QStyle>
#include <QStyleOption>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFormat>
#include <QTextLayout>
#include <QTextOption>

#include "accessibility.hpp"
#include "common/contain.hpp"
#include "control_support.hpp"
#include "text.hpp"
#include "vuro/xaml/controls.h"

namespace vuro::xaml::qt {

namespace {

constexpr std::int32_t run_bold = 1, run_italic = 2, run_code = 4, run_strike = 8, run_color = 16, run_highlight = 32,
                       run_underline = 64;

struct LabelRun {
    QString text;
    std::int32_t flags = 0;
    std::uint32_t color = 0;
    std::uint32_t highlight = 0;
    double size = 0;  // pixels; 0 keeps the label's
    std::string link;
    VuroCtx link_ctx = 0;
};

VuroCtx& link_context() {
    static VuroCtx ctx = 0;
    return ctx;
}

VuroXamlTextCallback& link_handler() {
    static VuroXamlTextCallback handler = nullptr;
    return handler;
}

QString css_color(std::uint32_t argb) {
    const QColor color = packed_color(argb);
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF(), 0, 'f', 3);
}

// The text cut short to `room` with a trailing ellipsis, as it reads in
// `direction`. Qt's cut can come out wider than the room it was asked for
// (an Arabic word cut before the ellipsis, 167 pixels for 158), and the
// label would draw it past its edge: then it is cut again, shorter by what
// it ran over.
QString elided_within(const QFontMetrics& metrics, const QString& text, int room, Qt::LayoutDirection direction) {
    QTextOption reading;
    reading.setTextDirection(direction);
    QString shown = metrics.elidedText(text, Qt::ElideRight, room);
    if (shown == text) return shown;  // whole, it fits: most labels, at every paint
    for (int asked = room; asked > 0;) {
        const int over = static_cast<int>(std::ceil(metrics.horizontalAdvance(shown, reading))) - room;
        if (over <= 0) break;
        asked -= over;
        shown = metrics.elidedText(text, Qt::ElideRight, std::max(asked, 0));
    }
    return shown;
}

// The outline Qt's label draws around the link the keyboard is on is a ring
// like any control's: it shows only where the keyboard came by keys, not on
// the link a window opened by a click gave its first focus to.
class LinkRingStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_TextControl_FocusIndicatorTextCharFormat && widget != nullptr &&
            !shows_keyboard_focus(*widget)) {
            if (auto* variant = qstyleoption_cast<QStyleHintReturnVariant*>(returned))
                variant->variant = QTextCharFormat();
            return 1;
        }
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

QStyle* link_ring_style() {
    static QPointer<LinkRingStyle> style;
    if (style.isNull()) {
        style = new LinkRingStyle();
        style->setParent(qApp);
    }
    return style;
}

class LabelWidget final : public QLabel {
public:
    LabelWidget(const QString& text, bool wrap) : QLabel(text), wrap_(wrap) {
        setWordWrap(wrap);
        setTextFormat(Qt::PlainText);
        text_changed();
        connect(this, &QLabel::linkActivated, this, [this](const QString& href) { on_link(href); });
    }

    void set_plain(const QString& text) {
        const bool said = says_something();
        runs_.clear();
        setTextFormat(Qt::PlainText);
        setText(text);
        text_changed();
        apply_interaction();
        if (says_something() != said) notify_text_said(this, !said);
    }

    void set_selectable(bool on) {
        selectable_ = on;
        apply_interaction();
    }

    void set_text_direction(int direction) {
        text_direction_ = direction;
        text_changed();
        update();
    }

    void set_max_lines(int lines) {
        max_lines_ = std::max(0, lines);
        updateGeometry();
        update();
    }

    void clear_runs() { set_plain({}); }

    void add_run(LabelRun run) {
        const bool said = says_something();
        runs_.push_back(std::move(run));
        rebuild();
        if (says_something() != said) notify_text_said(this, !said);
    }

    double pixel_size() const {
        const QFont& f = font();
        return f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * logicalDpiY() / 72.0;
    }

    void set_own_color(std::optional<QColor> color) {
        own_color_ = color;
        apply_color();
    }
    void set_secondary() {
        secondary_ = true;
        apply_color();
    }
    const std::vector<LabelRun>& runs() const { return runs_; }

    // A word-wrapping QLabel guesses a narrow box of its own; the natural
    // width is the text on unbroken lines, so it wraps only where a width
    // is imposed.
    QSize sizeHint() const override {
        if (!wrap_ && textFormat() == Qt::PlainText && !text().isEmpty()) return plain_line_hint();
        if (!wrap_) {
            const QSize hint = QLabel::sizeHint();
            return {hint.width(), hint.height() + underline_overhang(-1)};
        }
        const QMargins frame = contentsMargins();
        const int width = unbroken_width() + frame.left() + frame.right() + 2 * margin();
        return {width, heightForWidth(width)};
    }

    // Only as tall as the lines it shows; Qt's label would measure them all.
    int heightForWidth(int width) const override {
        if (!limited()) {
            const int height = QLabel::heightForWidth(width);
            if (height < 0) return height;
            const QMargins frame = contentsMargins();
            return height + underline_overhang(width - frame.left() - frame.right() - 2 * margin());
        }
        const QMargins frame = contentsMargins();
        const int room = width - frame.left() - frame.right() - 2 * margin();
        const QRect lines = fontMetrics().boundingRect(QRect(0, 0, std::max(room, 1), QWIDGETSIZE_MAX), Qt::AlignLeft,
                                                       limited_text(room));
        return lines.height() + frame.top() + frame.bottom() + 2 * margin();
    }

protected:
    // The keyboard coming into the label lands on a link, its first (its
    // last by Shift+Tab), so Enter follows it at once: Qt's label waits for
    // a second Tab. A link it already had, as when its window comes back, stays.
    void focusInEvent(QFocusEvent* event) override {
        QLabel::focusInEvent(event);
        if (event->reason() == Qt::MouseFocusReason || !selectedText().isEmpty()) return;
        const bool shows_link = std::any_of(
            runs_.begin(), runs_.end(), [](const LabelRun& run) { return !run.link.empty() && !run.text.isEmpty(); });
        if (shows_link) QLabel::focusNextPrevChild(event->reason() != Qt::BacktabFocusReason);
    }

    // Qt's label can select the link it is on again (Shift+Tab on its only
    // link), which would hold the keyboard for a press: then it moves on.
    bool focusNextPrevChild(bool next) override {
        const int before = selectionStart();
        if (!QLabel::focusNextPrevChild(next)) return false;
        if (!hasFocus() || before < 0 || selectionStart() != before) return true;
        return QFrame::focusNextPrevChild(next);
    }

    // Links are coloured from the palette when the text is built, so a theme
    // change builds it again.
    void changeEvent(QEvent* event) override {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::PaletteChange && has_link()) rebuild();
        if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::FontChange ||
            event->type() == QEvent::ApplicationFontChange || event->type() == QEvent::StyleChange)
            text_changed();
    }

    void paintEvent(QPaintEvent* event) override {
        // One line ending in an ellipsis when the text is too long; a label
        // reading in its own direction or limited in lines draws its wrapped
        // lines too, the limited one already broken.
        const bool own_direction = text_direction_ != 0 && !selectable_;
        const bool own_lines =
            wrap_ && !limited() && !selectable_ && draws_own_wrapped_lines(text(), layoutDirection());
        if (textFormat() != Qt::PlainText) {
            QLabel::paintEvent(event);
            if (hasSelectedText()) draw_text_outside_lines();
            return;
        }
        if (wrap_ && !own_direction && !limited() && !own_lines) return QLabel::paintEvent(event);
        QPainter painter(this);
        const QRect area = contentsRect();
        const bool word_wrap = wrap_ && !limited();
        if (own_lines && !own_direction) {
            painter.setPen(palette().color(foregroundRole()));
            draw_wrapped_lines(painter, area, text(), font(), QStyle::visualAlignment(Qt::RightToLeft, alignment()),
                               text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
            return;
        }
        const QString shown = limited() ? limited_text(area.width())
                              : wrap_   ? drawn_text_
                                        : elided_within(fontMetrics(), drawn_text_, area.width(), reading_direction());
        Qt::Alignment side = alignment();
        int direction = 0;
        if (text_direction_ != 0) {
            // The side stays the layout's; only the text's order is its own.
            side = QStyle::visualAlignment(layoutDirection(), side);
            direction = reading_direction() == Qt::RightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
        }
        painter.setPen(palette().color(foregroundRole()));
        if (word_wrap && direction == Qt::TextForceRightToLeft) {
            draw_wrapped_lines(painter, area, drawn_text_, font(), side, Qt::RightToLeft);
            return;
        }
        painter.drawText(area, static_cast<int>(side) | direction | (word_wrap ? Qt::TextWordWrap : 0), shown);
    }

private:
    // What the text, its font or its direction decide anew.
    void text_changed() {
        // In its own direction the label reads left to right any text that
        // has nothing right to left in it, the only text the marks go from.
        drawn_text_ = drawn_without_isolation_marks(text(), text_direction_ != 0 ? Qt::LeftToRight : layoutDirection());
        line_box_.reset();
    }

    // Measured as Qt's label measures a line of plain text, once for each
    // text and font, where Qt's laid the text out three times, for its
    // hint, its one line and its narrowest width, which for a label that
    // never wraps are one. An empty label is left to Qt, which sizes it apart.
    QSize plain_line_hint() const {
        if (!line_box_) {
            line_box_ = fontMetrics()
                            .boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft | Qt::TextExpandTabs, drawn_text_)
                            .size();
        }
        const QMargins frame = contentsMargins();
        const QSize extra(frame.left() + frame.right() + 2 * margin(), frame.top() + frame.bottom() + 2 * margin());
        return (*line_box_ + extra).expandedTo(minimumSize());
    }

    // The direction the label's lines read in as it draws them: the text's
    // own, when it keeps its own order, else the layout's.
    Qt::LayoutDirection reading_direction() const {
        if (text_direction_ == 0) return layoutDirection();
        return text_direction_ == 2 && drawn_text_.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    }

    // A selectable label's lines are Qt's to draw, so it shows them all.
    bool limited() const { return max_lines_ > 0 && wrap_ && textFormat() == Qt::PlainText && !selectable_; }

    // The text broken at `room` into at most the label's number of lines,
    // the last taking the rest of the text, elided; a word too long for a
    // line is broken within it.
    QString limited_text(int room) const {
        QString flowing = drawn_text_;
        flowing.replace('\n', QChar::LineSeparator);
        QTextLayout layout(flowing, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        QStringList lines;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(room, 1));
            if (lines.size() + 1 == max_lines_) {
                const QString rest = flowing.mid(line.textStart()).replace(QChar::LineSeparator, ' ');
                lines << elided_within(fontMetrics(), rest, room, reading_direction());
                break;
            }
            QString shown = flowing.mid(line.textStart(), line.textLength());
            while (!shown.isEmpty() && shown.back().isSpace()) shown.chop(1);  // a line separator too
            lines << shown;
        }
        layout.endLayout();
        return lines.join('\n');
    }

    int unbroken_width() const {
        if (textFormat() == Qt::PlainText) {
            // Measured as the label lays its lines out: the shaped lines of
            // some scripts (Arabic, Devanagari) are a pixel wider than
            // their advances, and at that width the label broke them.
            const QFontMetricsF metrics(font());
            double widest = QFontMetrics(font())
                                .boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX),
                                              Qt::AlignLeft | Qt::TextExpandTabs, drawn_text_)
                                .width();
            for (const QString& line : drawn_text_.split('\n'))
                widest = std::max(widest, metrics.horizontalAdvance(line));
            return static_cast<int>(std::ceil(widest));
        }
        QTextDocument document;
        document.setDefaultFont(font());
        document.setDocumentMargin(0);
        document.setHtml(text());
        return static_cast<int>(std::ceil(document.idealWidth()));
    }

    // How far an underline reaches below the lines: Qt draws it where the
    // font that writes the run puts it, and Devanagari's puts it below its
    // own descent, so a label as tall as its lines cut a Hindi link's off.
    int underline_overhang(int room) const {
        if (!underlined()) return 0;
        QTextDocument document;
        lay_out(document, room);
        const double bottom = document.size().height();
        double lowest = bottom;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            const QTextLayout* layout = block.layout();
            if (layout == nullptr) continue;
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                for (const QGlyphRun& glyphs : line.glyphRuns()) {
                    if (glyphs.underline())
                        lowest = std::max(lowest, underline_y(*layout, line, glyphs) +
                                                      std::max(1.0, glyphs.rawFont().lineThickness()) / 2);
                }
            }
        }
        return static_cast<int>(std::ceil(lowest - bottom));
    }

    bool underlined() const {
        return textFormat() == Qt::RichText && std::any_of(runs_.begin(), runs_.end(), [](const LabelRun& run) {
                   return !run.link.empty() || (run.flags & run_underline) != 0;
               });
    }

    void lay_out(QTextDocument& document, int room) const {
        document.setDefaultFont(font());
        document.setDocumentMargin(0);
        document.setHtml(text());
        if (room > 0) document.setTextWidth(room);
    }

    // As Qt's painter places it: the font's offset rounded up, the pen
    // centred half a pixel below.
    static double underline_y(const QTextLayout& layout, const QTextLine& line, const QGlyphRun& glyphs) {
        return layout.position().y() + line.y() + line.ascent() + std::ceil(glyphs.rawFont().underlinePosition()) + 0.5;
    }

    // A selected range, as the link the keyboard is on, has Qt clip the
    // label's text to its lines, which cuts an underline drawn below them
    // (Devanagari's): what falls outside them is drawn again.
    void draw_text_outside_lines() {
        if (!underlined()) return;
        const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        QTextDocument document;
        lay_out(document, area.width());
        // Laid out as Qt's label lays its text out.
        QTextOption option = document.defaultTextOption();
        option.setAlignment(alignment() & Qt::AlignHorizontal_Mask);
        option.setWrapMode(wrap_ ? QTextOption::WordWrap : QTextOption::ManualWrap);
        option.setTextDirection(layoutDirection());
        document.setDefaultTextOption(option);
        const double room_below = area.height() - document.size().height();  // lays the lines out
        double top = area.top();
        if (alignment() & Qt::AlignVCenter) top += std::max(room_below / 2, 0.0);
        if (alignment() & Qt::AlignBottom) top += std::max(room_below, 0.0);
        // Drawn as Qt's label draws its text at rest, only outside the lines.
        const QPoint origin(area.left(), static_cast<int>(top));
        QPainterPath outside;
        outside.addRect(QRectF(rect().translated(-origin)));
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            const QTextLayout* layout = block.layout();
            if (layout == nullptr || layout->lineCount() == 0) continue;
            const QRectF lines = layout->boundingRect().translated(layout->position());
            QPainterPath taken;
            taken.addRect(QRectF(-origin.x(), lines.top(), width(), lines.height()));
            outside -= taken;
        }
        QPainter painter(this);
        painter.translate(origin);
        painter.setClipPath(outside);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = palette();
        context.palette.setColor(QPalette::Text, palette().color(foregroundRole()));
        document.documentLayout()->draw(&painter, context);
    }

    bool says_something() const {
        if (textFormat() == Qt::PlainText) return !text().isEmpty();
        return std::any_of(runs_.begin(), runs_.end(), [](const LabelRun& run) { return !run.text.isEmpty(); });
    }

    bool has_link() const {
        return std::any_of(runs_.begin(), runs_.end(), [](const LabelRun& run) { return !run.link.empty(); });
    }

    void rebuild() {
        // Rich text colours a link from the application's palette, which is
        // the desktop's and not this window's theme; the label's own link
        // colour is written into the text instead.
        const QString link = css_color(palette().color(QPalette::Link).rgba());
        QString html = QStringLiteral("<span style=\"white-space:pre-wrap\">");
        for (std::size_t i = 0; i < runs_.size(); ++i) html += run_html(runs_[i], i, link);
        html += QStringLiteral("</span>");
        setTextFormat(Qt::RichText);
        setText(html);
        apply_interaction();
    }

    // A link is a Tab stop that Enter follows, as the desktop's hyperlinks
    // are; Qt's labels leave links to the mouse.
    void apply_interaction() {
        Qt::TextInteractionFlags flags = Qt::LinksAccessibleByMouse;
        if (selectable_) flags |= Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;
        if (has_link()) flags |= Qt::LinksAccessibleByKeyboard;
        if (flags != textInteractionFlags()) setTextInteractionFlags(flags);
        if (has_link() && style() != link_ring_style()) setStyle(link_ring_style());
        set_accessible_link(this, has_link() && std::all_of(runs_.begin(), runs_.end(), [](const LabelRun& run) {
                                      return !run.link.empty() || run.text.trimmed().isEmpty();
                                  }));
    }

    static QString run_html(const LabelRun& run, std::size_t index, const QString& link_color) {
        QStringList style;
        if (run.flags & run_bold) style << QStringLiteral("font-weight:700");
        if (run.flags & run_italic) style << QStringLiteral("font-style:italic");
        if (run.flags & run_code) style << QStringLiteral("font-family:'Consolas','Courier New',monospace");
        if (run.flags & run_color) {
            style << QStringLiteral("color:") + css_color(run.color);
        } else if (!run.link.empty()) {
            style << QStringLiteral("color:") + link_color;
        }
        QStringList decorations;
        if (run.flags & run_underline) decorations << QStringLiteral("underline");
        if (run.flags & run_strike) decorations << QStringLiteral("line-through");
        if (!decorations.isEmpty()) style << QStringLiteral("text-decoration:") + decorations.join(' ');
        if (run.size > 0) style << QStringLiteral("font-size:%1px").arg(run.size);
        const bool is_link = !run.link.empty();
        if (!is_link && (run.flags & run_highlight))
            style << QStringLiteral("background-color:") + css_color(run.highlight);
        QString span = QStringLiteral("<span style=\"%1\">%2</span>").arg(style.join(';'), run.text.toHtmlEscaped());
        if (is_link) span = QStringLiteral("<a href=\"run:%1\">%2</a>").arg(index).arg(span);
        return span;
    }

    void on_link(const QString& href) {
        bool ok = false;
        const std::size_t index = href.mid(4).toULongLong(&ok);
        if (!ok || index >= runs_.size()) return;
        const LabelRun run = runs_[index];
        if (VuroXamlTextCallback handler = link_handler())
            run_callback("label link callback", [&] { handler(run.link_ctx, run.link.c_str()); });
    }

    // Without a colour of its own the label takes its window's theme text
    // (secondary text for a secondary label), so it follows theme changes.
    void apply_color() {
        QPalette colors;
        if (own_color_) colors.setColor(QPalette::WindowText, *own_color_);
        setPalette(colors);
        setForegroundRole(secondary_ && !own_color_ ? QPalette::PlaceholderText : QPalette::WindowText);
    }

    bool wrap_;
    QString drawn_text_;
    mutable std::optional<QSize> line_box_;
    std::vector<LabelRun> runs_;
    std::optional<QColor> own_color_;
    bool secondary_ = false;
    bool selectable_ = false;
    int text_direction_ = 0;
    int max_lines_ = 0;
};

}  // namespace

}  // namespace vuro::xaml::qt

using namespace vuro::xaml;
using namespace vuro::xaml::qt;

extern "C" {

VuroXamlHandle vuro_xaml_label_new(const char* text, int32_t wrap) {
    return entry<VuroXamlHandle>("vuro_xaml_label_new", nullptr,
                                 [&] { return new_handle(new LabelWidget(shell_utf8_to_qstring(text), wrap != 0)); });
}

void vuro_xaml_label_set_text(VuroXamlHandle handle, const char* text) {
    entry_void("vuro_xaml_label_set_text", [&] {
        if (auto* label = control_of<LabelWidget>(handle)) label->set_plain(shell_utf8_to_qstring(text));
    });
}

void vuro_xaml_label_runs_clear(VuroXamlHandle handle, VuroCtx ctx) {
    link_context() = ctx;
    entry_void("vuro_xaml_label_runs_clear", [&] {
        if (auto* label = control_of<LabelWidget>(handle)) label->clear_runs();
    });
}

void vuro_xaml_label_runs_add(VuroXamlHandle handle, const char* text, int32_t flags, uint32_t color,
                              uint32_t highlight, int32_t size, const char* link) {
    entry_void("vuro_xaml_label_runs_add", [&] {
        auto* label = control_of<LabelWidget>(handle);
        if (label == nullptr) return;
        LabelRun run{shell_utf8_to_qstring(text), flags & 0x7F, color, highlight, 0, link ? link : "", link_context()};
        if (size != 1000 && size >= 1) run.size = static_cast<double>(size) * label->pixel_size() / 1000.0;
        label->add_run(std::move(run));
    });
}

void vuro_xaml_label_link_handler(VuroXamlTextCallback callback) { link_handler() = callback; }

void vuro_xaml_label_set_alignment(VuroXamlHandle handle, int32_t alignment) {
    entry_void("vuro_xaml_label_set_alignment", [&] {
        auto* label = control_of<LabelWidget>(handle);
        if (label == nullptr) return;
        // The side is meant in the label's direction now: Qt mirrors it when
        // the direction changes later, as the caller's leading edge moves.
        const bool mirrored = label->layoutDirection() == Qt::RightToLeft;
        const Qt::Alignment horizontal = alignment == 1                 ? Qt::AlignHCenter
                                         : (alignment == 2) != mirrored ? Qt::AlignRight
                                                                        : Qt::AlignLeft;
        label->setAlignment(horizontal | Qt::AlignTop);
    });
}

void vuro_xaml_label_set_color(VuroXamlHandle handle, uint32_t color) {
    entry_void("vuro_xaml_label_set_color", [&] {
        auto* label = control_of<LabelWidget>(handle);
        if (label == nullptr) return;
        label->set_own_color(color > 0x00FFFFFFu ? std::optional<QColor>(packed_color(color)) : std::nullopt);
    });
}

void vuro_xaml_label_set_font(VuroXamlHandle handle, double size, int32_t weight, int32_t italic, int32_t tabular) {
    entry_void("vuro_xaml_label_set_font", [&] {
        auto* label = control_of<LabelWidget>(handle);
        if (label == nullptr) return;
        QFont font = label->font();
        if (size > 0) font.setPixelSize(std::max(1, static_cast<int>(size + 0.5)));
        font.setWeight(static_cast<QFont::Weight>(std::clamp(weight > 0 ? weight : 400, 1, 1000)));
        font.setItalic(italic != 0);
        label->setFont(font);
        // Qt 6.4 cannot switch font features; the wish is kept for probes.
        label->setProperty("vuro_tabular", tabular != 0);
    });
}

void vuro_xaml_label_set_font_family(VuroXamlHandle handle, const char* family) {
    entry_void("vuro_xaml_label_set_font_family", [&] {
        auto* label = control_of<LabelWidget>(handle);
        if (label == nullptr) return;
        QStringList families;
        for (const QString& name : shell_utf8_to_qstring(family).split(',', Qt::SkipEmptyParts))
            families << name.trimmed();
        QFont font = label->font();
        font.setFamilies(families);
        label->setFont(font);
    });
}

void vuro_xaml_label_set_theme_style(VuroXamlHandle handle) {
    entry_void("vuro_xaml_label_set_theme_style", [&] {
        if (auto* label = control_of<LabelWidget>(handle)) label->set_secondary();
    });
}

void vuro_xaml_label_set_selectable(VuroXamlHandle handle, int32_t on) {
    entry_void("vuro_xaml_label_set_selectable", [&] {
        if (auto* label = control_of<LabelWidget>(handle)) label->set_selectable(on != 0);
    });
}

void vuro_xaml_label_set_text_direction(VuroXamlHandle handle, int32_t direction) {
    entry_void("vuro_xaml_label_set_text_direction", [&] {
        if (auto* label = control_of<LabelWidget>(handle))
            label->set_text_direction(direction == 1 || direction == 2 ? direction : 0);
    });
}

void vuro_xaml_label_set_max_lines(VuroXamlHandle handle, int32_t lines) {
    entry_void("vuro_xaml_label_set_max_lines", [&] {
        if (auto* label = control_of<LabelWidget>(handle)) label->set_max_lines(lines);
    });
}

}  // extern "C"
