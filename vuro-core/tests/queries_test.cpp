/*
 * Checks what the host answers when it is asked about nodes, above all about a removed one, and
 * that such questions leave its state alone. Each test builds a small tree under the fixture's
 * root, then compares the host's answers with that tree and with the calls the fake backend
 * recorded. Nodes made by wrapper() have no native view and nodes made by label() or button() have
 * one, so the pair shows which answers depend on a view. Calls made while a tree is set up are
 * recorded too, so a test that expects silence clears them first.
 */
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host_fixture.hpp"

namespace vuro::testing {
namespace queries_test {
namespace {

using ::testing::ElementsAre;

using QueriesTest = HostTest;

TEST_F(QueriesTest, StaleIdsAnswerEmptyAndTouchNothing) {
    // The stale id comes from a real node that was removed. Whatever the backend was told during
    // this setup is cleared before the operations run, so the check for no calls covers the
    // operations alone.
    const NodeId gone = under(root, label());
    host->set_element_id(gone, "gone");
    host->remove_node(gone);
    host->layout_pass();
    fake->clear_calls();
    // Counted after the removal, so an operation that revived the node or made a new one for the
    // stale id would change the number.
    const std::size_t nodes = host->node_count();

    // Each entry pairs a name for the failure message with a check that is true when the answer is
    // the empty one. What counts as empty depends on the return type: no value, 0, false, an empty
    // list, an inert handle, a null pointer or the error text "window is gone". resolve_link
    // differs, as it hands back the id it was given.
    const std::pair<const char*, std::function<bool()>> ops[] = {
        {"contains_node", [&] { return !host->contains_node(gone); }},
        {"child_count", [&] { return host->child_count(gone) == 0; }},
        {"first_child", [&] { return !host->first_child(gone); }},
        {"parent_of", [&] { return !host->parent_of(gone); }},
        {"node_kind", [&] { return !host->node_kind(gone); }},
        {"element_id_of", [&] { return !host->element_id_of(gone); }},
        {"native_handle_of", [&] { return !host->native_handle_of(gone); }},
        {"frame_of", [&] { return !host->frame_of(gone); }},
        {"node_state_of", [&] { return !host->node_state_of(gone); }},
        {"semantics_of", [&] { return !host->semantics_of(gone); }},
        {"native_state_of", [&] { return !host->native_state_of(gone); }},
        {"dismiss_tracked_element", [&] { return !host->dismiss_tracked_element(gone); }},
        {"native_target", [&] { return !host->native_target(gone); }},
        {"wrapper_chain", [&] { return host->wrapper_chain(gone).empty(); }},
        {"event_target", [&] { return !host->event_target(gone, GestureKind::Tap); }},
        {"resolve_link", [&] { return host->resolve_link(gone) == gone; }},
        {"move_node", [&] { return !host->move_node(gone, root); }},
        {"scroll", [&] { return !host->scroll(gone, ScrollTarget{ScrollTarget::Top{}}, false); }},
        {"scroll_reveal", [&] { return !host->scroll_reveal(gone, false); }},
        {"set_toolbar_items", [&] { return host->set_toolbar_items(gone, {ToolbarEntry{.item = {.id = "t"}}}) == 0; }},
        {"update_toolbar_item", [&] { return !host->update_toolbar_item(gone, ToolbarItemUpdate{}); }},
        {"request_frame", [&] { return host->request_frame(gone, [](double) {}).is_inert(); }},
        {"window_frame_of", [&] { return !host->window_frame_of(gone); }},
        {"check_window_alive", [&] { return host->check_window_alive(gone).error() == "window is gone"; }},
        {"capture_window", [&] { return host->capture_window(gone).error() == "window is gone"; }},
        {"adopt_native_root", [&] { return !host->adopt_native_root(gone, FakeBackend::handle(99), 1, 1); }},
        {"list_spec_of", [&] { return host->list_spec_of(gone) == nullptr; }},
        {"context_menu_for", [&] { return !host->context_menu_for(gone); }},
        {"mutators",
         [&] {
             // The results of these calls are not looked at, so the entry simply returns true.
             // Their effect is judged after the loop, through the backend calls, the node count,
             // the element ids, the animated nodes and the focused node.
             host->update_props(gone, AnyBox(LabelUpdate{LabelUpdate::Text{"x"}}), true);
             host->set_number(gone, 3);
             host->set_value_and_text(gone, 1, "x");
             host->set_element_id(gone, "again");
             host->set_semantics(gone, Semantics{.label = "x"});
             host->set_focused(gone, true);
             host->note_focus(gone, true);
             host->set_animation(gone, AnimationSpec{});
             host->set_opacity(gone, 0.5);
             host->set_transform(gone, {});
             host->selectable(gone, true);
             host->secure(gone, true);
             host->set_cursor(gone, Cursor{});
             host->set_canvas_commands(gone, {});
             host->merge_layout_params(gone, {.attribute = 3});
             // One id is stale and the other is the live root, so the call must also cope with a
             // pair of which half exists.
             host->copy_layout_flag(gone, root);
             host->mark_tweaked(gone);
             host->context_menu(gone, {});
             host->set_native_visible(gone, 1);
             host->set_drag_source(gone, {});
             host->set_drop_target(gone, {});
             host->close_native_window(gone);
             host->activate_native_window(gone);
             host->set_window_title(gone, "t");
             host->apply_window_command(gone, WindowCommand{WindowCommand::Visible{true}});
             host->set_root_size(gone, 1, 1);
             return true;
         }},
    };
    // EXPECT lets the loop go on after a failure, so one run reports each operation that gave a
    // wrong answer. A stray backend call shows up only in the check after the loop, which prints
    // no operation name.
    for (const auto& [name, answers_empty] : ops) EXPECT_TRUE(answers_empty()) << name;
    EXPECT_TRUE(fake->calls().empty());
    EXPECT_EQ(host->node_count(), nodes);
    // The id set before the removal stays listed, while "again", set on the stale id among the
    // mutators, must not be added.
    EXPECT_THAT(host->element_ids(), ElementsAre("gone"));  // recorded for the life of the host
    EXPECT_EQ(host->animated_nodes(), 0u);
    // Both set_focused and note_focus ran with true for the stale id, and neither may leave it as
    // the focused node.
    EXPECT_TRUE(tree_core_state().focused_node.is_none());
}

TEST_F(QueriesTest, AnswersAreCopiesOfTheNodeRecord) {
    const NodeId box = under(root, wrapper());
    const NodeId text = under(box, label("hello"));
    // The test runs no layout pass, so the frame is written straight into the node's record. The
    // wrapper gets none, which is why frame_of(box) has no value below.
    const_cast<TreeNode*>(host->node(text))->frame = Rect{1, 2, 3, 4};
    EXPECT_EQ(host->child_count(box), 1u);
    EXPECT_EQ(host->first_child(box), text);
    EXPECT_EQ(host->first_child(text), std::nullopt);
    EXPECT_EQ(host->parent_of(text), box);
    // A node without a parent answers with no value, the same as a stale id does in the test
    // above.
    EXPECT_EQ(host->parent_of(root), std::nullopt);
    EXPECT_EQ(host->frame_of(text), (Rect{1, 2, 3, 4}));
    EXPECT_EQ(host->frame_of(box), std::nullopt);
    EXPECT_EQ(host->node_state_of(text)->text, "hello");
    // The wrapper is alive but has no native view, so its handle and its native state are both
    // absent.
    EXPECT_EQ(host->native_handle_of(box).has_value(), false);
    const std::optional<AnyBox> handle = host->native_handle_of(text);
    // The assertion stops the test before an absent handle, or one of another type, is
    // dereferenced on the next line.
    ASSERT_TRUE(handle && handle->holds<VuroXamlHandle>());
    EXPECT_EQ(FakeBackend::handle_name(*handle->get<VuroXamlHandle>()), view_of(text));
    EXPECT_EQ(host->native_state_of(box), std::nullopt);
    EXPECT_EQ(host->native_state_of(text)->properties.at(0).second, view_of(text));
}

TEST_F(QueriesTest, IdentifiedElementsNeedBothAnIdAndANativeView) {
    // The three nodes cover the combinations: an id without a view, a view without an id, and
    // both. Only the last may appear in the result.
    const NodeId labelled_container = under(root, wrapper());
    host->set_element_id(labelled_container, "container");
    const NodeId unnamed = under(labelled_container, label());
    const NodeId named = under(root, button());
    host->set_element_id(named, "ok");
    (void)unnamed;
    const std::vector<ElementSnapshot> elements = host->identified_elements();
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0].element_id, "ok");
    EXPECT_EQ(elements[0].kind, "vuro.button");
    // No semantics were set on the button, so this identifier comes from its element id.
    EXPECT_EQ(elements[0].semantics.identifier, "ok");
    EXPECT_EQ(elements[0].native_state.properties.at(0).second, view_of(named));
}

TEST_F(QueriesTest, MountedElementIdsIncludeNodesWithoutANativeViewAndLeaveRemovedOnesOut) {
    const NodeId labelled_container = under(root, wrapper());
    host->set_element_id(labelled_container, "container");
    const NodeId named = under(labelled_container, button());
    host->set_element_id(named, "ok");
    const NodeId removed = under(root, label());
    host->set_element_id(removed, "gone");
    host->remove_node(removed);
    // The container counts here although it has no view, unlike in identified_elements. The
    // removed label is left out, unlike in element_ids, which still lists the id of a removed
    // node.
    EXPECT_EQ(host->mounted_element_ids(), (std::vector<std::string>{"container", "ok"}));
}

TEST_F(QueriesTest, DismissTrackedElementIsGatedByANativeNode) {
    // The fake claims that a tracked element is present, so the refusal for the wrapper can only
    // come from its missing native view.
    fake->tracked_element_present = true;
    EXPECT_FALSE(host->dismiss_tracked_element(under(root, wrapper())));
    EXPECT_TRUE(host->dismiss_tracked_element(under(root, label())));
    // Two requests give one call, as the wrapper's request ends before it reaches the backend.
    EXPECT_EQ(fake->calls_of("tk_dismiss_tracked_element").size(), 1u);
}

}  // namespace
}  // namespace queries_test
}  // namespace vuro::testing
