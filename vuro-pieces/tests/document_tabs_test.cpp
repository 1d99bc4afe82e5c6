// The document tab model's operations: membership, removal with selection
// repair, moves and the next/previous selection.
#include <optional>
#include <string>
#include <vector>

#include "pieces_fixture.hpp"
#include "vuro/pieces/tabs/document_tabs.hpp"

namespace vuro::pieces {
namespace document_tabs_test {
namespace {

using testing::PiecesTest;
using Ids = std::vector<std::string>;
using SelectedTab = std::optional<std::string>;

// Each case gets a fresh pair of signals, and the fixture counts how often a follower of both is
// run.
class DocumentTabsTest : public PiecesTest {
protected:
    DocumentTabs model(Ids ids, SelectedTab selected) { return {signal(std::move(ids)), signal(std::move(selected))}; }
    // How many times an effect following both signals re-ran.
    int watch(const DocumentTabs& tabs) {
        // The effect reads both signals in order to subscribe to both. Effects of earlier cases
        // stay alive under the same owner but follow other signals, so they do not add to the
        // count of the current case.
        with_owner(owner, [&] {
            reactive_effect_new(
                [tabs, runs = runs_] {
                    (void)tabs.ids.get();
                    (void)tabs.selected.get();
                    *runs += 1;
                },
                0);
        });
        // The effect's first run may already be counted here, so callers compare with this value
        // and never with zero.
        return *runs_;
    }
    // Shared with the effects, which keep the counter alive for as long as they exist.
    std::shared_ptr<int> runs_ = std::make_shared<int>(0);
};

TEST_F(DocumentTabsTest, RemovalRepairsTheSelection) {
    struct Case {
        Ids ids;
        SelectedTab selected;
        std::string removed;
        bool answer;
        Ids ids_after;
        SelectedTab selected_after;
    };
    // When the selected tab goes, the one now at its index is selected, or the last if there is
    // none. Removing "b" at 1 leaves {a, c}, so "c"; removing "c" at 2 leaves {a, b}, so "b".
    // Other selections stay, even one that is not in the list, and of duplicates just the first is
    // removed.
    const std::vector<Case> cases{
        {{"a", "b", "c"}, "b", "b", true, {"a", "c"}, "c"}, {{"a", "b", "c"}, "c", "c", true, {"a", "b"}, "b"},
        {{"a"}, "a", "a", true, {}, std::nullopt},          {{"a", "b", "c"}, "a", "b", true, {"a", "c"}, "a"},
        {{"a", "b"}, "gone", "a", true, {"b"}, "gone"},     {{"a", "b", "a"}, "a", "a", true, {"b", "a"}, "b"},
        {{"a", "b"}, "a", "x", false, {"a", "b"}, "a"},
    };
    for (const Case& c : cases) {
        const DocumentTabs tabs = model(c.ids, c.selected);
        const int before = watch(tabs);
        EXPECT_EQ(build_id_list_signal_remove(tabs, c.removed), c.answer) << c.removed;
        reactive_drain();
        EXPECT_EQ(tabs.ids.get_untracked(), c.ids_after) << c.removed;
        EXPECT_EQ(tabs.selected.get_untracked(), c.selected_after) << c.removed;
        // Removal may write both the list and the selection, yet followers run once, so they never
        // see a selection whose tab has already gone.
        EXPECT_EQ(*runs_ - before, c.answer ? 1 : 0) << "one batch for " << c.removed;
        EXPECT_EQ(build_id_list_signal_contains(tabs, c.removed),
                  std::ranges::find(c.ids_after, c.removed) != c.ids_after.end());
    }
}

TEST_F(DocumentTabsTest, MovesTakeTheTargetPosition) {
    struct Case {
        std::string id;
        std::uint64_t index;
        bool answer;
        Ids after;
        bool writes;
    };
    // The index is the position in the finished list: "a" to 2 is taken out, leaving {b, c}, and
    // put in at 2, giving {b, c, a}. An index past the end means the end. Moving a tab to its own
    // place succeeds without a write, and an unknown id answers false.
    const std::vector<Case> cases{
        {"a", 2, true, {"b", "c", "a"}, true},  {"c", 0, true, {"c", "a", "b"}, true},
        {"a", 1, true, {"b", "a", "c"}, true},  {"a", 0, true, {"a", "b", "c"}, false},
        {"a", 99, true, {"b", "c", "a"}, true}, {"x", 0, false, {"a", "b", "c"}, false},
    };
    for (const Case& c : cases) {
        const DocumentTabs tabs = model({"a", "b", "c"}, "b");
        const int before = watch(tabs);
        EXPECT_EQ(build_id_list_signal_move(tabs, c.id, c.index), c.answer) << c.id << " to " << c.index;
        reactive_drain();
        EXPECT_EQ(tabs.ids.get_untracked(), c.after) << c.id << " to " << c.index;
        EXPECT_EQ(*runs_ - before, c.writes ? 1 : 0) << c.id << " to " << c.index;
        EXPECT_EQ(tabs.selected.get_untracked(), "b");
    }
    EXPECT_FALSE(build_id_list_signal_move(model({}, std::nullopt), "a", 0));
}

TEST_F(DocumentTabsTest, AdjacentSelectionWraps) {
    struct Case {
        Ids ids;
        SelectedTab selected;
        bool backward;
        SelectedTab after;
    };
    // No selection, or one not in the list, counts as position 0: forward then gives 1, "b", and
    // backward wraps to 2, "c". A single tab gives (0 + 1) mod 1 = 0, itself. An empty list leaves
    // the selection untouched, which also avoids a division by zero.
    const std::vector<Case> cases{
        {{"a", "b", "c"}, "c", false, "a"},          {{"a", "b", "c"}, "a", true, "c"},
        {{"a", "b", "c"}, std::nullopt, false, "b"}, {{"a", "b", "c"}, "gone", true, "c"},
        {{"a"}, std::nullopt, false, "a"},           {{}, "x", false, "x"},
    };
    for (const Case& c : cases) {
        const DocumentTabs tabs = model(c.ids, c.selected);
        build_id_list_signal_select_adjacent(tabs, c.backward);
        EXPECT_EQ(tabs.selected.get_untracked(), c.after) << c.selected.value_or("none") << " " << c.backward;
    }
    // A single tab selects itself again, and observers hear of it.
    const DocumentTabs single = model({"a"}, "a");
    const int before = watch(single);
    build_id_list_signal_select_adjacent(single, false);
    reactive_drain();
    EXPECT_EQ(*runs_ - before, 1);
}

}  // namespace
}  // namespace document_tabs_test
}  // namespace vuro::pieces
