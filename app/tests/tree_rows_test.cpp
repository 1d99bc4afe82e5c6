/*
 * Checks the row helpers of the sidebar and the outline, first as plain functions over a row
 * store, then as closures that turn a cell of signals into pieces in a headless view tree, and
 * last inside the framework's own sidebar. Outline rows are named by the hash of their key,
 * sidebar rows by a string id and key. All but the plain header check run on a fresh thread, and
 * those that create signals do so under the root owner. A posted tap has to be drained before the
 * selection is read.
 */
#include "library_pane/tree_rows.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "main_queue.hpp"
#include "view_fixture.hpp"
#include "vuro/core/piece_props.hpp"
#include "vuro/core/routes.hpp"
#include "vuro/pieces/basic/label.hpp"
#include "vuro/pieces/navigation/sidebar.hpp"
#include "vuro/pieces/navigation/sidebar_mode.hpp"
#include "vuro/pieces/structure/keyed_item_store.hpp"
#include "vuro/pieces/structure/piece_sources.hpp"
#include "vuro/reactive/list_model.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/testing/support.hpp"

namespace pellix {
namespace tree_rows_test {
namespace {

// A row names its parent by key; without a parent it stands at the top level.
struct Node {
    std::string key;
    std::optional<std::string> parent;
};

// The store and the row functions speak in key hashes, so the tests hash their readable keys in
// the same way to name a row.
std::uint64_t hash(std::string_view key) { return vuro::pieces::key_hash(key); }

TEST(TreeRows, VisibleRowsFollowExpansionAndTheRulesOfEachRow) {
    vuro::testing::on_fresh_thread([] {
        const std::vector<Node> nodes = {{"A", {}}, {"A1", "A"}, {"A2", "A"}, {"B", {}}, {"B1", "B"}, {"C", {}}};
        // The source gets three functions: the list of nodes, a node's key and its parent's key.
        // The store works out the nesting from the last two.
        vuro::pieces::RowStore<Node> store(vuro::pieces::tree_row_source(
            [nodes] { return nodes; }, [](const Node& n) { return n.key; }, [](const Node& n) { return n.parent; }));
        // A is open, so A1 and A2 follow it at depth 1. B is not in the set, so B1 is left out. C
        // is open but has no children and adds only itself.
        const std::set<std::uint64_t> expanded = {hash("A"), hash("C")};
        const auto rows = view_tree_visible_rows(store, [&](std::uint64_t key) { return expanded.contains(key); });
        EXPECT_EQ(rows, (std::vector<VisibleRow>{
                            {hash("A"), 0}, {hash("A1"), 1}, {hash("A2"), 1}, {hash("B"), 0}, {hash("C"), 0}}));

        // Without a rule the store's own rows decide: B has the child B1, even though B is
        // collapsed, and C has none.
        const std::optional<vuro::SharedFn<bool(const Node&)>> none;
        EXPECT_TRUE(view_tree_row_has_children(store, none, hash("B")));
        EXPECT_FALSE(view_tree_row_has_children(store, none, hash("C")));
        // With a rule, the rule decides in place of the stored children: A2 has no child row but
        // its key starts with "A", so it counts as having some. A key without a row gives false,
        // as there is no Node to put to the rule.
        const std::optional<vuro::SharedFn<bool(const Node&)>> named_a(
            vuro::SharedFn<bool(const Node&)>([](const Node& n) { return n.key.starts_with("A"); }));
        EXPECT_TRUE(view_tree_row_has_children(store, named_a, hash("A2")));
        EXPECT_FALSE(view_tree_row_has_children(store, named_a, hash("missing")));

        // A row without children shows no mark even while expanded.
        EXPECT_EQ(view_tree_disclosure_text(false, true), "");
        EXPECT_EQ(view_tree_disclosure_text(true, false), "\u25b6");
        EXPECT_EQ(view_tree_disclosure_text(true, true), "\u25bc");

        // Accepts every key, so the four results below depend only on the number passed and on the
        // row: B passes with 1, B1 fails for having a parent, "missing" for having no row, and B
        // itself fails with 0.
        const auto any = [](std::uint64_t) { return true; };
        EXPECT_TRUE(view_tree_top_level_test(store, any, 1, hash("B")));
        EXPECT_FALSE(view_tree_top_level_test(store, any, 1, hash("B1")));
        EXPECT_FALSE(view_tree_top_level_test(store, any, 1, hash("missing")));
        EXPECT_FALSE(view_tree_top_level_test(store, any, 0, hash("B")));
    });
}

TEST(TreeRows, HeaderRowsAreThoseWithoutAnId) {
    vuro::pieces::ListRow<std::string> row;
    EXPECT_TRUE(view_sidebar_row_is_header(row));
    // Nothing but the id changes between the two checks, so the id alone decides.
    row.id = "history";
    EXPECT_FALSE(view_sidebar_row_is_header(row));
}

namespace vp = vuro::pieces;
using Row = vp::ListRow<std::string>;

// Builds a label with a fixed element id, so that a test can read its text back with text_of and
// thereby tell which closure ran and for which row.
vp::BoxedPiece label(std::string text, std::string id) {
    vp::LabelPiece piece;
    piece.text = vp::PieceText(std::move(text));
    return vp::box_piece(vp::decorate(std::move(piece)).id(vuro::ElementId{std::move(id)}));
}

// The sidebar's row closures over the framework's row views: a tap on an
// item row of the first form selects it, the row closure adds its piece, and
// a header shows only its title.
TEST(TreeRows, SidebarRowClosuresShowTheirRowAndTakeTaps) {
    vuro::testing::on_fresh_thread([] {
        testing::ViewTree tree;
        vuro::with_owner(vuro::reactive_root_owner(), [&] {
            Row item;
            item.id = "history";
            item.key = "item:history";
            item.title = "History";
            // The cell holds the row and its key as signals, the form in which the framework hands
            // rows to these closures. The closures can thus be called here without a sidebar
            // around them.
            const vp::SidebarRowCell<std::string> cell{vuro::signal_new(item), vuro::signal_new(item.key)};
            const auto selection = vuro::signal_new(std::optional<std::string>());
            const vp::RowExtra<std::string> extra = [](const vp::SidebarRowCell<std::string>& row) {
                return label("extra " + row.item.get().title, "extra");
            };
            tree.mount(view_sidebar_tap_row<std::string>(selection, extra, nullptr)(cell));
            EXPECT_FALSE(view_sidebar_row_is_header(cell));
            EXPECT_EQ(tree.text_of("extra"), "extra History");
            // The element id is "sidebar:" and the row's key with its colon escaped:
            // "item:history" becomes "item%3Ahistory".
            tree.post("sidebar:item%3Ahistory", vuro::PieceEvent::Tap{});
            vuro::reactive_drain();
            // The selection takes the row's id, "history", not its key, "item:history".
            EXPECT_EQ(selection.get_untracked(), "history");

            Row header;
            header.key = "header:places";
            header.title = "Places";
            // This row has a key and a title but no id, which is what makes it a header.
            const vp::SidebarRowCell<std::string> heading{vuro::signal_new(header), vuro::signal_new(header.key)};
            EXPECT_TRUE(view_sidebar_row_is_header(heading));
            // The two header forms are mounted one after the other and each is looked at under its
            // own node, so a label in one cannot pass for the other.
            const vuro::NodeId first = tree.mount(view_sidebar_header_label(heading));
            const vuro::NodeId second = tree.mount(view_sidebar_header_row(heading));
            EXPECT_TRUE(tree.holds_kind(first, "vuro.label"));
            EXPECT_TRUE(tree.holds_kind(second, "vuro.label"));
        });
    });
}

// The split shows the column at its width beside the page of the route, and
// follows the display mode and the navigation's width class.
TEST(TreeRows, TheSplitPageAndTheTreeRowClosures) {
    vuro::testing::on_fresh_thread([] {
        testing::ViewTree tree;
        vuro::with_owner(vuro::reactive_root_owner(), [&] {
            vp::NavRoutePages pages;
            // The page's text carries the route it was built for, so "page settings" shows that
            // the split passed its own route on.
            pages.page = [](const std::string& route) { return label("page " + route, "page"); };
            tree.mount(view_nav_split_page(
                "settings", [] { return label("column", "column"); }, pages, std::nullopt, 120));
            // The column's width can be read only after a layout pass has given it a frame.
            vuro::tree_relayout_now();
            EXPECT_EQ(tree.text_of("page"), "page settings");
            ASSERT_TRUE(tree.window_frame("column"));
            EXPECT_EQ(tree.window_frame("column")->width, 120);

            const auto mode = vuro::signal_new(std::uint8_t{2});
            const vuro::NodeId nav = vuro::tree_root_node();
            // With mode 2 the answer hangs on the width class of the navigation, and the root node
            // has none, so the column stays hidden. Mode 0 shows it for the same node without any
            // class.
            EXPECT_FALSE(view_nav_split_visible(mode, nav)) << "no width class known yet";
            mode.set(0);
            EXPECT_TRUE(view_nav_split_visible(mode, nav));

            const auto selected = vuro::signal_new(std::set<std::uint64_t>{7});
            EXPECT_TRUE(view_tree_row_selected(selected, 7));
            EXPECT_FALSE(view_tree_row_selected(selected, 8));
            // This form reads the row through a signal and asks both functions about its key. Row
            // 7 has children and is closed, so it gets the right-pointing mark; when the same
            // signal moves on to row 8, which has none, the mark has to go.
            const auto visible = vuro::signal_new(VisibleRow{7, 0});
            const auto has_children = [](std::uint64_t key) { return key == 7; };
            const auto expanded = [](std::uint64_t) { return false; };
            EXPECT_EQ(view_tree_disclosure_text(visible, has_children, expanded), "\u25b6");
            visible.set(VisibleRow{8, 1});
            EXPECT_EQ(view_tree_disclosure_text(visible, has_children, expanded), "");
        });
    });
}

// Handed to the framework's sidebar, the closures draw its rows in both
// forms: headers in the 12-pixel style (the framework's own rows use
// others), items with the row closure's piece, and a tap on an item selects it.
TEST(TreeRows, TheSidebarDrawsItsRowsWithTheClosures) {
    // tree_form decides whether the sidebar is given sections, and with that which of its two row
    // closures draws the rows.
    struct Case {
        const char* name;
        bool tree_form;
    };
    for (const Case& c : {Case{"list form", false}, Case{"tree form", true}}) {
        // Fetched before the fresh thread starts and used inside it by reference, like the case
        // itself, so both have to outlive the body.
        testing::MainQueue& posted = testing::MainQueue::installed();
        vuro::testing::on_fresh_thread([&] {
            testing::ViewTree tree;
            std::map<vuro::NodeId, vuro::LabelProps>& labels = tree.record_labels();
            // Capability levels are set before the sidebar is mounted, since the choice between
            // its native forms is made as it is built.
            tree.fake->capability_levels[vp::nav_caps::reorder] = 1;
            // The tree as an outline list, whose rows a test can build.
            tree.fake->capability_levels[vp::kCapTreeSections] = 1;
            vuro::with_owner(vuro::reactive_root_owner(), [&] {
                const auto selection = vuro::signal_new(std::optional<std::string>());
                const vp::RowExtra<std::string> extra = [](const vp::SidebarRowCell<std::string>& row) {
                    return label("extra " + row.item.get().title, "extra:" + row.item.get().title);
                };
                vp::SidebarPiece<std::string> sidebar;
                for (const char* id : {"history", "bookmarks"}) {
                    vp::SidebarRow<std::string> row = vp::nav_sidebar_item_new(std::string(id), vp::PieceText(id));
                    row.section = vp::SidebarSection{"library", "Library"};
                    // Captures the pointer, not the text. That holds after the loop because the
                    // ids are string literals, which live as long as the program.
                    row.page = vp::PageBuilder([id] { return label(std::string("page ") + id, "page"); });
                    sidebar.entries.push_back({std::move(row)});
                }
                sidebar.selection = selection;
                // Every row may move and a move changes nothing; the test looks only at how the
                // rows are drawn.
                sidebar.move_policy.policy = vp::ReorderPolicy<std::string>{
                    [](const std::string&) { return vp::RowMobility::Movable; }, [](std::string, std::string) {}};
                if (c.tree_form) sidebar.sections = vuro::signal_new(vuro::list_model_new());
                // Both closures are set in both cases. The list's closure gets the selection to
                // write to; the tree's closure gets only the extra piece.
                sidebar.list_row = view_sidebar_tap_row<std::string>(selection, extra, nullptr);
                sidebar.tree_row = view_sidebar_row<std::string>(extra, nullptr);
                tree.mount(vp::box_piece(std::move(sidebar)));
                // Work posted to the main queue during the mount runs first, then the list is
                // asked for its rows, then comes the layout. The list's name differs between the
                // two forms.
                posted.run_pending();
                tree.realise_rows(c.tree_form ? "nav_sections" : "nav_reorder_list");
                vuro::tree_relayout_now();

                // Looks at the second item, so a list that realised only its first row would fail.
                EXPECT_EQ(tree.text_of("extra:bookmarks"), "extra bookmarks") << c.name;
                // The header is found by its text, the section's title "Library", and its style is
                // read from the props recorded when it was made.
                const auto header =
                    std::ranges::find_if(labels, [](const auto& entry) { return entry.second.text == "Library"; });
                ASSERT_NE(header, labels.end()) << c.name;
                EXPECT_EQ(header->second.style.text_style, kSidebarHeaderTextStyle) << c.name;
                // Only the first form's header takes the secondary brush on top.
                EXPECT_EQ(header->second.secondary, c.tree_form ? 0 : 1) << c.name;
                // The tap is tried only in the list form, whose closure was handed the selection.
                if (!c.tree_form) {
                    tree.post("sidebar:item%3Abookmarks", vuro::PieceEvent::Tap{});
                    vuro::reactive_drain();
                    EXPECT_EQ(selection.get_untracked(), "bookmarks");
                }
            });
        });
    }
}

}  // namespace
}  // namespace tree_rows_test
}  // namespace pellix
