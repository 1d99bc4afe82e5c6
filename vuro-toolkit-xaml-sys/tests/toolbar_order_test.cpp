// Toolbar item texts and the order of a toolbar's items, through the
// recording layer (which keeps them by the same rules as the Qt layer).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/toolbar_text.hpp"
#include "vuro/xaml/fake.hpp"
#include "vuro/xaml/fake_windows.hpp"
#include "vuro/xaml/xaml.h"

namespace toolbar_order_test {
namespace {

namespace fake = vuro::xaml::fake;
using vuro::xaml::parse_toolbar_items;

// Builds one item line of tab-separated fields in the order the parser reads them, counted from 0:
// the id is also used as the title in field 7, the placement is field 13, and field 14 stays
// empty. Field 3 is fixed at 1, so each item made here is enabled.
std::string item(const std::string& kind, const std::string& id, const std::string& placement,
                 const std::string& value = "0", const std::string& token = "0") {
    return kind + "\t" + id + "\t" + token + "\t1\t" + value + "\t\t\t" + id + "\t\t\t\t\t\t" + placement + "\t\n";
}

class ToolbarOrderTest : public testing::Test {
protected:
    void SetUp() override {
        // The recording layer keeps its state outside the fixture, so it is emptied before the
        // window is made. A reset after that would discard the window the test is about to use.
        fake::reset();
        window = vuro_xaml_window_new("t", 400, 300, 0, 0, nullptr);
    }
    void TearDown() override { fake::reset(); }

    // Primary (or other area) ids by their position among the area's controls.
    std::vector<std::string> area_ids(std::int32_t area) const {
        // Ids are placed by their reported position, not by the order of the listing, so the
        // result shows the layout. A position that no item claims stays an empty string and makes
        // the comparison fail.
        std::vector<std::string> ids;
        for (const auto& info : fake::toolbar_items(window)) {
            if (info.area != area) continue;
            if (ids.size() <= static_cast<std::size_t>(info.position)) ids.resize(info.position + 1);
            ids[info.position] = info.id;
        }
        return ids;
    }
    // Gives the first item with this id. The -1 for an unknown id differs from 0, which is a real
    // value for items that take no part in the overflow.
    std::int32_t order_of(const std::string& id) const {
        for (const auto& info : fake::toolbar_items(window)) {
            if (info.id == id) return info.overflow_order;
        }
        return -1;
    }

