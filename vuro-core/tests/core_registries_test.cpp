/*
 * Exercises the registries kept in the state behind tree_core_state(), and the moving of a mounted
 * node under a window root. Registration works with or without an installed tree, so a test calls
 * install() only when it needs a backend or real nodes. The state outlasts a single test, which is
 * why the fixture empties what the tests put into it.
 */
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vuro/base/log.hpp"
#include "vuro/core/core_registries.hpp"
#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/native_tree_host.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core_fake/fake_backend.hpp"

namespace vuro {
namespace core_registries_test {
namespace {

using ::testing::ElementsAre;

class CoreRegistriesTest : public ::testing::Test {
protected:
    // Handlers left behind would run in the next test. lifecycle_warned is reset as well, because
    // a phase already marked as warned would stay silent there.
    ~CoreRegistriesTest() override {
        tree_install(nullptr);
        CoreThreadState& state = tree_core_state();
        state.url_handlers.borrow_mut()->clear();
        state.list_handlers.borrow_mut()->clear();
        state.lifecycle_handlers.borrow_mut()->fill({});
        state.lifecycle_warned.fill(false);
    }
    void install() {
        auto backend = std::make_unique<FakeBackend>();
        // Gives access to the backend for make_handle() in the same call that hands its ownership
        // to the host.
        FakeBackend* fake = backend.get();
        tree_install(std::make_unique<NativeTreeHost>(std::move(backend), fake->make_handle(), 800, 600));
    }
};

TEST_F(CoreRegistriesTest, RegistriesAddOrReplace) {
    std::vector<std::string> seen;
    app_register_url_handler([&](std::string_view url) {
        seen.push_back("first " + std::string(url));
        return true;
    });
    app_register_url_handler([&](std::string_view url) {
        seen.push_back("second " + std::string(url));
        return true;
    });
    tree_post_open_request("app://x");
    tree_drain_open_requests();
    // The first handler returned true and so took the address; the second is not asked.
    EXPECT_THAT(seen, ElementsAre("first app://x"));

    const NodeId list{3, 1};
    auto first = std::make_shared<int>(1);
    EXPECT_EQ(app_list_register(list, first), nullptr);
    // Registering again for the same list returns the handler it replaces, whereas the first
    // registration returned null.
    EXPECT_EQ(app_list_register(list, std::make_shared<int>(2)), first);

    tree_toolbar_scope_pop();  // nothing open: nothing happens
    EXPECT_EQ(tree_toolbar_scope_top(), std::nullopt);
    tree_toolbar_scope_push(NodeId{1, 1}, 2, NodeId{2, 1}, {});
    EXPECT_EQ(tree_toolbar_scope_top()->placement, 2);
    tree_toolbar_scope_pop();
    EXPECT_EQ(tree_toolbar_scope_top(), std::nullopt);
}

TEST_F(CoreRegistriesTest, PhasesTheBackendNeverDeliversWarnOnceAfterStartUp) {
    LogCapture log;
    on_lifecycle(LifecyclePhase::DidReceiveMemoryWarning, [] {});  // no tree yet: no check
    EXPECT_FALSE(log.contains("never delivers"));
    install();
    on_lifecycle(LifecyclePhase::DidReceiveMemoryWarning, [] {});
    on_lifecycle(LifecyclePhase::DidReceiveMemoryWarning, [] {});
    on_lifecycle(LifecyclePhase::DidBecomeActive, [] {});
    std::size_t warnings = 0;
    for (const auto& record : log.records()) warnings += record.message.find("never delivers") != std::string::npos;
    EXPECT_EQ(warnings, 1u);
    // Slot 6 holds this phase. Its three entries show that the registration made before install()
    // is kept, and that neither a warning nor a repeat drops a handler.
    EXPECT_EQ((*tree_core_state().lifecycle_handlers.borrow())[6].size(), 3u);
}

TEST_F(CoreRegistriesTest, AnExistingNodeBecomesTheContentOfARootOrASpacerStandsIn) {
    install();
    const NodeId root = tree_root_node();
    const NodeId holder = app_mount_layout_node(root, std::make_shared<PassThroughLayout>(), {}, 0);
    // The content starts under another parent, so building it under the window root has to move
    // it.
    const NodeId content = app_mount_layout_node(holder, std::make_shared<PassThroughLayout>(), {}, 0);
    const NodeId window_root = app_mount_layout_node(root, std::make_shared<PassThroughLayout>(), {}, 0);
    with_tree([&](TreeHost& tree) { tree.add_root(window_root, 100, 100); });
    tree_build_node_under_root(window_root, content);
    EXPECT_EQ(with_tree([&](TreeHost& tree) { return tree.parent_of(content); }), window_root);
    // A build parent must not stay set once the build is over.
    EXPECT_EQ(tree_core_state().build_parent, std::nullopt);

    tree_remove_node(content);
    tree_build_node_under_root(window_root, content);
    const std::optional<NodeId> spacer = tree_first_child(window_root);
    ASSERT_TRUE(spacer);
    EXPECT_TRUE(with_tree([&](TreeHost& tree) { return tree.node_state_of(*spacer).has_value(); }));
}

}  // namespace
}  // namespace core_registries_test
}  // namespace vuro
