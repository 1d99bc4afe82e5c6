// A native tree host over the recording backend, installed as this thread's
// tree for the length of a test, for tests that go through the accessors.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/native_tree_host.hpp"
#include "vuro/core/piece_props.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/core_fake/fake_backend.hpp"
#include "vuro/reactive/owner.hpp"

namespace vuro::testing {

class InstalledTreeTest : public ::testing::Test {
protected:
    InstalledTreeTest() {
        auto backend = std::make_unique<FakeBackend>();
        fake = backend.get();
        auto owned = std::make_unique<NativeTreeHost>(std::move(backend), fake->make_handle(), 800, 600);
        host = owned.get();
        tree_install(std::move(owned));
        fake->tk_set_event_sink(
            [](std::uint64_t node, PieceEvent event) { tree_post_node_event(node, std::move(event)); });
        CoreThreadState& state = tree_core_state();
        state.windows.borrow_mut()->clear();
        state.list_handlers.borrow_mut()->clear();
        state.list_layouts.borrow_mut()->clear();
    }
    ~InstalledTreeTest() override { tree_install(nullptr); }

    // A node under the main root.
    NodeId mount(std::string_view kind, bool native) {
        const NodeId node = tree_create_node(kind, AnyBox(), std::make_shared<PassThroughLayout>(), {}, native, 0,
                                             reactive_root_owner());
        tree_append_child(tree_root_node(), node);
        return node;
    }

    FakeBackend* fake = nullptr;
    NativeTreeHost* host = nullptr;
};

}  // namespace vuro::testing
