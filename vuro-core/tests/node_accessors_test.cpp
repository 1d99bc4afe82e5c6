/*
 * Checks that the free tree functions act on the NativeTreeHost installed as the current tree. One
 * test walks a root, a label and a layout group through queries, property changes, reordering and
 * removal, and reads the results back through the same functions, from the host's nodes or from
 * the calls the fake backend recorded. The installed tree owns the host and the host owns the
 * backend, so the raw pointers kept here are valid only until tree_install(nullptr).
 */
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/native_tree_host.hpp"
#include "vuro/core/node_accessors.hpp"
#include "vuro/core/piece_props.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core_fake/fake_backend.hpp"

namespace vuro {
namespace node_accessors_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(NodeAccessorsTest, AccessorsReachTheirHostOperations) {
    tree_core_state().current_animation.reset();
    auto backend = std::make_unique<FakeBackend>();
    FakeBackend* fake = backend.get();
    auto owned = std::make_unique<NativeTreeHost>(std::move(backend), fake->make_handle(), 800, 600);
    NativeTreeHost* host = owned.get();
    tree_install(std::move(owned));
    const NodeId root = tree_root_node();
    const NodeId label = app_mount_leaf_node(root, "vuro.label", AnyBox(LabelProps{"x", {}}), {}, 0);
    const NodeId group = app_mount_layout_node(root, std::make_shared<PassThroughLayout>(), {}, 0);

    EXPECT_TRUE(tree_contains_node(label));
    EXPECT_TRUE(tree_node_has_kind(group));
    EXPECT_EQ(tree_child_count(root), 2u);
    // The label has a native view of its own, h2 in the calls below, so the lookup ends at the
    // label itself.
    EXPECT_EQ(tree_native_target(label), label);
    EXPECT_TRUE(tree_document_tabs_query_b());

    tree_set_element_id_resolved(label, "greeting");
    tree_set_node_number(label, 4);
    EXPECT_EQ(host->node(label)->element_id, "greeting");
    EXPECT_EQ(host->node(label)->number, 4);

    // Mounting has already recorded calls; without this clear ElementsAre would not match the
    // whole list.
    fake->clear_calls();
    tree_set_opacity(label, 0.5);
    tree_enable_hover_event(label);
    tree_set_focused(label, true);
    EXPECT_THAT(fake->calls(), ElementsAre("tk_animate_opacity(h2, 0.5, none)", "tk_enable_gesture(h2, n2, Hover)",
                                           "tk_set_focused(h2, n2, true)"));

    tree_set_children(root, {group, label});
    EXPECT_EQ(tree_first_child(root), group);
    // Removing with a relayout destroys the native view in the same call.
    fake->clear_calls();
    tree_remove_node_relayout(label);
    EXPECT_FALSE(tree_contains_node(label));
    EXPECT_THAT(fake->calls_of("tk_destroy_element"), ElementsAre("tk_destroy_element(h2)"));
    EXPECT_THAT(host->pending_native_destroys(), IsEmpty());
    tree_install(nullptr);
}

}  // namespace
}  // namespace node_accessors_test
}  // namespace vuro
