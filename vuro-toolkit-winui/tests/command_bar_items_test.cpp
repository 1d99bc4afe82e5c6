/*
 * Checks how command bar items are written as tab-separated text and how they end up on a native
 * toolbar. The text tests build an item, write it with tk_toolbar_items_text and split the result
 * with lines_of and columns_of, so that expectations can be given by column. The ToolbarSetItems
 * tests send items to a window and read back what the fake toolbar holds. The last of them starts
 * from the core's ToolbarItem and then changes single items by id, which needs the window to be
 * set as the main window first.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "toolkit_fixture.hpp"
#include "vuro/toolkit/command_bar_items.hpp"
#include "vuro/toolkit/testing/state_reset.hpp"
#include "vuro/toolkit/window_registry.hpp"
#include "vuro/toolkit/window_services.hpp"
#include "vuro/xaml/fake_windows.hpp"

namespace vuro::testing {
namespace command_bar_items_test {
namespace {

// Splits at newlines. A closing newline adds no empty line, because start then equals the size and
// the loop stops: "A\nX\n" gives two lines, and empty text gives none.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Keeps empty columns, a trailing one included, because columns are told apart by position alone:
// "X\t" gives "X" and "", and an empty line gives one empty column.
std::vector<std::string> columns_of(const std::string& line) {
    std::vector<std::string> columns;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = line.find('\t', start);
        columns.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return columns;
        start = end + 1;
    }
}

// The title holds a tab, which would add a column if it were written as it is. Tests that expect
// "Re load" therefore also show that the tab became a space.
CommandBarItem item(CommandBarItem::Kind kind) {
    CommandBarItem made;
    made.id = "reload";
    made.title = "Re\tload";
    made.kind = std::move(kind);
    made.action_id = 42;
    return made;
}

TEST(CommandBarItems, ButtonLineHasFifteenSanitizedColumns) {
    CommandBarItem button = item(CommandBarItem::Button{});
    // A symbol holds either a number or a name, and the std::uint8_t type picks the number. Code
    // 20 comes out as glyph E700 in column 6.
    button.symbol = std::uint8_t{20};
    button.placement = 2;
    button.display = 1;
    auto lines = lines_of(tk_toolbar_items_text({button}));
    ASSERT_EQ(lines.size(), 1u);
    // With no subtitle set, column 9 repeats the title from column 8. The last two columns spell
    // out placement 2 as "content" and display 1 as "icon".
    EXPECT_THAT(columns_of(lines[0]), ::testing::ElementsAre("B", "reload", "42", "1", "0", "E700", "", "Re load",
                                                             "Re load", "", "", "", "", "content", "icon"));
}

TEST(CommandBarItems, KindsStatesPlacementsAndSubtitles) {
    struct Case {
        CommandBarItem::Kind kind;
        std::uint8_t placement;
        std::uint8_t display;
        std::optional<std::string> subtitle;
        std::vector<std::string> expected;  // columns 1, 5, 9, 14, 15
    };
    // Placements 4 and 5 both come out as "secondary", and display 9 leaves the last column empty
    // just as 0 does. Column 5 is "1" here only for the toggle that is on. The subtitle "a\nb" has
    // to become "a b", or its newline would start a second line.
    const std::vector<Case> cases = {
        {CommandBarItem::Toggle{true}, 1, 2, "Sub", {"T", "1", "Sub", "content", "title"}},
        {CommandBarItem::Toggle{false}, 3, 0, std::nullopt, {"T", "0", "Re load", "primary", ""}},
        {CommandBarItem::Label{}, 4, 9, std::nullopt, {"L", "0", "Re load", "secondary", ""}},
        {CommandBarItem::Separator{}, 5, 0, std::nullopt, {"-", "0", "Re load", "secondary", ""}},
        {CommandBarItem::Button{}, 0, 0, "a\nb", {"B", "0", "a b", "automatic", ""}},
    };
    for (const Case& c : cases) {
        CommandBarItem made = item(c.kind);
        made.placement = c.placement;
        made.display = c.display;
        made.subtitle = c.subtitle;
        auto lines = lines_of(tk_toolbar_items_text({made}));
        ASSERT_EQ(lines.size(), 1u) << c.expected[0];
        auto columns = columns_of(lines[0]);
        // Asserted rather than expected, because the next line reads index 14. Indexes count from
        // 0, so columns[8] is column 9.
        ASSERT_EQ(columns.size(), 15u);
        EXPECT_EQ((std::vector<std::string>{columns[0], columns[4], columns[8], columns[13], columns[14]}), c.expected);
    }
}

TEST(CommandBarItems, PickerWritesOptionLinesAndTheEndLine) {
    // "T\two" is a T, a tab and "wo", hence the option title "T wo" below. The 1 after the options
    // is the selected index, which appears in column 5 of the picker's own line.
    CommandBarItem picker = item(CommandBarItem::Picker{{{"One", std::uint8_t{2}}, {"T\two", std::uint8_t{34}}}, 1});
    auto lines = lines_of(tk_toolbar_items_text({picker}));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(columns_of(lines[0])[0], "G");
    EXPECT_EQ(columns_of(lines[0])[4], "1");
    EXPECT_EQ(lines[1], "g\tE74D\t\tOne");
    // Code 34 has no glyph. Its column is still written, empty, so the title stays in the fourth
    // column as it does for "One".
    EXPECT_EQ(lines[2], "g\t\t\tT wo");
    EXPECT_EQ(lines[3], "X\t");
}

TEST(CommandBarItems, FieldAndMenuPayloads) {
    CommandBarItem field = item(CommandBarItem::Field{"query", "Search", {"a\tb", "c"}});
    auto columns = columns_of(lines_of(tk_toolbar_items_text({field}))[0]);
    EXPECT_EQ(columns[0], "F");
    EXPECT_EQ(columns[9], "query");
    EXPECT_EQ(columns[10], "Search");
    // The suggestions share column 12, joined by the byte 0x1f. The literal is written in two
    // pieces because a hex escape takes in every hex digit after it, so a "c" directly behind it
    // would become part of the escape.
    EXPECT_EQ(columns[11],
              "a b\x1f"
              "c");

    MenuItem::Command open;
    open.title = "Open";
    open.action = 7;
    CommandBarItem menu = item(CommandBarItem::Menu{{MenuItem{open}, MenuItem{MenuItem::Separator{}}}});
    auto lines = lines_of(tk_toolbar_items_text({menu}));
    // lines[0] stands on both sides, so this compares the two entries and the end line but says
    // nothing about the menu's own line, whose kind is checked next. The command's action 7 is in
    // its second column.
    EXPECT_EQ(lines,
              (std::vector<std::string>{lines[0], "A\t7\t-1\t0\t0\t1\tOpen\t\t-1", "-\t0\t-1\t0\t0\t1\t", "X\t"}));
    EXPECT_EQ(columns_of(lines[0])[0], "M");
}

TEST(CommandBarItems, GlyphTableGaps) {
    EXPECT_EQ(tk_symbol_glyph(0), "E710");
    EXPECT_EQ(tk_symbol_glyph(57), "E81C");
    // These codes answer an empty string instead of a substitute glyph. The cast to int makes a
    // failure print the number, since a std::uint8_t is streamed as a character.
    for (std::uint8_t code : {34, 48, 49, 52, 53, 58, 60, 255}) EXPECT_EQ(tk_symbol_glyph(code), "") << int(code);
}

TEST(CommandBarItems, NamedSymbolOutsideItsRootFindsNothing) {
    CommandBarItem button = item(CommandBarItem::Button{});
    // The symbol is a name this time, and its path leads out through "..". Columns 6, 7 and 13
    // stay empty, column 6 being where a numeric code puts its glyph.
    button.symbol = std::string("../../etc/passwd");
    auto columns = columns_of(lines_of(tk_toolbar_items_text({button}))[0]);
    EXPECT_EQ(columns[5], "");
    EXPECT_EQ(columns[6], "");
    EXPECT_EQ(columns[12], "");
}

// A rebuild reaches the native toolbar item by item at the given indices,
// with menus written as native menu text, and the batch is finished.
class ToolbarSetItems : public ToolkitTest {};

TEST_F(ToolbarSetItems, InsertsEachItemAtItsIndexAndFinishes) {
    CommandBarItem reload = item(CommandBarItem::Button{});
    reload.placement = 3;
    MenuItem::Command open;
    open.title = "Open";
    open.action = 7;
    CommandBarItem menu = item(CommandBarItem::Menu{{MenuItem{open}}});
    menu.id = "more";
    menu.placement = 3;
    CommandBarItem toggle = item(CommandBarItem::Toggle{true});
    toggle.id = "pin";
    toggle.placement = 3;
    // Entries are applied in order, and an index counts the items standing at that moment. The
    // menu goes in at 1, then the toggle also at 1 pushes it to 2, which gives reload, pin, more.
    tk_toolbar_set_items(window, false, {{reload, 0}, {menu, 1}, {toggle, 1}});

    auto items = xaml::fake::toolbar_items(window);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].id, "reload");
    EXPECT_EQ(items[1].id, "pin");
    EXPECT_TRUE(items[1].checked);
    EXPECT_EQ(items[2].id, "more");
    EXPECT_EQ(items[2].kind, 'M');
    EXPECT_TRUE(xaml::fake::toolbar_shown(window));

    // A removal takes the item out by id before later entries are inserted,
    // so an item sent again replaces itself instead of standing twice.
    CommandBarItem unpinned = item(CommandBarItem::Button{});
    unpinned.id = "pin";
    unpinned.placement = 3;
    // The third value marks a removal. After the first two entries only "more" is left, and the
    // new "pin" goes in before it at 0. Kind 'B' below proves that the button took the toggle's
    // place.
    tk_toolbar_set_items(window, false, {{reload, 0, true}, {toggle, 0, true}, {unpinned, 0}});
    items = xaml::fake::toolbar_items(window);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].id, "pin");
    EXPECT_EQ(items[0].kind, 'B');
    EXPECT_EQ(items[1].id, "more");

    tk_toolbar_set_items(nullptr, false, {{reload, 0}});  // no window: nothing
}

// The core's positioned entries reach the window's toolbar with their kind,
// state, action and placement.
TEST_F(ToolbarSetItems, CoreEntriesKeepTheirPositionsKindsAndActions) {
    tk_windows_reset();
    // The calls below pass nullptr as the window and reach this one because it is the main window.
    // The registry is reset before and after, so that no main window carries over from or to
    // another test.
    tk_main_window_set(window, nullptr);
    ToolbarItem zoom;
    zoom.id = "zoom";
    zoom.kind = ToolbarSegmented{{{"1x", std::nullopt}, {"2x", MenuIcon{std::uint8_t{3}}}}, 1};
    zoom.action = 44;
    zoom.placement = ToolbarPlacement::Primary;
    ToolbarItem find;
    find.id = "find";
    find.kind = ToolbarField{"cats", "Search", {}};
    find.placement = ToolbarPlacement::Primary;
    EXPECT_NE(tk_set_toolbar(nullptr, {{zoom, 0}, {find, 1}}), 0u);

    const auto items = xaml::fake::toolbar_items(window);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].id, "zoom");
    EXPECT_EQ(items[0].kind, 'G');
    EXPECT_EQ(items[0].token, 44u);
    EXPECT_EQ(items[0].segments, 2);
    EXPECT_EQ(items[0].selected, 1);
    EXPECT_EQ(items[1].kind, 'F');
    EXPECT_EQ(items[1].text, "cats");
    EXPECT_EQ(items[1].area, 1);

    // Single changes reach the item by id: a search box's suggestions stay one entry each.
    tk_update_toolbar_item(nullptr, {"find", ToolbarItemUpdate::Suggestions{{"cats",
                                                                             "dogs\x1f"
                                                                             "birds"}}});
    tk_update_toolbar_item(nullptr, {"find", ToolbarItemUpdate::Value{"fish"}});
    tk_update_toolbar_item(nullptr, {"zoom", ToolbarItemUpdate::Selected{0}});
    const auto changed = xaml::fake::toolbar_items(window);
    // The byte 0x1f separates suggestions, so one inside a suggestion would cut it in two. It is
    // turned into a space, and two suggestions stay two.
    EXPECT_EQ(changed[1].suggestions, (std::vector<std::string>{"cats", "dogs birds"}));
    EXPECT_EQ(changed[1].text, "fish");
    EXPECT_EQ(changed[0].selected, 0);
    tk_windows_reset();
}

}  // namespace
}  // namespace command_bar_items_test
}  // namespace vuro::testing
