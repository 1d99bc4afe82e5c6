// Layout direction on Qt: controls made while the application read left to
// right mirror when it turns right to left (a language picked while the
// program runs), in an open window, and draw and take clicks in that order.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionComboBox>

#include "controls/control_support.hpp"
#include "support.hpp"
#include "text_recorder.hpp"
#include "vuro/xaml/controls.h"
#include "vuro/xaml/navigation.h"
#include "vuro/xaml/shell.h"
#include "vuro/xaml/windows.h"

namespace direction_test {
namespace {

using namespace vuro::xaml;
using xaml_test::pump_pending;
using xaml_test::pump_until;

std::vector<std::string> g_reports;
void on_int(VuroCtx ctx, std::int32_t value) {
    g_reports.push_back(std::to_string(ctx) + " int " + std::to_string(value));
}

void click_at(QWidget* widget, QPoint at) {
    QWidget* target = widget->childAt(at) != nullptr ? widget->childAt(at) : widget;
    const QPoint local = target->mapFrom(widget, at);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, local, target->mapToGlobal(local), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
}

// The first and one past the last column where the image differs from its
// top-left pixel (the background).
std::pair<int, int> ink_columns(const QImage& image) {
    const QRgb background = image.pixel(0, 0);
    int first = image.width();
    int last = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == background) continue;
            first = std::min(first, x);
            last = std::max(last, x + 1);
        }
    }
    return {first, last};
}

// Where the switch's white knob (it is on) is across the image's middle row.
double knob_centre(const QImage& image) {
    double sum = 0;
    int count = 0;
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixel(x, image.height() / 2) != qRgb(255, 255, 255)) continue;
        sum += x;
        ++count;
    }
    return count == 0 ? -1 : sum / count;
}

class Direction : public xaml_test::QtLayer {
protected:
    void TearDown() override {
        vuro_xaml_set_layout_direction(0);
        pump_pending();
        xaml_test::QtLayer::TearDown();
    }

    static void turn(bool right_to_left, QWidget* probe) {
        vuro_xaml_set_layout_direction(right_to_left ? 1 : 0);
        ASSERT_TRUE(pump_until([&] { return probe->isRightToLeft() == right_to_left; }));
    }
};

TEST_F(Direction, ControlsMadeLeftToRightFollowTheApplicationsDirection) {
    g_reports.clear();
    VuroXamlWindow* window = open_window(400, 300);
    VuroXamlHandle root = vuro_xaml_window_root(window);
    VuroXamlHandle segments = vuro_picker_xaml_new(1, "Light\nDark\nSystem", 1, 4, &on_int);
    VuroXamlHandle menu = vuro_picker_xaml_new(0, "System\nEnglish", 0, 5, &on_int);
    VuroXamlHandle toggle = vuro_xaml_toggle_new(1, 6, &on_int);
    VuroXamlHandle label = vuro_xaml_label_new("Language", 0);
    vuro_xaml_label_set_alignment(label, 0);  // leading, as the binding gives it left to right
    const std::vector<std::pair<VuroXamlHandle, int>> rows{{segments, 0}, {menu, 40}, {toggle, 80}, {label, 120}};
    for (const auto& [handle, top] : rows) {
        vuro_xaml_add_child(root, handle);
        vuro_xaml_set_frame(handle, 10, top, handle == toggle ? 46 : 300, handle == toggle ? 26 : 30);
    }
    vuro_xaml_window_show(window);
    QWidget* picker = qt::widget_of(segments);
    ASSERT_TRUE(pump_until([&] { return picker->isVisible(); }));
    auto* box = static_cast<QComboBox*>(qt::widget_of(menu));
    QWidget* toggle_widget = qt::widget_of(toggle);
    QWidget* label_widget = qt::widget_of(label);
    const std::pair<int, int> text_ltr = ink_columns(label_widget->grab().toImage());
    const QPoint right_end(picker->width() - 10, picker->height() / 2);

    const auto arrow_at_right = [&] {
        QStyleOptionComboBox option;
        option.initFrom(box);
        const QRect arrow = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box);
        return arrow.center().x() > box->width() / 2;
    };
    EXPECT_TRUE(arrow_at_right());

    turn(true, picker);
    pump_pending();
    click_at(picker, right_end);
    EXPECT_EQ(g_reports, (std::vector<std::string>{"4 int 0"})) << "the first segment reads from the right";
    EXPECT_FALSE(arrow_at_right()) << "the drop-down arrow at the left";
    const double middle = toggle_widget->width() / 2.0;
    EXPECT_LT(knob_centre(toggle_widget->grab().toImage()), middle) << "the switch's on end is the left";
    const std::pair<int, int> text_rtl = ink_columns(label_widget->grab().toImage());
    EXPECT_EQ(text_rtl.first, label_widget->width() - text_ltr.second) << "the leading side is the right";

    g_reports.clear();
    turn(false, picker);
    pump_pending();
    click_at(picker, right_end);
    EXPECT_EQ(g_reports, (std::vector<std::string>{"4 int 2"}));
    EXPECT_TRUE(arrow_at_right());
    EXPECT_GT(knob_centre(toggle_widget->grab().toImage()), middle);
    for (const auto& row : rows) vuro_xaml_destroy(row.first);
    vuro_xaml_destroy(root);
    vuro_xaml_window_destroy(window);
}

