// The tree view on Qt: rows of the expanded part only, placement widths by
// depth, canvases kept across batches and freed with the tree, user
// expansion and selection reported (selection once per burst, refused for
// unselectable nodes), program changes never reported, and the tree reads
// as a tree of named items.
#include <cstdio>
#include <string>
#include <vector>

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include "elements.hpp"
#include "support.hpp"
#include "vuro/xaml/tree.h"

namespace tree_test {
namespace {

using namespace vuro::xaml;
using xaml_test::pump_pending;
using xaml_test::pump_until;

using Trees = xaml_test::QtLayer;

std::vector<std::string> g_events;
int g_layouts = 0;
void on_expand(VuroCtx ctx, std::uint64_t id, std::int32_t expanded) {
    char text[96];
    std::snprintf(text, sizeof text, "expand %llu %llu %d", static_cast<unsigned long long>(ctx),
                  static_cast<unsigned long long>(id), expanded);
    g_events.emplace_back(text);
}
void on_select(VuroCtx, const std::uint64_t* ids, std::int32_t count) {
    std::string text = "select";
    for (std::int32_t i = 0; i < count; ++i) text.append(" ").append(std::to_string(ids[i]));
    g_events.push_back(text);
}
void on_layout(VuroXamlHandle) { ++g_layouts; }

// 1 (expanded) > 2 (collapsed) > 3; 4 is an unselectable root.
void fill(VuroXamlHandle tree) {
    vuro_xaml_tree_begin_update(tree);
    vuro_xaml_tree_add_node(tree, 1, 0, 0, "one", 0, 0, 1);
    vuro_xaml_tree_add_node(tree, 2, 1, 1, "two", 0, 0, 0);
    vuro_xaml_tree_add_node(tree, 3, 2, 1, "three", 0, 0, 0);
    vuro_xaml_tree_add_node(tree, 4, 0, 0, "four", 0, 1, 0);
    vuro_xaml_tree_end_update(tree);
}

void click_row(VuroXamlHandle tree, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* viewport = static_cast<QAbstractScrollArea*>(qt::widget_of(tree))->viewport();
    const QPointF at(5, row * 30 + 10);
    QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, modifiers);
    QApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, modifiers);
    QApplication::sendEvent(viewport, &release);
}

class TreeTest : public Trees {
protected:
    void SetUp() override {
        Trees::SetUp();
        g_events.clear();
        g_layouts = 0;
    }
    VuroXamlHandle make(int selectable = 1, int multiple = 1) {
        VuroXamlHandle tree = vuro_xaml_tree_new(9, 30, 0, selectable, multiple, &on_expand, &on_select, &on_layout);
        vuro_winui_list_frame(tree, 300, 200);
        fill(tree);
        return tree;
    }
};

TEST_F(TreeTest, PlacementFollowsExpansionAndDepth) {
    VuroXamlHandle tree = make();
    double width = -5;
    EXPECT_EQ(vuro_xaml_tree_has_node(tree, 1, &width), 1);
    EXPECT_EQ(width, 300 - 24 - 16);
    EXPECT_EQ(vuro_xaml_tree_has_node(tree, 2, &width), 1);
    EXPECT_EQ(width, 300 - 48 - 16);
    width = -5;
    EXPECT_EQ(vuro_xaml_tree_has_node(tree, 3, &width), 0);  // under a collapsed node
    EXPECT_EQ(width, -5);
    EXPECT_EQ(vuro_xaml_tree_has_node(tree, 99, &width), 0);

    const int layouts = g_layouts;
    vuro_xaml_tree_expand(tree, 99, 1);
    EXPECT_EQ(g_layouts, layouts);  // an unknown id asks for nothing
    vuro_xaml_tree_expand(tree, 2, 1);
    EXPECT_GT(g_layouts, layouts);
    EXPECT_EQ(vuro_xaml_tree_has_node(tree, 3, &width), 1);
    EXPECT_TRUE(g_events.empty());  // program expansion is not reported

    vuro_winui_list_frame(tree, 20, 200);
    EXPECT_EQ(vuro_xaml_tree_has_node(tree, 3, &width), 1);
    EXPECT_EQ(width, 1);  // never below one

    VuroXamlHandle before = vuro_xaml_tree_create_node(tree, 3);
    fill(tree);
    VuroXamlHandle after = vuro_xaml_tree_create_node(tree, 3);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(qt::widget_of(before), qt::widget_of(after));  // the canvas survives a rebuild
    EXPECT_EQ(vuro_xaml_tree_create_node(tree, 99), nullptr);
    vuro_xaml_destroy(before);
    vuro_xaml_destroy(after);
    vuro_xaml_tree_free(tree);
    vuro_xaml_destroy(tree);
}

