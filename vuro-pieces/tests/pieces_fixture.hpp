// Pieces built on a native tree host over the recording backend, installed
// as this thread's tree, each test under an owner of its own. `Leaf` is the
// smallest piece: one native "vuro.label" node whose size the backend fixes.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vuro/core/container_props.hpp"
#include "vuro/core/native_tree_host.hpp"
#include "vuro/core/piece_props.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/core_fake/fake_backend.hpp"
#include "vuro/pieces/modifiers/piece.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/post.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro::pieces::testing {

struct Leaf {
    std::string text = "leaf";
    NodeId build(NodeId parent) && {
        return app_mount_leaf_node(parent, "vuro.label", AnyBox(LabelProps{std::move(text), {}}), {}, 0);
    }
};

// Jobs handed to the main poster, run when a test says so.
inline std::deque<OnceFn<void()>>& posted_jobs() {
    static std::deque<OnceFn<void()>> jobs;
    return jobs;
}

class PiecesTest : public ::testing::Test {
protected:
    PiecesTest() {
        reactive_install_main_poster([](OnceFn<void()> job) { posted_jobs().push_back(std::move(job)); });
        posted_jobs().clear();
        auto backend = std::make_unique<FakeBackend>();
        fake = backend.get();
        fake->kind_sizes["vuro.label"] = {40, 10};
        fake->create_observer = [this](std::string_view, const AnyBox& props, NodeId node) {
            if (const auto* container = props.get<ContainerProps>()) container_props[node] = *container;
        };
        auto tree = std::make_unique<NativeTreeHost>(std::move(backend), fake->make_handle(), 800, 600);
        host = tree.get();
        tree_install(std::move(tree));
        root = tree_root_node();
        owner = reactive_owner_new();
    }
    ~PiecesTest() override {
        reactive_owner_dispose(owner);
        tree_install(nullptr);
    }

    // Builds `piece` under the root, with the test's owner current.
    template <class P>
    NodeId mount(P piece) {
        return with_owner(owner, [&] { return render_piece(std::move(piece), root); });
    }
    // A signal owned by the test's owner, and a write that lets effects run.
    template <class T>
    Signal<T> signal(T value) {
        return with_owner(owner, [&] { return signal_new(std::move(value)); });
    }
    template <class T>
    void set(const Signal<T>& s, T value) {
        s.set(std::move(value));
        reactive_drain();
    }
    std::size_t posted_count() const { return posted_jobs().size(); }
    void run_posted() {
        while (!posted_jobs().empty()) {
            auto job = std::move(posted_jobs().front());
            posted_jobs().pop_front();
            job();
        }
    }

    const TreeNode& node(NodeId id) const { return *host->node(id); }
    std::vector<NodeId> children(NodeId id) const { return node(id).children; }
    std::string_view kind(NodeId id) const { return node(id).kind; }
    NodeId only_child(NodeId id) const {
        EXPECT_EQ(children(id).size(), 1u) << "children of " << kind(id);
        return children(id).empty() ? NodeId{} : children(id).front();
    }
    // The props a node was created with, as the backend saw them.
    template <class T>
    std::vector<T> updates_of() const {
        std::vector<T> found;
        for (const AnyBox& update : fake->updates)
            if (const T* value = update.get<T>()) found.push_back(*value);
        return found;
    }
    void lay_out(double width, double height) { tree_set_root_size_and_layout(root, width, height); }
    Rect frame(NodeId id) const { return node(id).frame.value_or(Rect{-1, -1, -1, -1}); }

    // The creation props of every container node.
    std::map<NodeId, ContainerProps> container_props;
    FakeBackend* fake = nullptr;
    NativeTreeHost* host = nullptr;
    NodeId root;
    OwnerKey owner;
};

}  // namespace vuro::pieces::testing