// A label aligned after the application turned right to left is meant as it
// reads then: its leading side, the right, moves left when the direction
// turns back.
TEST_F(Direction, ALabelsSideIsMeantInTheDirectionItWasGivenIn) {
    QWidget probe;
    turn(true, &probe);
    VuroXamlHandle label = vuro_xaml_label_new("Language", 0);
    vuro_xaml_label_set_alignment(label, 2);
    auto* widget = static_cast<QLabel*>(qt::widget_of(label));
    widget->resize(300, 30);
    const std::pair<int, int> rtl = ink_columns(widget->grab().toImage());
    EXPECT_GT(rtl.first, 150) << "drawn at the right";
    turn(false, &probe);
    const std::pair<int, int> ltr = ink_columns(widget->grab().toImage());
    EXPECT_LT(ltr.second, 150) << "drawn at the left";
    vuro_xaml_destroy(label);
}

// A right-to-left label keeps an address in its own order when told so
// ("127.0.0.1:8763/a.html", not "a.html/127.0.0.1:8763"), wrapping or not,
// and still draws at its leading (right) side; told to take its text's own
// direction, it reads an address left to right and Arabic right to left.
TEST_F(Direction, LabelsCanKeepTheirTextsOwnOrderInARightToLeftLayout) {
    const char* address = "127.0.0.1:8763/a.html";
    const char* arabic = "\u0639\u0646\u0648\u0627\u0646 2";  // a word, then a digit
    struct Case {
        const char* text;
        int direction;
        bool wrap;
        QString left;
        QString right;
    };
    const std::vector<Case> cases{
        {address, 1, false, "127", "html"},
        {address, 1, true, "127", "html"},
        {address, 2, false, "127", "html"},
        {arabic, 2, false, "2", QString::fromUtf8("\u0639")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " direction " + std::to_string(c.direction) + (c.wrap ? " wrapping" : ""));
        VuroXamlHandle label = vuro_xaml_label_new(c.text, c.wrap ? 1 : 0);
        QWidget* widget = qt::widget_of(label);
        widget->setLayoutDirection(Qt::RightToLeft);
        vuro_xaml_label_set_alignment(label, 2);  // its leading side, as the binding gives it right to left
        vuro_xaml_label_set_text_direction(label, c.direction);
        widget->resize(400, 30);
        xaml_test::TextRecorder drawn;
        {
            QPainter painter(&drawn);
            painter.setLayoutDirection(Qt::RightToLeft);  // as the label's own painter has it on screen
            widget->render(&painter);
        }
        std::optional<double> left;
        std::optional<double> right;
        double leftmost = 400;
        for (const xaml_test::TextRecorder::Piece& piece : drawn.pieces) {
            leftmost = std::min(leftmost, piece.x);
            const qsizetype left_at = piece.text.indexOf(c.left);
            const qsizetype right_at = piece.text.indexOf(c.right);
            // One piece is one run of one direction; in a left-to-right run
            // the order drawn is the text's.
            if (left_at >= 0) left = piece.x + static_cast<double>(left_at);
            if (right_at >= 0) right = piece.x + static_cast<double>(right_at);
        }
        ASSERT_TRUE(left && right) << drawn.pieces.size() << " pieces drawn";
        EXPECT_LT(*left, *right) << "\"" << c.left.toStdString() << "\" is drawn right of \"" << c.right.toStdString()
                                 << "\"";
        EXPECT_GT(leftmost, 200) << "drawn away from the label's leading side";
        vuro_xaml_destroy(label);
    }
}

