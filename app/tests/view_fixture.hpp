// Views built on a native tree host over the core's recording backend,
// installed as the browser thread's tree: mounting a view's piece under the
// root, and finding what it built by element id.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/core/native_tree_host.hpp"
#include "vuro/localization/localized_message.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/core_fake/fake_backend.hpp"
#include "vuro/pieces/modifiers/piece.hpp"
#include "vuro/reactive/batch.hpp"

namespace pellix::testing {

class ViewTree {
public:
    ViewTree() {
        auto backend = std::make_unique<vuro::FakeBackend>();
        fake = backend.get();
        auto tree = std::make_unique<vuro::NativeTreeHost>(std::move(backend), fake->make_handle(), 800, 600);
        host = tree.get();
        vuro::tree_install(std::move(tree));
    }

    vuro::NodeId mount(vuro::pieces::BoxedPiece piece) {
        const vuro::NodeId node = vuro::pieces::render_piece(std::move(piece), vuro::tree_root_node());
        vuro::reactive_drain();
        return node;
    }
    // The text mirrored on the element with that id (a button's title, a label's text).
    std::optional<std::string> text_of(std::string_view element_id) const {
        const auto node = vuro::tree_find_element(element_id);
        if (!node) return std::nullopt;
        return host->node(*node)->text;
    }
    bool has(std::string_view element_id) const { return vuro::tree_find_element(element_id).has_value(); }
    // Hands the event to the element as the native layer would; a missing element fails the test.
    void post(std::string_view element_id, vuro::PieceEvent event) const {
        const auto node = vuro::tree_find_element(element_id);
        EXPECT_TRUE(node) << element_id;
        if (node) vuro::tree_post_node_event(node->pack(), std::move(event));
    }
    // Whether the element is enabled; a missing element fails the test.
    bool enabled(std::string_view element_id) const {
        const auto node = vuro::tree_find_element(element_id);
        EXPECT_TRUE(node) << element_id;
        return node && host->node(*node)->enabled != 0;
    }
    // The non-empty texts under the element, in tree order, without isolation marks.
    std::vector<std::string> texts_under(std::string_view element_id) const {
        std::vector<std::string> out;
        if (const auto node = vuro::tree_find_element(element_id)) collect(*node, out);
        return out;
    }

    vuro::FakeBackend* fake = nullptr;
    vuro::NativeTreeHost* host = nullptr;

private:
    void collect(vuro::NodeId node, std::vector<std::string>& out) const {
        const vuro::TreeNode& found = *host->node(node);
        if (!found.text.empty()) out.push_back(vuro::l10n_strip_isolation_marks(found.text));
        for (const vuro::NodeId child : found.children) collect(child, out);
    }
};

}  // namespace pellix::testing
