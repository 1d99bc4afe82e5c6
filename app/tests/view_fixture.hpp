// Views built on a native tree host over the core's recording backend,
// installed as the browser thread's tree: mounting a view's piece under the
// root, and finding what it built by element id.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/core/layout.hpp"
#include "vuro/core/lists.hpp"
#include "vuro/core/native_tree_host.hpp"
#include "vuro/core/piece_props.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/core_fake/fake_backend.hpp"
#include "vuro/localization/localized_message.hpp"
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

    ViewTree(const ViewTree&) = delete;
    ViewTree& operator=(const ViewTree&) = delete;

    // From now on, what each label the view makes was made with, by node.
    // A view mounted here can go on making labels after this tree and its
    // test have ended; the record goes with the tree.
    std::map<vuro::NodeId, vuro::LabelProps>& record_labels() {
        fake->create_observer = [labels = std::weak_ptr(labels_)](std::string_view, const vuro::AnyBox& props,
                                                                  vuro::NodeId node) {
            const auto held = labels.lock();
            if (const auto* label = props.get<vuro::LabelProps>(); label && held) (*held)[node] = *label;
        };
        return *labels_;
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
    // The element's frame in the window's coordinates: layout places a node
    // inside its nearest native ancestor, so only those move the origin.
    std::optional<vuro::Rect> window_frame(std::string_view element_id) const {
        auto node = vuro::tree_find_element(element_id);
        if (!node) return std::nullopt;
        std::optional<vuro::Rect> frame = vuro::tree_node_frame(*node);
        if (!frame) return std::nullopt;
        for (vuro::NodeId up = host->node(*node)->parent; !up.is_null(); up = host->node(up)->parent) {
            if (!host->node(up)->native) continue;
            if (const std::optional<vuro::Rect> outer = vuro::tree_node_frame(up)) {
                frame->x += outer->x;
                frame->y += outer->y;
            }
        }
        return frame;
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

    // The node kinds under `node` and itself, in tree order.
    std::vector<std::string> kinds_under(vuro::NodeId node) const {
        std::vector<std::string> out;
        const vuro::TreeNode& found = *host->node(node);
        out.emplace_back(found.kind);
        for (const vuro::NodeId child : found.children) {
            for (std::string& kind : kinds_under(child)) out.push_back(std::move(kind));
        }
        return out;
    }
    // The first node of that kind at or under `node`, in tree order.
    std::optional<vuro::NodeId> first_of_kind(vuro::NodeId node, std::string_view kind) const {
        const vuro::TreeNode& found = *host->node(node);
        if (found.kind == kind) return node;
        for (const vuro::NodeId child : found.children) {
            if (const auto inner = first_of_kind(child, kind)) return inner;
        }
        return std::nullopt;
    }
    bool holds_kind(vuro::NodeId node, std::string_view kind) const {
        const std::vector<std::string> kinds = kinds_under(node);
        return std::ranges::find(kinds, kind) != kinds.end();
    }

    // Builds every row (and section header) of the list with that element id
    // into a cell of its own, as the native list does for the rows it shows.
    void realise_rows(std::string_view list_id) {
        const auto list = vuro::tree_find_element(list_id);
        if (!list) return;
        const auto spec = vuro::tree_list_state_of(*list);
        const auto cell = [] {
            return vuro::app_mount_layout_node(vuro::tree_root_node(), std::make_shared<vuro::PassThroughLayout>(), {},
                                               0);
        };
        std::vector<vuro::BuiltCell>& built = rows_[std::string(list_id)];
        for (std::size_t i = 0; i < spec->row_count(); ++i) {
            built.push_back(spec->row_cell(i, cell()));
            if (spec->sections) (void)spec->sections->header_cell(i, cell());
        }
        vuro::reactive_drain();
    }
    // Hands each realised row the record now at its position, as a reload of the native list does.
    void rebind_rows(std::string_view list_id) {
        const std::vector<vuro::BuiltCell>& built = rows_[std::string(list_id)];
        for (std::size_t i = 0; i < built.size(); ++i) built[i].rebind(i);
        vuro::reactive_drain();
    }

    vuro::FakeBackend* fake = nullptr;
    vuro::NativeTreeHost* host = nullptr;

private:
    std::map<std::string, std::vector<vuro::BuiltCell>, std::less<>> rows_;
    std::shared_ptr<std::map<vuro::NodeId, vuro::LabelProps>> labels_ =
        std::make_shared<std::map<vuro::NodeId, vuro::LabelProps>>();

    void collect(vuro::NodeId node, std::vector<std::string>& out) const {
        const vuro::TreeNode& found = *host->node(node);
        if (!found.text.empty()) out.push_back(vuro::l10n_strip_isolation_marks(found.text));
        for (const vuro::NodeId child : found.children) collect(child, out);
    }
};

}  // namespace pellix::testing
