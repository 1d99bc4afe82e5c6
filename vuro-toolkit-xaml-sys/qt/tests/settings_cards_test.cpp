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

// A card that opens a page stands among plain cards: its title starts where
// theirs do and its chevron ends as far from the edge, 16 in from each side
// (the button's border of 1 and the text block's margin of 15; a plain card
// places its block 16 in).
TEST_F(Cards, AClickableCardsTextLinesUpWithAPlainCards) {
    VuroXamlWindow* window = open_window(600, 400);
    const auto [root, clickable] = shown_clickable_card(window, 0xE974);
    VuroXamlHandle plain = vuro_settings_xaml_card_new("Blocking Level", "", 0, 0, 0, 0, nullptr);
    vuro_xaml_add_child(root, plain);
    vuro_xaml_set_frame(plain, 0, 70, 300, 60);
    vuro_settings_xaml_card_layout(plain, 16, 0, 300 - 32, 60);
    QWidget* button = vuro_xaml_handle_widget(clickable);
    QWidget* panel = vuro_xaml_handle_widget(plain);
    ASSERT_TRUE(xaml_test::pump_until([&] { return button->isVisible() && panel->isVisible(); }));
    const QLabel* page_title = label_with(button, "Filter Lists");
    const QLabel* plain_title = label_with(panel, "Blocking Level");
    ASSERT_NE(page_title, nullptr);
    ASSERT_NE(plain_title, nullptr);
    EXPECT_EQ(page_title->mapTo(button, QPoint(0, 0)).x(), 16);
    EXPECT_EQ(plain_title->mapTo(panel, QPoint(0, 0)).x(), 16);
    QRect glyph;
    for (QLabel* label : button->findChildren<QLabel*>()) {
        if (label->isVisible() && label != page_title && !label->text().isEmpty())
            glyph = QRect(label->mapTo(button, QPoint(0, 0)), label->size());
    }
    ASSERT_FALSE(glyph.isNull());
    EXPECT_EQ(button->width() - (glyph.right() + 1), 16);
    vuro_xaml_destroy(plain);
    vuro_xaml_destroy(clickable);
    vuro_xaml_destroy(root);
}

}  // namespace
}  // namespace settings_cards_test
