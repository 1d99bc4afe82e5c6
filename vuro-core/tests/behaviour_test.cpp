/*
 * Checks how the tree host turns requests on nodes into toolkit calls, node state and warnings.
 * The tests build small trees in which a wrapper has no native view of its own, so the host must
 * search its descendants for one, or follow a link between nodes. The fake backend records calls
 * as text that names the view and, where events are involved, the node they are reported for. A
 * test that compares the whole call list clears it after building its tree, so that only the step
 * under test shows.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host_fixture.hpp"
#include "vuro/base/log.hpp"

namespace vuro::testing {
namespace behaviour_test {
namespace {

using ::testing::ElementsAre;

using BehaviourTest = HostTest;

TEST_F(BehaviourTest, SemanticsMergeFieldByFieldAndReachTheToolkit) {
    const NodeId node = under(root, label());
    host->set_element_id(node, "row:1");
    host->set_semantics(node, Semantics{.label = "Name", .role = 3, .first_flag = true});
    host->set_semantics(node, Semantics{.hint = "Hint", .tri_state = 1});
    // Fields left out keep their earlier values, and a role of 0 counts as left out, so the role
    // stays 3. The flag set first also stays on although this update does not set it.
    host->set_semantics(node, Semantics{.label = "Renamed", .role = 0, .second_flag = true});
    const Semantics merged = *host->semantics_of(node);
    EXPECT_EQ(merged.label, "Renamed");
    EXPECT_EQ(merged.hint, "Hint");
    // No update gave an identifier, so the element id fills it.
    EXPECT_EQ(merged.identifier, "row:1");
    EXPECT_EQ(merged.value, std::nullopt);
    EXPECT_EQ(merged.role, 3);
    EXPECT_TRUE(merged.first_flag);
    EXPECT_TRUE(merged.second_flag);
    EXPECT_EQ(merged.tri_state, 1);
    EXPECT_EQ(fake->calls_of("tk_apply_semantics").back(),
              "tk_apply_semantics(" + view_of(node) + ", Some(\"row:1\"), Some(\"Renamed\"))");
    EXPECT_EQ(host->node_state_of(node)->text, "");  // only a canvas mirrors its semantics

    const NodeId canvas = under(root, make("vuro.canvas", true));
    host->set_semantics(canvas, Semantics{.label = "Chart"});
    EXPECT_EQ(host->node_state_of(canvas)->text, "Chart");
    // For the mirrored text a value takes precedence over a label, so "42%" replaces "Chart"
    // although the label was not removed.
    host->set_semantics(canvas, Semantics{.value = "42%"});
    EXPECT_EQ(host->node_state_of(canvas)->text, "42%");
}

TEST_F(BehaviourTest, GesturesFindTheirNativeViewOrWarn) {
    LogCapture log;
    const NodeId tap_wrapper = under(root, wrapper());
    const NodeId button_node = under(tap_wrapper, button());
    fake->clear_calls();
    host->enable_gesture(tap_wrapper, GestureKind::Tap);
    host->enable_gesture(tap_wrapper, GestureKind::Tap);
    // The call names the view of the button but the number of the wrapper, so the gesture is
    // reported for the node that asked for it. Asking twice is not filtered: it gives two calls
    // and two warnings.
    EXPECT_THAT(fake->calls_of("tk_enable_gesture"), ElementsAre("tk_enable_gesture(" + view_of(button_node) + ", n" +
                                                                     std::to_string(tap_wrapper.index) + ", Tap)",
                                                                 "tk_enable_gesture(" + view_of(button_node) + ", n" +
                                                                     std::to_string(tap_wrapper.index) + ", Tap)"));
    ASSERT_EQ(log.records().size(), 2u);
    EXPECT_EQ(log.records()[0].target, "vuro_core::tree");
    EXPECT_EQ(log.records()[0].message,
              "tap gesture attached to native button " + node_id_text(button_node) +
                  " (id: None): use .action(...) instead of .on_tap(...) or .on_tap_at(...). A separate gesture "
                  "recognizer can delay pressed feedback and bypass native keyboard, accessibility, and disabled "
                  "behavior");

    // A wrapper without children has no native view anywhere below it, so the search comes back
    // empty and must be logged.
    const NodeId empty = under(root, wrapper());
    host->enable_gesture(empty, GestureKind::Hover);
    EXPECT_EQ(log.records().back().message,
              "enable_gesture(Hover) found no native view under the target node — the gesture will not fire natively "
              "(attach it to a piece with a native handle)");

    // A stale id on the single-child chain ends the search quietly.
    const NodeId broken = under(root, wrapper());
    const NodeId gone = under(broken, label());
    // Written straight into the record to force a child id that no node answers to; the index lies
    // 100 past a real one.
    const_cast<TreeNode*>(host->node(broken))->children = {NodeId{3, gone.index + 100}};
    const std::size_t before = log.records().size();
    host->enable_gesture(broken, GestureKind::Drag);
    host->set_focusable(broken, TabStop::Own);
    // Neither call adds a warning, unlike the same calls on the empty wrapper.
    EXPECT_EQ(log.records().size(), before);
    host->set_focusable(empty, TabStop::Own);
    EXPECT_EQ(log.records().back().message,
              "set_focusable found no native view under the target node — the piece will not join the focus order");
}

TEST_F(BehaviourTest, EventTargetsFollowWrappersAndLinks) {
    const NodeId tap_wrapper = under(root, wrapper());
    const NodeId text = under(tap_wrapper, label());
    host->enable_gesture(tap_wrapper, GestureKind::Tap);
    EXPECT_EQ(host->event_target(text, GestureKind::Tap), tap_wrapper);
    // The wrapper enabled taps only, so it is no target for a drag.
    EXPECT_EQ(host->event_target(text, GestureKind::Drag), std::nullopt);
    EXPECT_EQ(host->event_target(tap_wrapper, GestureKind::Tap), tap_wrapper);

    // A linked outer node further up than the wrapper chain reaches.
    const NodeId outer = under(root, wrapper());
    const NodeId row = under(outer, make("vuro.container", true));
    const NodeId a = under(row, label());
    under(row, label());
    // The row is native and has two children, so the wrapper chain of the label is empty; the link
    // is the only way from it to the outer node.
    host->link_node(a, outer);
    host->enable_gesture(outer, GestureKind::LongPress);
    EXPECT_EQ(host->wrapper_chain(a), std::vector<NodeId>{});
    EXPECT_EQ(host->event_target(a, GestureKind::LongPress), outer);
}

TEST_F(BehaviourTest, FocusReportsMarkTheChainsAndTheFocusedNode) {
    const NodeId w1 = under(root, wrapper());
    const NodeId w2 = under(w1, wrapper());
    const NodeId field = under(w2, make("vuro.text_field", true));
    const NodeId inside = under(field, label());
    // Reported on the middle wrapper, so the mark has to travel both up to w1 and down to the
    // field.
    host->note_focus(w2, true);
    for (NodeId id : {w1, w2, field}) EXPECT_EQ(host->node_state_of(id)->focused, 1);
    EXPECT_EQ(host->node_state_of(inside)->focused, 0);  // stops after the native descendant
    EXPECT_EQ(tree_core_state().focused_node, w2);

    const NodeId other = under(root, label());
    // A node that does not hold the focus reports losing it. This must not clear the real holder,
    // since such a report can come after another node has gained the focus.
    host->note_focus(other, false);
    EXPECT_EQ(tree_core_state().focused_node, w2);
    host->note_focus(w2, false);
    EXPECT_TRUE(tree_core_state().focused_node.is_none());
    EXPECT_EQ(host->node_state_of(field)->focused, 0);

    fake->clear_calls();
    host->set_focused(w1, true);
    // The view is the field two levels down, while the number stays that of w1, the node the
    // request was made on.
    EXPECT_THAT(fake->calls(),
                ElementsAre("tk_set_focused(" + view_of(field) + ", n" + std::to_string(w1.index) + ", true)"));
}

// A decorated piece whose two background layers are native panels of their
// own: the outer one (the wrappers' native view) reports the focus, and the
// piece's own node, where its element id lies, reads focused too; other
// content does not.
TEST_F(BehaviourTest, FocusOfADecoratedPieceReachesItsOwnNodeBehindItsBackgrounds) {
    const NodeId outer = under(root, wrapper());
    const NodeId background = under(outer, make("vuro.container", true));
    const NodeId inner_background = under(background, make("vuro.container", true));
    const NodeId padding = under(inner_background, wrapper());
    const NodeId piece = under(padding, make("vuro.container", true));
    const NodeId content = under(piece, label());
    // The outer background is the first native view below the outer wrapper, where marking
    // downwards stops. The link ties the piece to that wrapper, so the mark reaches it past both
    // backgrounds.
    host->link_node(piece, outer);
    host->note_focus(background, true);
    for (NodeId id : {outer, background, piece}) EXPECT_EQ(host->node_state_of(id)->focused, 1);
    EXPECT_EQ(host->node_state_of(content)->focused, 0);
    host->note_focus(background, false);
    EXPECT_EQ(host->node_state_of(piece)->focused, 0);
}

TEST_F(BehaviourTest, ScrollShowsTheTargetRectangle) {
    const NodeId scroller = under(root, make("vuro.scroll", true));
    auto* record = const_cast<TreeNode*>(host->node(scroller));
    // The sizes are written in directly instead of running a layout: the view shows 300 by 200 of
    // a content 300 by 500.
    record->frame = Rect{0, 0, 300, 200};
    record->content_size = Size{300, 500};
    const std::string view = view_of(scroller);
    // An edge is shown as a 1 by 1 rectangle just inside the content, so the bottom is 500 - 1 =
    // 499 and the trailing edge 300 - 1 = 299. An offset asks for a rectangle of the view's own
    // size at that point.
    const std::pair<ScrollTarget, std::string> cases[] = {
        {ScrollTarget{ScrollTarget::Bottom{}}, "{0, 499, 1, 1}"},
        {ScrollTarget{ScrollTarget::Top{}}, "{0, 0, 1, 1}"},
        {ScrollTarget{ScrollTarget::Trailing{}}, "{299, 0, 1, 1}"},
        {ScrollTarget{ScrollTarget::Offset{5, 6}}, "{5, 6, 300, 200}"},
    };
    for (const auto& [target, rect] : cases) {
        fake->clear_calls();
        EXPECT_TRUE(host->scroll(scroller, target, true));
        EXPECT_THAT(fake->calls(), ElementsAre("tk_scroll_to_rect(" + view + ", " + rect + ", true)"));
    }

    // Right to left the content is placed unmirrored: its leading edge is its right end.
    const std::uint8_t direction_before = tree_core_state().right_to_left;
    const std::pair<std::uint8_t, std::string> directions[] = {{0, "{0, 0, 1, 1}"}, {1, "{299, 0, 1, 1}"}};
    for (const auto& [rtl, leading] : directions) {
        tree_core_state().right_to_left = rtl;
        fake->clear_calls();
        EXPECT_TRUE(host->scroll(scroller, ScrollTarget{ScrollTarget::Leading{}}, false));
        EXPECT_TRUE(host->scroll(scroller, ScrollTarget{ScrollTarget::Trailing{}}, false));
        // Right to left the two edges swap: leading is at 299 and trailing at 0.
        EXPECT_THAT(fake->calls(), ElementsAre("tk_scroll_to_rect(" + view + ", " + leading + ", false)",
                                               "tk_scroll_to_rect(" + view + ", " +
                                                   (rtl ? "{0, 0, 1, 1}" : "{299, 0, 1, 1}") + ", false)"))
            << int(rtl);
    }
    tree_core_state().right_to_left = direction_before;

    // Revealing an element adds the frames of native ancestors below the scroll view.
    const NodeId card = under(scroller, make("vuro.container", true));
    const_cast<TreeNode*>(host->node(card))->frame = Rect{10, 100, 50, 50};
    const NodeId item = under(card, label());
    const_cast<TreeNode*>(host->node(item))->frame = Rect{1, 2, 3, 4};
    host->set_element_id(item, "item");
    fake->clear_calls();
    // The request starts at the root, yet the call goes to the scroll view that holds the item.
    EXPECT_TRUE(host->scroll(root, ScrollTarget{ScrollTarget::Element{"item"}}, false));
    // The card's origin is added to the item's: 10 + 1 = 11 and 100 + 2 = 102. The size stays that
    // of the item, 3 by 4.
    EXPECT_THAT(fake->calls(), ElementsAre("tk_scroll_to_rect(" + view + ", {11, 102, 3, 4}, false)"));
    // A decorated piece is revealed whole: from the outer node its own node is linked to.
    host->link_node(item, card);
    fake->clear_calls();
    EXPECT_TRUE(host->scroll(root, ScrollTarget{ScrollTarget::Element{"item"}}, false));
    // With the link the card's frame is shown instead of the item's.
    EXPECT_THAT(fake->calls(), ElementsAre("tk_scroll_to_rect(" + view + ", {10, 100, 50, 50}, false)"));

    fake->clear_calls();
    // A missing element and a node that cannot scroll both return false and must not reach the
    // toolkit.
    EXPECT_FALSE(host->scroll(scroller, ScrollTarget{ScrollTarget::Element{"missing"}}, false));
    EXPECT_FALSE(host->scroll(item, ScrollTarget{ScrollTarget::Top{}}, false));  // not a scroll view
    EXPECT_TRUE(fake->calls().empty());
}

TEST_F(BehaviourTest, AnimatedNodeCountNeverGoesNegative) {
    const NodeId node = under(root, label());
    const AnimationSpec spec{.kind = 2, .duration_ms = 220};
    // Clearing a node that has no animation must leave the count at 0 rather than lower it.
    host->set_animation(node, std::nullopt);
    EXPECT_EQ(host->animated_nodes(), 0u);
    host->set_animation(node, spec);
    // The count is of nodes, not of calls, so a second set on the same node adds nothing and one
    // clear brings it back to 0.
    host->set_animation(node, spec);
    EXPECT_EQ(host->animated_nodes(), 1u);
    host->set_animation(node, std::nullopt);
    host->set_animation(node, std::nullopt);
    EXPECT_EQ(host->animated_nodes(), 0u);
}

TEST_F(BehaviourTest, ThemeBadgeAndSystemColours) {
    // Index 9 has no colour of its own here and gives the same as index 0.
    EXPECT_EQ(host->system_color(9), host->system_color(0));
    EXPECT_EQ(host->system_color(3), (Color{1, 1, 1, 1}));
    // The colour follows the backend's dark flag at once, without a theme call in between.
    fake->is_dark = true;
    EXPECT_EQ(host->system_color(0), (Color{0x3F / 255.0, 0x83 / 255.0, 1, 1}));
    fake->clear_calls();
    // A text badge makes no toolkit call, so three badges give only two calls below.
    host->set_badge(AppBadge{AppBadge::Text{"new"}});
    host->set_badge(AppBadge{AppBadge::Count{3}});
    host->set_badge(AppBadge{AppBadge::Dot{}});
    host->set_theme(ThemeChoice::Light);
    host->set_theme(ThemeChoice::Dark);
    host->set_theme(ThemeChoice::System);
    EXPECT_THAT(fake->calls(), ElementsAre("tk_set_badge(1, 3)", "tk_set_badge(2, 0)", "tk_set_theme(1)",
                                           "tk_set_theme(2)", "tk_set_theme(0)"));
}

TEST_F(BehaviourTest, RebuildsReplaceTheViewAndWarnAfterATweak) {
    LogCapture log;
    const NodeId field = under(root, make("vuro.text_field", true));
    // The frame serves as a marker: a rebuild drops it, so its presence tells whether one took
    // place.
    const_cast<TreeNode*>(host->node(field))->frame = Rect{0, 0, 10, 10};
    host->secure(field, true);
    EXPECT_TRUE(host->node(field)->frame.has_value());  // not rebuilt: nothing changes
    // The warning concerns changes that a tweak made to the old widget, so the node must be marked
    // before the rebuild.
    host->mark_tweaked(field);
    fake->rebuild_on_secure = true;
    const std::string before = view_of(field);
    host->secure(field, true);
    // The node id stays the same while its native view is replaced, so a view looked up earlier
    // must not be used after this.
    EXPECT_NE(view_of(field), before);
    EXPECT_FALSE(host->node(field)->frame.has_value());
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].message,
              "a text field's `.secure()` rebuilt this widget as a different native class, discarding an earlier "
              "tweak's changes (docs/tweaks.md).");
}

TEST_F(BehaviourTest, ContextMenusNeedANativeView) {
    LogCapture log;
    const NodeId empty = under(root, wrapper());
    host->context_menu(empty, {MenuItem{MenuItem::Command{.element_id = "ctx:copy"}}});
    EXPECT_TRUE(log.contains("context_menu on a subtree with no native view — menu dropped"));
    // A dropped menu must not leave the ids of its items behind.
    EXPECT_TRUE(host->element_ids().empty());

    const NodeId outer = under(root, wrapper());
    const NodeId target = under(outer, button());
    fake->clear_calls();
    host->context_menu(outer, {MenuItem{MenuItem::Command{.element_id = "ctx:copy"}}, MenuItem{MenuItem::Separator{}}});
    // The listing gives the item's id up to its colon, so "ctx:copy" appears as "ctx"; the
    // separator adds none.
    EXPECT_THAT(host->element_ids(), ElementsAre("ctx"));
    // Unlike a gesture, the menu is sent with the number of the node that owns the view, not of
    // the wrapper it was set on. The separator counts as one of the two items.
    EXPECT_THAT(fake->calls(), ElementsAre("tk_set_context_menu(" + view_of(target) + ", n" +
                                           std::to_string(target.index) + ", 2 items)"));
    // The menu can be found from the wrapper as well as from the button that shows it.
    EXPECT_TRUE(host->context_menu_for(outer).has_value());
    EXPECT_TRUE(host->context_menu_for(target).has_value());

    // A menu built when asked for: the native view must report the platform's request.
    fake->clear_calls();
    // The items do not exist yet, so the toolkit gets no item count, just the order to report
    // requests.
    host->context_menu_fn(outer, MenuBuilder([] { return std::vector<MenuItem>{}; }));
    EXPECT_THAT(fake->calls(), ElementsAre("tk_enable_context_request(" + view_of(target) + ", n" +
                                           std::to_string(target.index) + ")"));
}

}  // namespace
}  // namespace behaviour_test
}  // namespace vuro::testing
