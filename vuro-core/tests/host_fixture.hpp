// A native tree host over the recording backend, with small builders for the
// node shapes the tests need. The main root's native view is h1.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/native_tree_host.hpp"
#include "vuro/core/node_handler.hpp"
#include "vuro/core/piece_props.hpp"
#include "vuro/core_fake/fake_backend.hpp"
#include "vuro/reactive/owner.hpp"

namespace vuro::testing {

// Keeps every event it receives.
struct EventRecorder : NodeHandler {
    std::vector<PieceEvent> events;
    void invoke(const PieceEvent& event) override { events.push_back(event); }
};

// Installs a native tree host over a new recording backend as this thread's
// tree and answers the backend.
inline FakeBackend* install_fake_tree() {
    auto backend = std::make_unique<FakeBackend>();
    FakeBackend* fake = backend.get();
    tree_install(std::make_unique<NativeTreeHost>(std::move(backend), fake->make_handle(), 800, 600));
    return fake;
}

class HostTest : public ::testing::Test {
protected:
    HostTest() {
        auto backend = std::make_unique<FakeBackend>();
        fake = backend.get();
        VuroXamlHandle root_view = fake->make_handle();
        host = std::make_unique<NativeTreeHost>(std::move(backend), root_view, 800, 600);
        root = host->root_node();
        CoreThreadState& state = tree_core_state();
        state.focused_node = {};
        state.current_animation.reset();
        state.windows.borrow_mut()->clear();
    }

    NodeId make(std::string_view kind, bool native, const AnyBox& props = AnyBox()) {
        return host->create_node(kind, props, std::make_shared<PassThroughLayout>(), {}, native, false,
                                 reactive_root_owner());
    }
    NodeId label(std::string text = "") { return make("vuro.label", true, AnyBox(LabelProps{std::move(text), {}})); }
    NodeId button() { return make("vuro.button", true, AnyBox(ButtonProps{"OK", 1, 0})); }
    NodeId wrapper() { return make("vuro.layout", false); }
    NodeId under(NodeId parent, NodeId child) {
        host->append_child(parent, child);
        return child;
    }
    std::string view_of(NodeId node) { return FakeBackend::handle_name(host->node(node)->native_handle); }

    FakeBackend* fake = nullptr;
    std::unique_ptr<NativeTreeHost> host;
    NodeId root;
};

}  // namespace vuro::testing
