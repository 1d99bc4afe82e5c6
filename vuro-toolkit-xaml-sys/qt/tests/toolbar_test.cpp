// Toolbars on Qt: actions fire their ids, toggles and segmented groups keep
// their rules and stay quiet when the layer sets them, the search box
// reports typing and submits, items that do not fit leave for the overflow
// menu, and item icons follow their window's theme.
#include <algorithm>
#include <string>
#include <vector>

#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include "desktop_settings.hpp"
#include "support.hpp"
#include "theme.hpp"
#include "toolbar.hpp"
#include "vuro/xaml/toolbar.h"

namespace toolbar_test {
namespace {

using namespace vuro::xaml;
using xaml_test::pump_until;

using Toolbars = xaml_test::QtLayer;

// Shared log of both callbacks, which are plain functions and so cannot reach the fixture. SetUp
// empties it, and tests clear it again between phases so that each comparison covers one phase.
std::vector<std::string> g_events;
void on_command(std::uint64_t token) { g_events.push_back("command " + std::to_string(token)); }
// Logs "token kind value text". The separator before the text is written even when the text is
// empty, which is why expected entries such as "42 0 1 " end in a space.
void on_toolbar(VuroCtx token, std::int32_t kind, std::int32_t value, const char* text) {
    g_events.push_back(std::to_string(token) + " " + std::to_string(kind) + " " + std::to_string(value) + " " + text);
}

// Builds one tab-separated record of 15 fields ended by a newline. The id goes in twice, the
// second time as the text by which action_of finds the item. `extra` holds further lines that
// belong to the item, such as menu entries or segments, closed by an "X" line.
std::string item(const std::string& kind, const std::string& id, const std::string& token, const std::string& value,
                 const std::string& placement, const std::string& glyph = "", const std::string& extra = "") {
    return kind + "\t" + id + "\t" + token + "\t1\t" + value + "\t" + glyph + "\t\t" + id + "\t\t\t\t\t\t" + placement +
           "\t\n" + extra;
}

QAction* action_of(QToolBar* bar, const QString& text) {
    for (QAction* action : bar->actions()) {
        if (action->text() == text) return action;
    }
    return nullptr;
}

// Searches the toolbar's descendants at any depth, because segments are buttons inside a group and
// not actions of the bar. The checkable test passes over a plain button with the same text.
QToolButton* segment(QToolBar* bar, const QString& title) {
    for (QToolButton* button : bar->findChildren<QToolButton*>()) {
        if (button->text() == title && button->isCheckable()) return button;
    }
    return nullptr;
}

// Delivers the press and the release straight to the widget, so the key arrives before the call
// returns and needs neither focus nor an active window.
void press(QWidget* target, int key, const QString& text) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &up);
}

class ToolbarTest : public Toolbars {
protected:
    void SetUp() override {
        Toolbars::SetUp();
        g_events.clear();
        vuro_xaml_set_command_callback(&on_command);
        vuro_xaml_set_toolbar_search_callback(&on_toolbar);
        window = open_window(900, 240);
    }
    VuroXamlWindow* window = nullptr;
};

// Buttons and menu entries report through the command callback, a toggle through the toolbar
// callback as kind 0 with its new state as the value. Changes made through the setters must reach
// neither.
TEST_F(ToolbarTest, ButtonsAndTogglesFireTheirTokensButSettersStayQuiet) {
    vuro_xaml_toolbar_insert(window, 0, 0, item("B", "go", "41", "0", "primary", "E72A").c_str());
    vuro_xaml_toolbar_insert(window, 0, 1, item("T", "pin", "42", "2", "primary").c_str());
    vuro_xaml_toolbar_insert(window, 0, 2,
                             item("M", "menu", "0", "0", "primary", "", "A\t43\t-1\t0\t0\t1\tOpen\t\t\nX\t\n").c_str());
    vuro_xaml_toolbar_finish(window, 0);
    QToolBar* bar = qt::toolbar_of(window);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    QAction* go = action_of(bar, "go");
    QAction* pin = action_of(bar, "pin");
    QAction* menu = action_of(bar, "menu");
    ASSERT_TRUE(go && pin && menu);
    EXPECT_FALSE(go->icon().isNull());
    EXPECT_FALSE(pin->isChecked());  // only a value of 1 checks
    qobject_cast<QToolButton*>(bar->widgetForAction(go))->click();
    pin->trigger();
    xaml_test::action_named(menu->menu(), "Open")->trigger();
    EXPECT_EQ(g_events, (std::vector<std::string>{"command 41", "42 0 1 ", "command 43"}));

    g_events.clear();
    // The trigger above left "pin" checked, so this sets the state it already has and the next
    // call really changes it. The empty log checked below covers both, as well as the disabling
    // and the unknown id.
    vuro_xaml_toolbar_set_checked(window, "pin", 1);  // already checked
    vuro_xaml_toolbar_set_checked(window, "pin", 0);
    EXPECT_FALSE(pin->isChecked());
    vuro_xaml_toolbar_set_enabled(window, "go", 0);
    EXPECT_FALSE(bar->widgetForAction(go)->isEnabled());
    vuro_xaml_toolbar_set_checked(window, "unknown", 1);
    EXPECT_TRUE(g_events.empty());

    vuro_xaml_toolbar_remove(window, "go");
    vuro_xaml_toolbar_remove(window, "pin");
    vuro_xaml_toolbar_remove(window, "menu");
    vuro_xaml_toolbar_finish(window, 0);
    EXPECT_EQ(qt::toolbar_of(window), nullptr);  // no items left: the toolbar is gone
}