    VuroXamlWindow* window = nullptr;
};

TEST(ToolbarText, FieldsChildrenAndDerivedValues) {
    // The token of the first item is the largest unsigned 64-bit value, so a signed or narrower
    // read would show. Lines after M and G belong to that item until its X line. The search
    // suggestions are split at \x1f, and the literal is broken before the b because b is a hex
    // digit and would be read as part of the escape.
    const auto items = parse_toolbar_items(
        "T\tt\t18446744073709551615\t0\t2\tE710\t\tTitle\tTip\t\t\t\t\tcontent\ttitle\n"
        "M\tm\t0\t1\t0\tE700\t\tMenu\t\t\t\t\t\tsecondary\ticon\n"
        "A\t7\t-1\t0\t0\t1\tOpen\t\t\n"
        "X\t\n"
        "G\tg\t5\t1\t1\t\t\tView\t\t\t\t\t\tautomatic\t\n"
        "g\tE8A9\t\tList\ng\t\t\tGrid\nq\tx\ty\tz\ng\tshort\nX\t\n"
        "F\tf\t1\t1\t0\t\t\t\t\tfind\t\ta\x1f\x1f"
        "b\x1f\tsomething\n");
    // Ends the test on a wrong count, because the checks below index the items directly.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].token, 18446744073709551615ull);
    EXPECT_FALSE(items[0].enabled);
    EXPECT_FALSE(items[0].has_icon);  // display "title" clears the icon
    EXPECT_FALSE(items[0].label_hidden);
    EXPECT_EQ(items[0].area, vuro::xaml::ToolbarArea::Content);
    // The menu's own lines are kept word for word, with their line ends, but without the closing X
    // line.
    EXPECT_EQ(items[1].menu, "A\t7\t-1\t0\t0\t1\tOpen\t\t\n");
    EXPECT_EQ(items[1].area, vuro::xaml::ToolbarArea::Secondary);
    EXPECT_TRUE(items[1].label_hidden);  // icon-only display
    // Of the four lines inside the group two become segments: the q line is of another kind and
    // the last g line has too few fields.
    ASSERT_EQ(items[2].segments.size(), 2u);
    EXPECT_EQ(items[2].segments[1].title, "Grid");
    EXPECT_EQ(items[2].rank, vuro::xaml::OverflowRank::Automatic);
    EXPECT_EQ(items[3].suggestions, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(items[3].area, vuro::xaml::ToolbarArea::Primary);  // unknown placement
    // With neither title nor tip on the item, the search box still gets a name.
    EXPECT_EQ(vuro::xaml::search_box_name(items[3]), "Search");
}

TEST_F(ToolbarOrderTest, InsertionIndexesKeepOrderAndTheSearchBoxLast) {
    vuro_xaml_toolbar_insert(window, 0, 0, item("B", "a", "primary").c_str());
    vuro_xaml_toolbar_insert(window, 0, 1, item("B", "b", "primary").c_str());
    vuro_xaml_toolbar_insert(window, 0, 2, item("B", "c", "primary").c_str());
    // An insert at 1 moves the later items along: a, b, c becomes a, d, b, c.
    vuro_xaml_toolbar_insert(window, 0, 1, item("B", "d", "primary").c_str());
    EXPECT_EQ(area_ids(1), (std::vector<std::string>{"a", "d", "b", "c"}));
    // Indexes outside the list are clamped: -3 goes to the front and 99 to the end. The search box
    // holds the last place, so the item inserted at 99 after it still lands before it.
    vuro_xaml_toolbar_insert(window, 0, -3, item("B", "front", "primary").c_str());
    vuro_xaml_toolbar_insert(window, 0, 99, item("F", "find", "primary").c_str());
    vuro_xaml_toolbar_insert(window, 0, 99, item("B", "after", "primary").c_str());
    EXPECT_EQ(area_ids(1), (std::vector<std::string>{"front", "a", "d", "b", "c", "after", "find"}));
    // For a label the kind outranks the placement: it asks for the secondary area (2) and lands in
    // the content area (0). Each area counts its positions for itself.
    vuro_xaml_toolbar_insert(window, 0, 0, item("L", "label", "secondary").c_str());  // labels go to the content
    vuro_xaml_toolbar_insert(window, 0, 0, item("B", "more", "secondary").c_str());
    EXPECT_EQ(area_ids(0), (std::vector<std::string>{"label"}));
    EXPECT_EQ(area_ids(2), (std::vector<std::string>{"more"}));
}

TEST_F(ToolbarOrderTest, OverflowOrdersSendSeparatorsWithTheirLeftItem) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> items;  // kind id, placement
        std::vector<std::pair<std::string, std::int32_t>> orders;
    };
    // Lower numbers leave the bar first. In the first row the automatic items go before the
    // primary one and from the right, so b is 1, a is 2 and c is 3. In the second the separator
    // takes the 3 of a, its left neighbour, and 2 is not used. In the third the search box leaves
    // after the primary button, and the button without a placement keeps 0.
    const std::vector<Case> cases = {
        {{{"B a", "automatic"}, {"B b", "automatic"}, {"B c", "primary"}}, {{"b", 1}, {"a", 2}, {"c", 3}}},
        {{{"B a", "automatic"}, {"- s", "automatic"}, {"B b", "automatic"}, {"B c", "primary"}},
         {{"b", 1}, {"a", 3}, {"s", 3}, {"c", 4}}},
        {{{"F f", ""}, {"B a", "primary"}, {"B n", ""}}, {{"a", 1}, {"f", 2}, {"n", 0}}},
    };
    for (const Case& c : cases) {
        // Each row needs an empty layer and a new window, otherwise items of the row before would
        // take part in the numbering.
        fake::reset();
        window = vuro_xaml_window_new("t", 400, 300, 0, 0, nullptr);
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            // The first character is the kind and the id starts after the space, so "B a" gives B
            // and a.
            const std::string kind = c.items[i].first.substr(0, 1);
            const std::string id = c.items[i].first.substr(2);
            vuro_xaml_toolbar_insert(window, 0, static_cast<std::int32_t>(i),
                                     item(kind, id, c.items[i].second).c_str());
        }
        // The orders are read only after the toolbar is finished, when all items of the row are
        // known.
        vuro_xaml_toolbar_finish(window, 0);
        for (const auto& [id, order] : c.orders) EXPECT_EQ(order_of(id), order) << c.items.size() << " " << id;
    }
}

TEST_F(ToolbarOrderTest, ElementlessToolbarsHideAndDuplicateIdsRemoveTheOlder) {
    vuro_xaml_toolbar_insert(window, 0, 0, item("B", "vuro::sidebar_toggle", "").c_str());
    vuro_xaml_toolbar_finish(window, 0);
    // An item without a placement here gets area -1 and no control, and a toolbar made up of such
    // items is not shown, although the item is still held.
    EXPECT_FALSE(fake::toolbar_shown(window));
    ASSERT_EQ(fake::toolbar_items(window).size(), 1u);  // kept while it has items
    EXPECT_EQ(fake::toolbar_items(window)[0].area, -1);
    // Two items share the id x and differ only in their checked value, 1 and then 0, which is how
    // the checks below tell them apart.
    vuro_xaml_toolbar_insert(window, 0, 1, item("T", "x", "", "1").c_str());
    vuro_xaml_toolbar_insert(window, 0, 2, item("T", "x", "", "0").c_str());
    vuro_xaml_toolbar_finish(window, 0);
    EXPECT_TRUE(fake::toolbar_shown(window));
    vuro_xaml_toolbar_remove(window, "x");  // the first "x" goes, the id is forgotten
    const auto items = fake::toolbar_items(window);
    ASSERT_EQ(items.size(), 2u);
    // Index 0 is the sidebar item. The x that is left is unchecked, which proves that the older,
    // checked one was removed.
    EXPECT_FALSE(items[1].checked);
    // The id no longer leads to the remaining item, so this call changes nothing, though an item
    // with that id is still listed.
    vuro_xaml_toolbar_set_checked(window, "x", 1);
    EXPECT_FALSE(fake::toolbar_items(window)[1].checked);
    vuro_xaml_toolbar_remove(window, "x");
    vuro_xaml_toolbar_remove(window, "vuro::sidebar_toggle");
    vuro_xaml_toolbar_finish(window, 0);
    EXPECT_TRUE(fake::toolbar_items(window).empty());
}

}  // namespace
}  // namespace toolbar_order_test
