// Navigation texts: the value split, colour numbers, menu columns, nav list
// rows and the reconciliation of a tab strip by id.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/nav_texts.hpp"

namespace nav_texts_test {
namespace {

using namespace vuro::xaml;
using Values = std::vector<std::string_view>;

// Apart from empty text, n separators give n + 1 values, so a lone line break gives two empty
// ones. Null reads like the empty text.
TEST(NavTexts, SplitValuesKeepsEveryEmptyValueButTheEmptyText) {
    EXPECT_EQ(split_values(nullptr, '\n'), Values{});
    EXPECT_EQ(split_values("", '\n'), Values{});
    EXPECT_EQ(split_values("a\n", '\n'), (Values{"a", ""}));
    EXPECT_EQ(split_values("\n", '\n'), (Values{"", ""}));
    // The literal is split because a hex escape takes in each hex digit after it, and "b" would
    // become part of the \x1F.
    EXPECT_EQ(split_values("a\x1F"
                           "b",
                           unit_separator),
              (Values{"a", "b"}));
    EXPECT_EQ(split_values("a\nb", unit_separator), (Values{"a\nb"}));
}

// Leading spaces are skipped and reading stops at the first character that is no digit. Text
// without a number gives 0, and 4294967296, which is 2 to the 32nd, wraps to 0.
TEST(NavTexts, ColumnNumbersReadAsStrtoulInThirtyTwoBits) {
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"4278190335", 0xFF0000FFu}, {"  255", 255}, {"12px", 12}, {"", 0}, {"blue", 0}, {"4294967296", 0},
    };
    for (const auto& [text, number] : cases) EXPECT_EQ(column_number(text), number) << text;
    // Alpha is the top byte: 0x000000FF has only its lowest byte set and so counts as having none.
    EXPECT_TRUE(has_alpha(0xFF0000FFu));
    EXPECT_FALSE(has_alpha(0x000000FFu));
}

TEST(NavTexts, MenuColumnsGiveItemsWithHeadersAndUndoneEscapes) {
    // Each column holds one value per item, separated by line breaks, and the first column, the
    // titles, sets the number of items. Null or shorter columns read as empty. A line break inside
    // a value is written as \x1F, so the second vector comes back as two lines.
    const char* const columns[8] = {"A\nB", nullptr, "\nV 0 0\x1FP x", "4278190335", "", "", "", "\nTools"};
    const auto items = nav_menu_items(columns);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].title, "A");
    EXPECT_EQ(items[0].header, "");
    EXPECT_EQ(items[0].leading_color, 0xFF0000FFu);
    EXPECT_EQ(items[1].header, "Tools");
    EXPECT_EQ(items[1].leading_vector, "V 0 0\nP x");
    EXPECT_EQ(items[1].leading_color, 0u);

    // The trailing break adds a second item with an empty title.
    const char* const trailing_break[8] = {"A\n", "", "", "", "", "", "", ""};
    const auto two = nav_menu_items(trailing_break);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1].title, "");
    // Without titles there are no items, whatever the other columns hold.
    const char* const none[8] = {"", "x", "", "", "", "", "", "h"};
    EXPECT_TRUE(nav_menu_items(none).empty());
}

// The header column puts "Tools" before B, so the entries are A, Tools, B, C. Positions count
// every entry, rows only the items: B is position 2 but row 1. A header, or a number outside the
// list, maps to -1.
TEST(NavTexts, NavListRowsSkipHeaders) {
    const auto entries = nav_list_entries("A\nB\nC", "\nTools");
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_TRUE(entries[1].header);
    EXPECT_EQ(entries[1].text, "Tools");
    const std::pair<std::int32_t, std::int32_t> position_to_row[] = {{0, 0}, {1, -1}, {2, 1},
                                                                     {3, 2}, {4, -1}, {-1, -1}};
    for (const auto& [position, row] : position_to_row)
        EXPECT_EQ(nav_row_of_position(entries, position), row) << position;
    const std::pair<std::int32_t, std::int32_t> row_to_position[] = {{0, 0}, {1, 2}, {2, 3}, {3, -1}, {-1, -1}};
    for (const auto& [row, position] : row_to_position) EXPECT_EQ(nav_position_of_row(entries, row), position) << row;
    EXPECT_TRUE(nav_list_entries("", "x\ny").empty());
}

// A strip of (id, title) that logs every edit.
class LoggedStrip final : public TabStripEditor {
public:
    std::vector<std::pair<std::string, std::string>> tabs;
    std::vector<std::string> edits;

    std::int32_t count() const override { return static_cast<std::int32_t>(tabs.size()); }
    std::string id_at(std::int32_t i) const override { return tabs[static_cast<std::size_t>(i)].first; }
    std::string title_at(std::int32_t i) const override { return tabs[static_cast<std::size_t>(i)].second; }
    void remove(std::int32_t i) override {
        // Logged before the erase, while the index still points at this tab.
        edits.push_back("remove " + id_at(i));
        tabs.erase(tabs.begin() + i);
    }
    void move(std::int32_t from, std::int32_t to) override {
        edits.push_back("move " + id_at(from) + " " + std::to_string(to));
        auto tab = tabs[static_cast<std::size_t>(from)];
        // Taken out before it is put back, so the target index counts in the strip without the
        // moved tab.
        tabs.erase(tabs.begin() + from);
        tabs.insert(tabs.begin() + to, tab);
    }
    void insert(std::int32_t i, const std::string& id) override {
        edits.push_back("insert " + id);
        // A new tab starts with an empty title, and set_title has to fill it in afterwards.
        tabs.insert(tabs.begin() + i, {id, ""});
    }
    void set_title(std::int32_t i, const std::string& title) override {
        edits.push_back("title " + title);
        tabs[static_cast<std::size_t>(i)].second = title;
    }
};

TEST(NavTexts, TabsAreReconciledById) {
    LoggedStrip strip;
    // The wanted order is a, b. Removing c leaves b, a; moving a to 0 gives a, b; then only a gets
    // a title, because b already shows "Bee" and unchanged tabs must not be edited.
    strip.tabs = {{"b", "Bee"}, {"c", "Sea"}, {"a", "Old"}};
    reconcile_tabs(strip,
                   "Ay\x1F"
                   "Bee",
                   "a\x1F"
                   "b");
    EXPECT_EQ(strip.tabs, (std::vector<std::pair<std::string, std::string>>{{"a", "Ay"}, {"b", "Bee"}}));
    EXPECT_EQ(strip.edits, (std::vector<std::string>{"remove c", "move a 0", "title Ay"}));

    LoggedStrip fresh;
    // The ids decide how many tabs there are, so the third title has no tab and is dropped.
    reconcile_tabs(fresh, "One\x1FTwo\x1FThree",
                   "1\x1F"
                   "2");
    EXPECT_EQ(fresh.tabs, (std::vector<std::pair<std::string, std::string>>{{"1", "One"}, {"2", "Two"}}));

    // Empty ids mean an empty strip, so both tabs are removed.
    reconcile_tabs(fresh, "", "");
    EXPECT_TRUE(fresh.tabs.empty());
}

}  // namespace
}  // namespace nav_texts_test