// The lightness of the most opaque pixel of the icon in that mode.
int ink_of(const QIcon& icon, QIcon::Mode mode) {
    // Antialiased edges are partly transparent, so the most opaque pixel is the one that shows the
    // drawing colour best. The search starts from alpha 0, so an icon with nothing drawn gives
    // lightness 0.
    const QImage image = icon.pixmap(16, 16, mode).toImage();
    QColor ink(Qt::transparent);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).alpha() > ink.alpha()) ink = image.pixelColor(x, y);
        }
    }
    return ink.lightness();
}

// A theme change redraws the toolbar's icons in the new theme's text
// colours, greyed ones for a disabled item (they kept the colours of the
// theme they were made in).
TEST_F(ToolbarTest, ItemIconsFollowTheThemeOfTheirWindow) {
    if (qt::portal_prefers_dark()) GTEST_SKIP() << "a desktop portal decides the theme here";
    vuro_xaml_set_theme(1);
    vuro_xaml_toolbar_insert(window, 0, 0, item("B", "go", "41", "0", "primary", "E72A").c_str());
    vuro_xaml_toolbar_finish(window, 0);
    QAction* go = action_of(qt::toolbar_of(window), "go");
    ASSERT_NE(go, nullptr);
    // The icon was made under theme 1, so going to 2 (dark) and back to 1 makes both passes a real
    // change. The icon is fetched anew in each pass, and its lightness may differ from the
    // palette's by up to 8 of 255.
    for (const std::int32_t theme : {2, 1}) {
        vuro_xaml_set_theme(theme);
        const QPalette colours = qt::theme_palette(theme == 2);
        EXPECT_NEAR(ink_of(go->icon(), QIcon::Normal), colours.color(QPalette::ButtonText).lightness(), 8) << theme;
        EXPECT_NEAR(ink_of(go->icon(), QIcon::Disabled),
                    colours.color(QPalette::Disabled, QPalette::ButtonText).lightness(), 8)
            << theme;
    }
    vuro_xaml_set_theme(0);
}

TEST_F(ToolbarTest, SegmentedGroupsKeepOneSegmentChecked) {
    // Each "g" line is one segment and the "X" line ends the group. The value field of the item
    // gives the segment selected at first: 0 for "view", -1 for "sort".
    const std::string segments = "g\t\t\tOne\ng\t\t\tTwo\ng\t\t\tThree\nX\t\n";
    vuro_xaml_toolbar_insert(window, 0, 0, item("G", "view", "7", "0", "primary", "", segments).c_str());
    vuro_xaml_toolbar_insert(window, 0, 1, item("G", "sort", "8", "-1", "secondary", "", segments).c_str());
    vuro_xaml_toolbar_finish(window, 0);
    QToolBar* bar = qt::toolbar_of(window);
    QToolButton* one = segment(bar, "One");
    QToolButton* three = segment(bar, "Three");
    ASSERT_TRUE(one && three);
    three->click();
    EXPECT_FALSE(one->isChecked());
    three->click();  // unchecking the checked segment re-checks it
    EXPECT_TRUE(three->isChecked());
    // Three segments have the indices 0 to 2, so 3 must leave the selection as it is.
    vuro_xaml_toolbar_set_selected(window, "view", 3);  // out of range
    EXPECT_TRUE(three->isChecked());
    vuro_xaml_toolbar_set_selected(window, "view", 0);
    EXPECT_TRUE(one->isChecked());
    EXPECT_FALSE(three->isChecked());

    // The secondary group is a menu in the overflow menu; -1 selected segment 0.
    QAction* sort = nullptr;
    for (QAction* action : qt::toolbar_overflow_menu(bar)->actions()) {
        if (action->menu() != nullptr) sort = action;
    }
    ASSERT_NE(sort, nullptr);
    EXPECT_EQ(sort->text(), "One");
    xaml_test::action_named(sort->menu(), "Two")->trigger();
    EXPECT_EQ(sort->text(), "Two");
    // Once the group exists, -1 changes nothing, unlike at insertion, where it fell back to
    // segment 0.
    vuro_xaml_toolbar_set_selected(window, "sort", -1);
    EXPECT_EQ(sort->text(), "Two");
    // Kind 2 carries the index of the chosen segment. Just two entries are expected: the first
    // click on "Three" and the choice of "Two". The repeated click and the setters add none.
    EXPECT_EQ(g_events, (std::vector<std::string>{"7 2 2 ", "8 2 1 "}));
}

