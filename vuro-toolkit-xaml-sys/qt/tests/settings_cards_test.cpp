// The settings card's text block: the room it asks for is the room its
// title and wrapped caption take once laid out, so neither is drawn over
// the other or cut off, whatever the width.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include <QAccessible>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include "support.hpp"
#include "vuro/xaml/qt_widgets.hpp"
#include "vuro/xaml/settings_cards.h"
#include "vuro/xaml/xaml.h"

namespace settings_cards_test {
namespace {

using Cards = xaml_test::QtLayer;

QLabel* label_with(QWidget* card, const QString& text) {
    for (QLabel* label : card->findChildren<QLabel*>()) {
        if (label->text() == text) return label;
    }
    return nullptr;
}

TEST_F(Cards, TheTextBlockAsksForTheRoomItsTitleAndCaptionTake) {
    VuroXamlWindow* main = open_window(600, 400);
    VuroXamlHandle root = vuro_xaml_window_root(main);
    const QString title = "Blocking Level";
    const QString caption =
        "Blocks ads and trackers on the pages you visit. Stronger levels catch more but may "
        "break some sites.";
    for (const double width : {150.0, 240.0, 480.0}) {
        VuroXamlHandle card =
            vuro_settings_xaml_card_new(title.toUtf8().constData(), caption.toUtf8().constData(), 0, 0, 0, 0, nullptr);
        vuro_xaml_add_child(root, card);
        double measured_width = 0;
        double measured_height = 0;
        vuro_settings_xaml_card_measure(card, width, &measured_width, &measured_height);
        vuro_xaml_set_frame(card, 0, 0, static_cast<int>(width) + 32, static_cast<int>(measured_height) + 32);
        vuro_settings_xaml_card_layout(card, 16, 16, width, measured_height);
        xaml_test::pump_pending();
        QWidget* widget = vuro_xaml_handle_widget(card);
        const QLabel* title_label = label_with(widget, title);
        const QLabel* caption_label = label_with(widget, caption);
        ASSERT_NE(title_label, nullptr);
        ASSERT_NE(caption_label, nullptr);
        EXPECT_LE(title_label->geometry().bottom(), caption_label->geometry().top()) << width;
        EXPECT_GE(title_label->height(), title_label->sizeHint().height()) << width;
        EXPECT_GE(caption_label->height(), caption_label->heightForWidth(caption_label->width()))
            << width << " label " << caption_label->width() << " measured " << measured_height << " title "
            << title_label->height();
        EXPECT_LE(caption_label->geometry().bottom(), caption_label->parentWidget()->height()) << width;
        vuro_xaml_destroy(card);
    }
    vuro_xaml_destroy(root);
}

int g_card_clicks = 0;
void count_click(std::uint64_t) { ++g_card_clicks; }

// A card titled "Filter Lists" that opens a page, shown in the window's root.
std::pair<VuroXamlHandle, VuroXamlHandle> shown_clickable_card(VuroXamlWindow* window, std::uint32_t glyph) {
    VuroXamlHandle root = vuro_xaml_window_root(window);
    VuroXamlHandle card = vuro_settings_xaml_card_new("Filter Lists", "", glyph, 1, 0, 0, &count_click);
    vuro_xaml_add_child(root, card);
    vuro_xaml_set_frame(card, 0, 0, 300, 60);
    vuro_xaml_handle_widget(card)->window()->show();
    return {root, card};
}

// A card that opens a page is pressed from the keyboard with Enter as with
// Space, and shows where the keyboard is.
TEST_F(Cards, AClickableCardTakesEnterAndShowsTheKeyboardFocus) {
    const auto [root, card] = shown_clickable_card(open_window(600, 400), 0);
    QWidget* widget = vuro_xaml_handle_widget(card);
    const QImage resting = widget->grab().toImage();
    widget->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    widget->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(xaml_test::pump_until([&] { return widget->hasFocus(); }));
    EXPECT_NE(widget->grab().toImage(), resting);

    g_card_clicks = 0;
    QTest::keyClick(widget, Qt::Key_Return);
    QTest::keyClick(widget, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(widget, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(g_card_clicks, 2);
    QTest::keyClick(widget, Qt::Key_Space);
    EXPECT_EQ(g_card_clicks, 3);
    vuro_xaml_destroy(card);
    vuro_xaml_destroy(root);
}

// A card's icon is a character of the icon font, which a screen reader
// would read out as an unknown character: it reads the card's title alone.
TEST_F(Cards, TheIconOfACardIsNoTextToAScreenReader) {
    const auto [root, card] = shown_clickable_card(open_window(600, 400), 0xE974);
    QWidget* widget = vuro_xaml_handle_widget(card);
    ASSERT_TRUE(xaml_test::pump_until([&] { return widget->isVisible(); }));
    int glyphs = 0;
    for (QLabel* label : widget->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty()) continue;
        const bool glyph = label->text() != "Filter Lists";
        glyphs += glyph ? 1 : 0;
        EXPECT_EQ(QAccessible::queryAccessibleInterface(label)->state().invisible, glyph)
            << label->text().toStdString();
    }
    EXPECT_EQ(glyphs, 1);
    vuro_xaml_destroy(card);
    vuro_xaml_destroy(root);
}

}  // namespace
}  // namespace settings_cards_test
