/*
 * Checks how long event handlers attached to a node stay active and stay in memory. Events are
 * posted through the tree driver by packed node id; disposing an owner silences the handler
 * attached under it, while a closure attached outside that owner lives until the tree is
 * uninstalled. The fixture installs a host over a fake backend for each test and removes it
 * afterwards.
 */
#include <memory>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vuro/core/native_tree_host.hpp"
#include "vuro/core/node_event_handler.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/core_fake/fake_backend.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro {
namespace node_event_handler_test {
namespace {

using ::testing::ElementsAre;

class NodeEventHandlerTest : public ::testing::Test {
protected:
    NodeEventHandlerTest() {
        auto backend = std::make_unique<FakeBackend>();
        FakeBackend* fake = backend.get();
        tree_install(std::make_unique<NativeTreeHost>(std::move(backend), fake->make_handle(), 800, 600));
    }
    ~NodeEventHandlerTest() override { tree_install(nullptr); }
};

TEST_F(NodeEventHandlerTest, BodiesRunUnderTheirOwnerUntilItIsDisposed) {
    const NodeId node = tree_root_node();
    const OwnerKey owner = reactive_owner_new();
    std::vector<std::size_t> seen;
    std::vector<bool> under_owner;
    with_owner(owner, [&] {
        tree_attach_event_handler(node, [&, owner](const PieceEvent& event) {
            seen.push_back(event.tag());
            under_owner.push_back(reactive_current_owner() == owner);
        });
    });
    // A body that keeps something alive releases it with the node's list.
    auto held = std::make_shared<int>(1);
    // Watches the int without owning it. After the move below the handler alone keeps it alive, so
    // expiry shows that the handler was destroyed.
    const std::weak_ptr<int> watch = held;
    tree_attach_event_handler(node, [held = std::move(held)](const PieceEvent&) {});

    tree_post_node_event(node.pack(), PieceEvent::Pressed{});
    tree_post_node_event(node.pack(), PieceEvent::TextChanged{"x"});
    reactive_owner_dispose(owner);
    // The owner is gone, so this third event must add nothing: seen stays at 0 for Pressed and 1
    // for TextChanged.
    tree_post_node_event(node.pack(), PieceEvent::Pressed{});
    EXPECT_THAT(seen, ElementsAre(0u, 1u));
    EXPECT_THAT(under_owner, ElementsAre(true, true));
    EXPECT_FALSE(watch.expired());
    tree_install(nullptr);
    EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace node_event_handler_test
}  // namespace vuro
