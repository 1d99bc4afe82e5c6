// A recording tree with one web view node: every command sent to the node
// lands in the backend's props updates, and outside opens in its calls.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/native_tree_host.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core_fake/fake_backend.hpp"
#include "vuro/webview/web_command.hpp"

namespace vuro::webview::testing {

class ViewTree : public ::testing::Test {
protected:
    ViewTree() {
        auto backend = std::make_unique<FakeBackend>();
        // The tree takes ownership of the backend below, so this raw pointer is kept for reading
        // the recordings. It stays usable as long as the installed tree holds the backend.
        fake = backend.get();
        VuroXamlHandle root_view = fake->make_handle();
        tree_install(std::make_unique<NativeTreeHost>(std::move(backend), root_view, 800, 600));
        view = app_mount_leaf_node(tree_root_node(), "vuro.piece.webview", AnyBox(0), {}, 0);
        // Mounting may itself record updates and calls; dropping them here lets a test start from
        // empty lists.
        fake->updates.clear();
        fake->clear_calls();
    }

    std::vector<WebCommand> sent() const {
        std::vector<WebCommand> out;
        // Updates that hold another type are skipped, and the rest keep their order.
        for (const AnyBox& box : fake->updates) {
            if (const auto* command = box.get<WebCommand>()) out.push_back(*command);
        }
        return out;
    }
    template <class C>
    std::vector<C> sent_of() const {
        std::vector<C> out;
        // Filters by the variant's alternative, so asking for Back leaves out a Start sent before
        // it.
        for (const WebCommand& command : sent()) {
            if (const auto* c = std::get_if<C>(&command.value)) out.push_back(*c);
        }
        return out;
    }
    std::vector<std::string> opened() const { return fake->calls_of("tk_open_url"); }

    FakeBackend* fake = nullptr;
    NodeId view;
};

}  // namespace vuro::webview::testing