// The isolation marks the catalog puts around an address or a name decide
// where a text of the other direction goes, so a label keeps them where they
// can (a Hebrew site in an English line, an English address in an Arabic one,
// an English line in a right-to-left layout) and draws without them only where
// nothing reads right to left. Either way the label's text keeps them and a
// screen reader hears it without them.
TEST_F(Direction, IsolationMarksKeepTheOrderTheyGiveAndReachNoReader) {
    const QString fsi(QChar(0x2068)), pdi(QChar(0x2069));
    struct Case {
        const char* name;
        QString text;
        bool right_to_left;  // the layout's direction
        int direction;
        bool wrap;
        bool marks_drawn;
        QString left;  // drawn left of `right`
        QString right;
    };
    const QString hebrew = QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd");
    const QString arabic = QString::fromUtf8("\u0627\u0644\u062a\u0628\u062f\u064a\u0644");
    const std::vector<Case> cases{
        {"English", "Search with " + fsi + "Web" + pdi, false, 2, false, false, "Search", "Web"},
        {"English, wrapping", "Search with " + fsi + "Web" + pdi, false, 2, true, false, "Search", "Web"},
        {"a Hebrew site in English", QString::fromUtf8("Switch to Tab \u00b7 ") + fsi + hebrew + ".example/" + pdi,
         false, 2, false, true, "example", hebrew},
        {"an address in Arabic", arabic + QString::fromUtf8(" \u00b7 ") + fsi + "news.example/" + pdi, true, 2, false,
         true, "example", "/"},
        {"an address after Arabic", arabic + QString::fromUtf8(" \u00b7 ") + fsi + "news.example/" + pdi, true, 2,
         false, true, "news", arabic},
        {"English right to left", QString::fromUtf8("Switch to Tab \u00b7 ") + fsi + "news.example/" + pdi, true, 0,
         false, true, "news", "Switch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VuroXamlHandle label = vuro_xaml_label_new(c.text.toUtf8().constData(), c.wrap ? 1 : 0);
        auto* widget = static_cast<QLabel*>(qt::widget_of(label));
        widget->setLayoutDirection(c.right_to_left ? Qt::RightToLeft : Qt::LeftToRight);
        if (c.direction != 0) vuro_xaml_label_set_text_direction(label, c.direction);
        widget->resize(400, 30);
        xaml_test::TextRecorder drawn;
        {
            QPainter painter(&drawn);
            painter.setLayoutDirection(widget->layoutDirection());  // as the label's own painter has it on screen
            widget->render(&painter);
        }
        std::optional<double> left;
        std::optional<double> right;
        QString pieces;
        for (const xaml_test::TextRecorder::Piece& piece : drawn.pieces) {
            pieces += piece.text;
            // One piece is one run of one direction; in a left-to-right run
            // the order drawn is the text's.
            if (const qsizetype at = piece.text.indexOf(c.left); at >= 0) left = piece.x + static_cast<double>(at);
            if (const qsizetype at = piece.text.indexOf(c.right); at >= 0) right = piece.x + static_cast<double>(at);
        }
        ASSERT_TRUE(left && right) << pieces.toStdString();
        EXPECT_LT(*left, *right) << "\"" << c.right.toStdString() << "\" is drawn left of \"" << c.left.toStdString()
                                 << "\"";
        EXPECT_EQ(pieces.contains(fsi), c.marks_drawn) << pieces.toStdString();
        EXPECT_EQ(widget->text(), c.text);
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->text(QAccessible::Name), QString(c.text).remove(fsi).remove(pdi));
        vuro_xaml_destroy(label);
    }
}