TEST_F(ToolbarTest, SearchBoxReportsTypingAndSubmissions) {
    vuro_xaml_toolbar_insert(window, 0, 0, item("B", "go", "1", "0", "primary").c_str());
    // Written out by hand because item() leaves the initial text ("start") and the suggestions
    // empty. Suggestions are separated by \x1f, and the literal is split there because the "c" of
    // "cow" would count as another hex digit.
    vuro_xaml_toolbar_insert(window, 0, 1,
                             "F\tfind\t9\t1\t0\t\t\t\t\tstart\t\tcat\x1f"
                             "cow\t\t\t\n");
    vuro_xaml_toolbar_insert(window, 0, 2, item("B", "late", "1", "0", "primary").c_str());
    vuro_xaml_toolbar_finish(window, 0);
    QToolBar* bar = qt::toolbar_of(window);
    const QList<QAction*> actions = bar->actions();
    // The box was inserted between "go" and "late" yet is expected after both, next to the
    // overflow button.
    auto* find = qobject_cast<QWidgetAction*>(actions[actions.size() - 2]);  // last before the overflow button
    ASSERT_NE(find, nullptr);
    auto* box = qobject_cast<QLineEdit*>(find->defaultWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->accessibleName(), "Search");
    EXPECT_EQ(box->text(), "start");

    vuro_xaml_toolbar_set_text(window, "find", "set");  // no event
    // The typed letter lands after the text just set, giving "sets". Typing is reported as kind 1
    // and Return as kind 3, both with the full text.
    press(box, Qt::Key_S, "s");
    press(box, Qt::Key_Return, "\r");
    EXPECT_EQ(g_events, (std::vector<std::string>{"9 1 0 sets", "9 3 0 sets"}));

    g_events.clear();
    // The doubled separator encloses an empty suggestion, which must be dropped: two rows remain,
    // not three.
    vuro_xaml_toolbar_set_suggestions(window, "find",
                                      "dog\x1f\x1f"
                                      "deer");
    auto* model = box->completer()->model();
    ASSERT_EQ(model->rowCount(), 2);
    // Emitting the completer's signal stands for picking a suggestion without opening its popup.
    // One pick reports the new text and then its submission.
    emit box->completer()->activated(QStringLiteral("deer"));
    EXPECT_EQ(g_events, (std::vector<std::string>{"9 1 0 deer", "9 3 0 deer"}));
}

TEST_F(ToolbarTest, NarrowToolbarsSendItemsToTheOverflowMenuInOrder) {
    for (int i = 0; i < 6; ++i) {
        const std::string id = "item" + std::to_string(i);
        vuro_xaml_toolbar_insert(window, 0, i, item("B", id, "1", "0", i < 3 ? "automatic" : "primary").c_str());
    }
    vuro_xaml_toolbar_finish(window, 0);
    QToolBar* bar = qt::toolbar_of(window);
    QMenu* overflow = qt::toolbar_overflow_menu(bar);
    EXPECT_TRUE(overflow->actions().isEmpty());
    // The width is kept so that the bar can be restored below. Items move while events are
    // processed, not within resize(), hence the pumping after both changes.
    const int wide = bar->width();
    bar->resize(wide / 10, bar->height());
    ASSERT_TRUE(pump_until([&] { return !overflow->actions().isEmpty(); }));
    // Automatic items leave first, right to left: item2 before item1 before item0.
    QStringList left;
    for (QAction* action : overflow->actions()) left << action->text();
    // Whatever left is the start of that sequence: automatic ones, then the others right to left.
    const QStringList sequence{"item2", "item1", "item0", "item5", "item4", "item3"};
    ASSERT_FALSE(left.isEmpty());
    QStringList expected = sequence.mid(0, left.size());
    // How many items leave depends on their widths, so the expected list is cut to the same
    // length. Sorting both compares which items left, not their order in the menu: if four left,
    // they must be item0, item1, item2 and item5.
    std::sort(left.begin(), left.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
    bar->resize(wide, bar->height());
    ASSERT_TRUE(pump_until([&] { return overflow->actions().isEmpty(); }));
    QStringList shown;
    for (QAction* action : bar->actions()) {
        // The prefix leaves out the bar's other actions, such as the overflow button. This list is
        // not sorted, so returning items must be back in their original places.
        if (action->text().startsWith("item")) shown << action->text();
    }
    EXPECT_EQ(shown, (QStringList{"item0", "item1", "item2", "item3", "item4", "item5"}));
}

}  // namespace
}  // namespace toolbar_test