// A screen reader reads the tree as a tree of items named by their nodes'
// titles, the selected node selected, and a node with children expandable,
// expanded or collapsed as it is now.
TEST_F(TreeTest, ReadsAsATreeOfItemsNamedByTheirTitles) {
    VuroXamlHandle tree = make();
    const std::uint64_t two[] = {2};
    vuro_xaml_tree_select(tree, two, 1);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(qt::widget_of(tree));
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Tree);
    EXPECT_TRUE(pump_until([&] { return accessible->childCount() == 3; }));
    std::vector<std::string> read;
    for (int i = 0; i < accessible->childCount(); ++i) {
        QAccessibleInterface* row = accessible->child(i);
        EXPECT_EQ(row->role(), QAccessible::TreeItem);
        const QAccessible::State state = row->state();
        read.push_back(row->text(QAccessible::Name).toStdString() + (state.selected ? " selected" : "") +
                       (state.expandable ? " expandable" : "") + (state.expanded ? " expanded" : "") +
                       (state.collapsed ? " collapsed" : ""));
    }
    EXPECT_EQ(read, (std::vector<std::string>{"one expandable expanded", "two selected expandable collapsed", "four"}));
    vuro_xaml_tree_expand(tree, 2, 1);
    ASSERT_TRUE(pump_until([&] { return accessible->childCount() == 4; }));
    EXPECT_TRUE(accessible->child(1)->state().expanded);
    EXPECT_FALSE(accessible->child(2)->state().expandable);
    vuro_xaml_tree_free(tree);
    vuro_xaml_destroy(tree);
}

TEST_F(TreeTest, UserExpansionAndSelectionAreReportedOncePerBurst) {
    VuroXamlHandle tree = make();
    // Rows: one, two, four. A double click on "two" expands it: one, two, three, four.
    QWidget* viewport = static_cast<QAbstractScrollArea*>(qt::widget_of(tree))->viewport();
    const QPointF at(5, 40);
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &twice);
    ASSERT_EQ(g_events, (std::vector<std::string>{"expand 9 2 1"}));
    double width = 0;
    EXPECT_EQ(vuro_xaml_tree_has_node(tree, 3, &width), 1);

    g_events.clear();
    click_row(tree, 0);
    click_row(tree, 2, Qt::ControlModifier);
    ASSERT_TRUE(pump_until([] { return !g_events.empty(); }));
    pump_pending();
    EXPECT_EQ(g_events, (std::vector<std::string>{"select 1 3"}));

    g_events.clear();
    click_row(tree, 3);  // "four" is unselectable: the selection stays, nothing is reported
    pump_pending();
    click_row(tree, 0);
    click_row(tree, 2, Qt::ControlModifier);  // the same set again
    pump_pending();
    EXPECT_TRUE(g_events.empty());

    const std::uint64_t ids[] = {2, 99, 4};
    vuro_xaml_tree_select(tree, ids, 3);  // 99 unknown, 4 unselectable: selects 2 only, unreported
    click_row(tree, 1);                   // the user picks 2 alone: unchanged
    pump_pending();
    EXPECT_TRUE(g_events.empty());
    vuro_xaml_tree_free(tree);
    vuro_xaml_destroy(tree);
}

TEST_F(TreeTest, UnselectableTreesAndFreedTreesStayQuiet) {
    VuroXamlHandle quiet = make(0, 0);
    click_row(quiet, 0);
    pump_pending();
    EXPECT_TRUE(g_events.empty());

    VuroXamlHandle canvas = vuro_xaml_tree_create_node(quiet, 1);
    QPointer<QWidget> kept = qt::widget_of(canvas);
    VuroXamlHandle dropped = vuro_xaml_tree_create_node(quiet, 2);
    QPointer<QWidget> gone = qt::widget_of(dropped);
    vuro_xaml_destroy(dropped);
    vuro_xaml_tree_free(quiet);
    pump_pending();
    EXPECT_TRUE(gone.isNull());   // freed with the tree
    EXPECT_FALSE(kept.isNull());  // still held by the caller's handle
    vuro_xaml_destroy(canvas);
    pump_pending();
    EXPECT_TRUE(kept.isNull());

    double width = 0;
    vuro_xaml_tree_expand(quiet, 1, 0);
    EXPECT_EQ(vuro_xaml_tree_has_node(quiet, 1, &width), 0);
    EXPECT_EQ(vuro_xaml_tree_create_node(quiet, 1), nullptr);
    vuro_xaml_destroy(quiet);

    // A tree whose handle goes without a free releases its state and canvases too.
    VuroXamlHandle dropped_tree = make();
    VuroXamlHandle node = vuro_xaml_tree_create_node(dropped_tree, 1);
    QPointer<QWidget> orphan = qt::widget_of(node);
    vuro_xaml_destroy(node);
    vuro_xaml_destroy(dropped_tree);
    ASSERT_TRUE(pump_until([&] { return orphan.isNull(); }));
}

}  // namespace
}  // namespace tree_test