// Every line of a wrapped right-to-left paragraph starts at the label's
// right edge: Qt's drawing set each line but the last a space short of it,
// the space it broke at counted on its start side. So in the layer's label,
// with its text in its own order too, and in the plain label of a settings
// card's caption or a dialog's message.
TEST_F(Direction, WrappedRightToLeftLinesAllStartAtTheEdge) {
    const char* caption =
        "يحظر الإعلانات وأدوات التتبع في الصفحات التي تزورها. المستويات الأقوى تحظر أكثر لكنها قد "
        "تعطّل بعض المواقع.";
    const auto line_starts = [](QLabel& widget, int height) {
        widget.setLayoutDirection(Qt::RightToLeft);
        widget.resize(300, height);
        QImage image(widget.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        widget.render(&image, {}, {}, QWidget::DrawChildren);
        const int line = widget.fontMetrics().lineSpacing();
        std::vector<int> starts;
        for (int top = 0; top + line <= image.height(); top += line)
            starts.push_back(ink_columns(image.copy(0, top, image.width(), line)).second);
        return starts;
    };
    for (const int direction : {-1, 0, 2}) {
        SCOPED_TRACE(direction < 0 ? std::string("a plain label") : "own direction " + std::to_string(direction));
        std::vector<int> starts;
        if (direction < 0) {
            qt::WrappingLabel plain(QString::fromUtf8(caption));
            plain.setWordWrap(true);
            QFont font = plain.font();
            font.setPixelSize(12);
            plain.setFont(font);
            starts = line_starts(plain, plain.heightForWidth(300));
        } else {
            VuroXamlHandle label = vuro_xaml_label_new(caption, 1);
            auto* widget = static_cast<QLabel*>(qt::widget_of(label));
            widget->setLayoutDirection(Qt::RightToLeft);
            vuro_xaml_label_set_font(label, 12, 0, 0, 0);
            vuro_xaml_label_set_alignment(label, 2);  // its leading side, as the binding gives it right to left
            vuro_xaml_label_set_text_direction(label, direction);
            double width = 0, height = 0;
            vuro_xaml_measure(label, 300, -1, &width, &height);
            starts = line_starts(*widget, static_cast<int>(std::ceil(height)));
            vuro_xaml_destroy(label);
        }
        ASSERT_GE(starts.size(), 2u);
        for (const int start : starts) EXPECT_GE(start, 299) << starts.size() << " lines";
    }
}

// A wrapped text that reads left to right stands at a right-to-left
// layout's side, the right, as one line of it does, and keeps its own order
// there: a dialog's heading naming a host (beside its Arabic message) and a
// page's English question stood at the left, Qt siding wrapped lines by the
// text's direction. In a left-to-right layout they stay at the left.
TEST_F(Direction, AWrappedLeftToRightTextTakesTheLayoutsSide) {
    const std::vector<QString> texts{
        "127.0.0.1",
        "What is your name?",
        "Removes cookies, site storage and cached files. You will be signed out of websites.",
    };
    constexpr int width = 300;
    for (const QString& text : texts) {
        for (const bool plain : {true, false}) {
            for (const bool right_to_left : {false, true}) {
                SCOPED_TRACE(text.toStdString() + (plain ? ", a plain label" : ", the layer's label") +
                             (right_to_left ? ", right to left" : ""));
                std::unique_ptr<qt::WrappingLabel> kept;
                VuroXamlHandle handle = nullptr;
                QLabel* label = nullptr;
                if (plain) {
                    kept = std::make_unique<qt::WrappingLabel>(text);
                    kept->setWordWrap(true);
                    kept->setTextFormat(Qt::PlainText);
                    label = kept.get();
                } else {
                    handle = vuro_xaml_label_new(text.toUtf8().constData(), 1);
                    label = static_cast<QLabel*>(qt::widget_of(handle));
                }
                label->setLayoutDirection(right_to_left ? Qt::RightToLeft : Qt::LeftToRight);
                if (handle != nullptr) vuro_xaml_label_set_alignment(handle, right_to_left ? 2 : 0);  // leading
                label->resize(width, label->heightForWidth(width));
                QImage image(label->size(), QImage::Format_RGB32);
                image.fill(Qt::white);
                label->render(&image, {}, {}, QWidget::DrawChildren);
                const int line = label->fontMetrics().lineSpacing();
                int lines = 0;
                for (int top = 0; top + line <= image.height(); top += line, ++lines) {
                    const std::pair<int, int> ink = ink_columns(image.copy(0, top, width, line));
                    // Within a glyph's side bearing of the edge.
                    if (right_to_left) {
                        EXPECT_GE(ink.second, width - 3) << "line " << lines;
                    } else {
                        EXPECT_LE(ink.first, 3) << "line " << lines;
                    }
                }
                EXPECT_GE(lines, 1);
                xaml_test::TextRecorder drawn;
                {
                    QPainter painter(&drawn);
                    painter.setLayoutDirection(label->layoutDirection());  // as its own painter has it on screen
                    label->render(&painter);
                }
                QString pieces;
                for (const xaml_test::TextRecorder::Piece& piece : drawn.pieces) pieces += piece.text;
                EXPECT_EQ(pieces.simplified().remove(' '), QString(text).remove(' ')) << "in its own order";
                if (handle != nullptr) vuro_xaml_destroy(handle);
            }
        }
    }
}

// A text too long for its label is cut short inside it, whatever it mixes
// and in either direction, on one line or on the last of two: an Arabic
// word cut before the ellipsis (a tab's title "Pellix 2.0 - " and Arabic)
// came out wider than the label and was drawn past its edge, its first
// letter cut off in a right-to-left layout, its ellipsis in a left-to-right one.
TEST_F(Direction, AnElidedTextStaysInsideItsLabel) {
    const QString arabic =
        QString::fromUtf8("\u0645\u0631\u0627\u062c\u0639\u0629 \u0627\u0644\u0645\u062a\u0635\u0641\u062d");
    const std::vector<QString> texts{
        "Pellix 2.0 - " + arabic + " (v3)",
        arabic + " - Pellix 2.0 (v3) " + arabic,
        arabic + " " + arabic + " " + arabic,
        "Pellix 2.0 - the browser reviewed, third version",
    };
    constexpr int width = 158;
    for (const QString& text : texts) {
        for (const int max_lines : {0, 2}) {
            for (const int direction : {0, 2}) {
                for (const bool right_to_left : {false, true}) {
                    SCOPED_TRACE(text.toStdString() + (max_lines ? " in two lines" : "") + " direction " +
                                 std::to_string(direction) + (right_to_left ? " right to left" : ""));
                    const QString long_text = max_lines ? text + " " + text + " " + text : text;
                    VuroXamlHandle label = vuro_xaml_label_new(long_text.toUtf8().constData(), max_lines ? 1 : 0);
                    auto* widget = static_cast<QLabel*>(qt::widget_of(label));
                    widget->setLayoutDirection(right_to_left ? Qt::RightToLeft : Qt::LeftToRight);
                    vuro_xaml_label_set_alignment(label, right_to_left ? 2 : 0);  // leading, as the binding gives it
                    vuro_xaml_label_set_text_direction(label, direction);
                    vuro_xaml_label_set_font(label, 14, 400, 0, 0);
                    if (max_lines) vuro_xaml_label_set_max_lines(label, max_lines);
                    widget->resize(width, 60);
                    xaml_test::TextRecorder drawn;
                    {
                        QPainter painter(&drawn);
                        painter.setLayoutDirection(widget->layoutDirection());  // as its own painter has it on screen
                        widget->render(&painter);
                    }
                    const QFontMetricsF metrics(widget->font());
                    QString pieces;
                    for (const xaml_test::TextRecorder::Piece& piece : drawn.pieces) {
                        pieces += QString("[%1 at %2]").arg(piece.text).arg(piece.x);
                        EXPECT_GE(piece.x, -0.5) << "cut at the left";
                        EXPECT_LE(piece.x + metrics.horizontalAdvance(piece.text), width + 0.5) << "cut at the right";
                    }
                    EXPECT_TRUE(pieces.contains(QChar(0x2026))) << pieces.toStdString();
                    vuro_xaml_destroy(label);
                }
            }
        }
    }
}

// Navigation views and their lists given the application's direction follow
// it; one given the other direction keeps it.
TEST_F(Direction, NavigationFollowsUnlessMadeTheOtherWay) {
    VuroXamlHandle content = nullptr;
    VuroXamlHandle nav = vuro_xaml_nav_new(1, nullptr, nullptr, nullptr, &content, 0, 0, 0, 0, nullptr, nullptr);
    VuroXamlHandle list = vuro_xaml_navlist_new(2, nullptr, 0);
    VuroXamlHandle fixed = vuro_xaml_navlist_new(3, nullptr, 1);
    ASSERT_NE(nav, nullptr);
    QWidget* page = qt::widget_of(content);
    turn(true, qt::widget_of(nav));
    EXPECT_TRUE(qt::widget_of(list)->isRightToLeft());
    EXPECT_TRUE(page->isRightToLeft()) << "the content's controls read right to left too";
    turn(false, qt::widget_of(nav));
    EXPECT_FALSE(qt::widget_of(list)->isRightToLeft());
    EXPECT_TRUE(qt::widget_of(fixed)->isRightToLeft());
    for (VuroXamlHandle handle : {fixed, list, content, nav}) vuro_xaml_destroy(handle);
}

}  // namespace
}  // namespace direction_test
