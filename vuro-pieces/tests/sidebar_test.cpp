// Sidebars: the mode decision, selection and pages, moves through the rules,
// stack mode, row reconciliation, row values, saved selection and deep links.
#include "vuro/pieces/navigation/sidebar.hpp"
#include "nav_fixture.hpp"
#include "vuro/core/direction.hpp"
#include "vuro/pieces/navigation/nav_column_layout.hpp"
#include "vuro/pieces/navigation/sidebar_mode.hpp"
#include "vuro/pieces/testing/nav_counts.hpp"

namespace vuro::pieces {
namespace sidebar_test {
namespace {

using Strings = std::vector<std::string>;

// Every case runs the same decision and compares three answers. Cases that name a style leave the
// preference at 0, and cases that leave the style open pass 255 for it, so a case exercises one of
// the two inputs at a time. The "split style without native split" case shows a first level of 1
// turning the whole answer from 0 to 1.
TEST(SidebarMode, Table) {
    struct Case {
        // Printed with each failed comparison, since all cases share the same three checks.
        const char* name;
        NavModeLevels levels;
        std::uint8_t preference, style;
        // Empty means that the decision gets no size at all, which is a case of its own: with
        // `native` levels and nothing chosen it answers 0, where Compact answers 2 and Medium 3.
        std::optional<WidthClass> width;
        NavModeChoice want;
    };
    const NavModeLevels native{};
    // With these levels a compact width still answers 0, where the all-zero `native` levels answer
    // 2 for the same inputs.
    const NavModeLevels windows{0, 0, 2, 2};
    // The last two cases keep the three answers from being folded into one: {0, 2, 2} has a base
    // that differs from the effective mode, and {1, 0, 1} has an initial mode that differs from
    // the effective one.
    const std::vector<Case> cases = {
        {"split style", native, 0, 0, {}, {0, 0, 0}},
        {"split style without native split", {1, 0, 0, 0}, 0, 0, {}, {1, 1, 1}},
        {"stack style", native, 0, 1, {}, {1, 1, 1}},
        {"tabs without tabs", {0, 2, 0, 0}, 0, 2, {}, {0, 0, 0}},
        {"automatic tabs preference", native, 1, 255, {}, {2, 2, 2}},
        {"sidebar preference, compact", native, 2, 255, WidthClass::Compact, {1, 1, 1}},
        {"sidebar preference, wide", native, 2, 255, WidthClass::Expanded, {0, 0, 0}},
        {"automatic, compact", native, 0, 255, WidthClass::Compact, {2, 2, 2}},
        {"automatic, medium", native, 0, 255, WidthClass::Medium, {3, 3, 3}},
        {"automatic, no size", native, 0, 255, {}, {0, 0, 0}},
        {"windows, automatic", windows, 0, 255, WidthClass::Compact, {0, 0, 0}},
        {"represent 1 picks tabs", {0, 0, 0, 1}, 0, 255, WidthClass::Expanded, {0, 2, 2}},
        {"represent 1, sidebar preference", {0, 0, 0, 1}, 2, 255, WidthClass::Compact, {1, 0, 1}},
    };
    for (const Case& c : cases) {
        std::optional<SizeClass> size;
        // The height class is the same in each sized case, so the table says nothing about how
        // height matters.
        if (c.width) size = SizeClass{*c.width, HeightClass::Compact};
        const NavModeChoice got = nav_sidebar_mode_decide(c.levels, c.preference, c.style, size);
        EXPECT_EQ(got.base, c.want.base) << c.name;
        EXPECT_EQ(got.effective, c.want.effective) << c.name;
        EXPECT_EQ(got.initial, c.want.initial) << c.name;
    }
}

// The id drives all that a test can see of a row: "a" gets the title "Title a" and a page whose
// label is "page a". SidebarTest::pages() finds pages by that "page " prefix, so the two must
// change together.
SidebarRow<std::string> destination(std::string id) {
    SidebarRow<std::string> row = nav_sidebar_item_new(id, PieceText("Title " + id));
    // The id is captured by value because the builder can run after this function has returned.
    row.page = PageBuilder([id] { return box_piece(testing::Leaf{"page " + id}); });
    return row;
}

// Mounts sidebars that are bound to one selection signal. Tests drive them from either end, by
// posting events to the menu node or by setting the signal, and then read the signal and the pages
// under the nav node.
class SidebarTest : public testing::NavTest {
protected:
    // Gives each id an entry of its own, in the order given. The caller can still change the piece
    // before mounting it, which is how the tests add a style, a move policy, a state key or a
    // further entry.
    SidebarPiece<std::string> sidebar(Strings ids) {
        SidebarPiece<std::string> piece;
        for (auto& id : ids) {
            SidebarEntry<std::string> entry{destination(id)};
            piece.entries.push_back(std::move(entry));
        }
        piece.title = "Places";
        // The piece shares the fixture's signal, so a row chosen in the menu shows up in
        // `selection` and a test's write reaches the piece.
        piece.selection = selection;
        piece.deep_links = true;
        return piece;
    }
    // The page labels under the nav node, beside the sidebar column.
    Strings pages(NodeId nav) const {
        Strings out;
        for (const NodeId child : children(nav)) {
            const auto texts = labels(child);
            // Only the first label of a child is looked at. That leaves out the sidebar column and
            // children without labels, and keeps the pages in child order, so two pages left side
            // by side would show as two strings.
            if (!texts.empty() && texts.front().starts_with("page ")) out.push_back(texts.front());
        }
        return out;
    }
    // Needs a mounted sidebar, as the lookup is dereferenced without a check.
    NodeId menu() const { return *tree_find_element("nav_menu"); }
    Signal<std::optional<std::string>> selection = signal(std::optional<std::string>());
};

TEST_F(SidebarTest, ChoosingARowSwitchesThePage) {
    const NodeId nav = mount(sidebar({"a", "b"}));
    EXPECT_EQ(selection.get_untracked(), "a");  // the first row, outside stack mode
    EXPECT_EQ(pages(nav), Strings{"page a"});
    // The menu names a row by position, so 1 is "b".
    post(menu(), PieceEvent::ItemSelected{1});
    reactive_drain();
    EXPECT_EQ(selection.get_untracked(), "b");
    EXPECT_EQ(pages(nav), Strings{"page b"});
    // The nav node carries the position of the chosen row, not its id.
    EXPECT_EQ(node(nav).number, 1);
    set(selection, std::optional<std::string>("b"));
    // The signal held "b" already; writing it again must not add a second page.
    EXPECT_EQ(pages(nav), Strings{"page b"});
}

// A stale value is replaced in the signal itself, not just ignored for display, so the app sees
// "a" too.
TEST_F(SidebarTest, AnInitialSelectionThatNamesNoRowGivesWayToTheFirstRow) {
    set(selection, std::optional<std::string>("gone"));
    const NodeId nav = mount(sidebar({"a", "b"}));
    EXPECT_EQ(selection.get_untracked(), "a");
    EXPECT_EQ(pages(nav), Strings{"page a"});
}

TEST_F(SidebarTest, DraggedRowsPassTheRules) {
    std::vector<std::pair<std::string, std::string>> moves;
    auto piece = sidebar({"a", "b", "c"});
    // "a" is fixed and the others can move. The second function records the moves that pass, by
    // id, although the events name positions.
    piece.move_policy.policy = ReorderPolicy<std::string>{
        [](const std::string& id) { return id == "a" ? RowMobility::Fixed : RowMobility::Movable; },
        [&](std::string moved, std::string target) { moves.emplace_back(moved, target); }};
    mount(std::move(piece));
    // With a move policy set, the rows are looked up under a different element name than the one
    // menu() uses.
    const NodeId menu = *tree_find_element("nav_reorder_list");
    // Asks for "b" to go to the place of "a". The target is fixed, so nothing is recorded; the
    // next event, "b" to "c", is the one that arrives.
    post(menu, PieceEvent::ListPair{1, 0});
    post(menu, PieceEvent::ListPair{1, 2});
    EXPECT_EQ(moves, (std::vector<std::pair<std::string, std::string>>{{"b", "c"}}));
    // Called directly, the same rules answer with the reason for the refusal, here because row 0
    // is "a".
    EXPECT_EQ(app_list_reorder_row(menu, 0, 1), std::unexpected(nav_move_messages::reorder_fixed));
}

TEST_F(SidebarTest, StackModeStartsAtTheListAndGoesBackToIt) {
    auto piece = sidebar({"a", "b"});
    piece.display_style = 1;
    const NodeId nav = mount(std::move(piece));
    // Outside stack mode the first row would have been chosen at mount; here the list itself is
    // the starting point.
    EXPECT_EQ(selection.get_untracked(), std::nullopt);
    EXPECT_TRUE(pages(nav).empty());
    set(selection, std::optional<std::string>("b"));
    EXPECT_EQ(pages(nav), Strings{"page b"});
    // A dismissal clears the selection, and the page goes as a result, so the signal and the view
    // agree afterwards.
    post(nav, PieceEvent::DismissRequest{0});
    reactive_drain();
    EXPECT_EQ(selection.get_untracked(), std::nullopt);
    EXPECT_TRUE(pages(nav).empty());
}

TEST_F(SidebarTest, RowsFollowTheirSourceAndTheMenuHearsWhatChanged) {
    const auto extra = signal(Strings{});
    const auto title = signal(std::string("B"));
    auto piece = sidebar({"a"});
    SidebarEntry<std::string> source{SidebarSource<std::string>([extra, title] {
        std::vector<SidebarRow<std::string>> rows;
        // Reading the signals inside the source makes it run again when they change. `title` is
        // read inside the loop, so it is followed only while `extra` holds at least one id.
        for (const auto& id : extra.get()) {
            auto row = destination(id);
            row.title = PieceText(title.get());
            rows.push_back(std::move(row));
        }
        return rows;
    })};
    piece.entries.push_back(std::move(source));
    const NodeId nav = mount(std::move(piece));
    fake->updates.clear();  // what the rows at build were reconciled with
    set(extra, Strings{"b"});
    auto items = updates_of<NavMenuItemsUpdate>();
    ASSERT_EQ(items.size(), 1u);
    // The update carries the titles of all rows, the fixed entry first and then the rows of the
    // source, not just the added one.
    EXPECT_EQ(items.back().columns.titles, (Strings{"Title a", "B"}));
    // Here the set of rows changed, so no single rows are listed as changed; the title change
    // below keeps the same rows and lists position 1, the place of "b".
    EXPECT_FALSE(items.back().changed_rows);
    set(title, std::string("B2"));
    items = updates_of<NavMenuItemsUpdate>();
    EXPECT_EQ(items.back().changed_rows, std::vector<std::uint64_t>{1});

    // The selected row goes: its page goes and the first row is chosen.
    set(selection, std::optional<std::string>("b"));
    EXPECT_EQ(pages(nav), Strings{"page b"});
    set(extra, Strings{});
    EXPECT_EQ(selection.get_untracked(), "a");
    EXPECT_EQ(pages(nav), Strings{"page a"});
}

TEST_F(SidebarTest, RowIndicatorsFollowTheirSignalWithinZeroAndOne) {
    using Values = std::vector<std::pair<std::uint64_t, std::optional<double>>>;
    const auto unread = signal(std::optional<double>(0.5));
    auto piece = sidebar({"a", "b"});
    piece.row_values = SharedFn<std::vector<std::pair<std::string, std::optional<double>>>()>([unread] {
        // One entry for each rule: "b" is row 1 and follows the signal, "gone" names no row and is
        // dropped, 1.5 comes down to 1.0, a NaN becomes no value, and -0.2 comes up to 0.0. The
        // three entries for "a" are all sent, in order, as row 0.
        return std::vector<std::pair<std::string, std::optional<double>>>{
            {"b", unread.get()}, {"gone", 1.0}, {"a", 1.5}, {"a", std::nan("")}, {"a", -0.2}};
    });
    mount(std::move(piece));
    const auto sent = [&] {
        std::vector<Values> out;
        for (const auto& u : updates_of<NavMenuUpdate>())
            if (const auto* values = std::get_if<NavMenuUpdate::RowValues>(&u.value)) out.push_back(values->values);
        return out;
    };
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent().back(), (Values{{1, 0.5}, {0, 1.0}, {0, std::nullopt}, {0, 0.0}}));
    set(unread, std::optional<double>(0.7));
    set(unread, std::optional<double>(0.7));
    // Two writes of 0.7 add one update to the one sent at mount, since the second changes nothing.
    ASSERT_EQ(sent().size(), 2u);
    EXPECT_EQ(sent().back().front(), (std::pair<std::uint64_t, std::optional<double>>{1, 0.7}));
}

TEST_F(SidebarTest, TheSelectionIsSavedRestoredAndOpenedByDeepLinks) {
    const auto store = std::make_shared<testing::MemoryNavStore>();
    // The saved value and the store must be in place before the mount, which is when the selection
    // is restored. "b" is used because "a" would be chosen without any store.
    store->values["places"] = "b";
    app_nav_state_store_install(store);
    auto piece = sidebar({"a", "b"});
    piece.state_key = "places";
    const NodeId nav = mount(std::move(piece));
    EXPECT_EQ(nav_scope_claim_count(kSidebarScopeClaim), 1u);
    EXPECT_EQ(selection.get_untracked(), "b");
    EXPECT_EQ(pages(nav), Strings{"page b"});
    EXPECT_TRUE(app_nav_open_path("a"));
    reactive_drain();
    // Opening a path goes through the selection, so the new choice is saved as well.
    EXPECT_EQ(store->values["places"], "a");
    // An unknown path is refused and leaves the current path at "a".
    EXPECT_FALSE(app_nav_open_path("nowhere"));
    EXPECT_EQ(app_nav_current_path(), "a");
    EXPECT_TRUE(app_nav_back());
    // Going back clears the selection; it does not return to the "b" that was restored earlier.
    EXPECT_EQ(selection.get_untracked(), std::nullopt);
}

// The native view of a split sidebar is a plain container: the pieces place
// its columns, the page beside the sidebar column rather than over it, and
// mirror them right to left (the sidebar column at the right).
TEST_F(SidebarTest, InSplitModeThePageSitsBesideTheSidebarColumn) {
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        // Set before the mount, so that the sidebar is built and laid out in the direction under
        // test.
        app_set_rtl_for_locale(rtl ? 1 : 0);
        SidebarPiece<std::string> piece = sidebar({"a", "b"});
        piece.display_style = 0;
        piece.deep_links = false;
        const NodeId nav = mount(std::move(piece));
        lay_out(560, 640);
        std::optional<NodeId> page;
        for (const NodeId child : children(nav)) {
            const auto texts = labels(child);
            if (!texts.empty() && texts.front() == "page a") page = child;
        }
        ASSERT_TRUE(page);
        // The column is the first child in both directions; only its position is mirrored.
        const Rect column = frame(children(nav).front());
        const Rect shown = frame(*page);
        EXPECT_EQ(column.width, kNavSidebarColumnWidth);
        EXPECT_EQ(column.x, rtl ? 560 - kNavSidebarColumnWidth : 0);
        if (rtl) {
            // Right to left the page begins at the left edge and must end before the column; left
            // to right it begins after the column and must stay within the 560 that was laid out.
            EXPECT_EQ(shown.x, 0);
            EXPECT_LE(shown.x + shown.width, column.x);
        } else {
            EXPECT_GE(shown.x, kNavSidebarColumnWidth);
            EXPECT_LE(shown.x + shown.width, 560);
        }
        host->remove_node(nav);  // the root lays out its first child only
    }
    // The direction is shared by the whole process, so it is put back for the tests that run
    // later.
    app_set_rtl_for_locale(0);
}

}  // namespace
}  // namespace sidebar_test
}  // namespace vuro::pieces
