// The tab view's strip: the tab list of document tabs with the new-document
// button, the caller's strip builder in its place, and the window's tab view,
// whose strip is the browser's.
#include "views/document_strip.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "browser/tab_set.hpp"
#include "browser_fixture.hpp"
#include "root/tab_views.hpp"
#include "view_fixture.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/pieces/basic/label.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/tabs/document_tab.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/testing/support.hpp"

namespace pellix {
namespace document_strip_test {
namespace {

namespace vp = vuro::pieces;
using Ids = std::vector<std::string>;

struct Strip {
    explicit Strip(testing::ViewTree& view_tree) : tree(view_tree) {}

    testing::ViewTree& tree;
    vp::DocumentTabs tabs{vuro::signal_new(Ids{"a", "b"}), vuro::signal_new(std::optional<std::string>("b"))};
    int news = 0;
    std::string id;  // the strip's element id

    void mount(bool with_new, std::optional<vp::CustomStrip> custom = std::nullopt) {
        vp::DocumentTabsPiece piece = vp::document_tabs_piece(
            "New", "Close", tabs, [](const std::string& key) { return "Title " + key; },
            [](std::string) { return vp::box_piece(vp::LabelPiece{}); });
        piece.strip = vp::StripView([](const vp::DocumentStrip& strip) { return view_document_strip(strip); });
        piece.custom_strip = std::move(custom);
        if (with_new) piece.on_new = vuro::SharedFn<void()>([this] { news += 1; });
        const vuro::NodeId view = tree.mount(vp::box_piece(std::move(piece)));
        id = tree.host->node(view)->element_id.value_or("");
    }
    std::string tab_id(const std::string& key) const {
        return vuro::tree_element_id_keyed_string_ref(vp::kDocumentTabId, id + ":" + key).text;
    }
    std::optional<vuro::NodeId> tab(const std::string& key) const { return vuro::tree_find_element(tab_id(key)); }
    const vuro::Semantics& semantics(vuro::NodeId node) const { return tree.host->node(node)->semantics; }
    // The nearest node above the tab with a role of its own.
    std::uint8_t row_role(const std::string& key) const {
        for (vuro::NodeId up = tree.host->node(*tab(key))->parent; !up.is_null(); up = tree.host->node(up)->parent)
            if (semantics(up).role != 0) return semantics(up).role;
        return 0;
    }
};

TEST(DocumentStrip, ATabListOfDocumentTabsAndTheNewDocumentButton) {
    vuro::testing::on_fresh_thread([] {
        testing::ViewTree tree;
        vuro::with_owner(vuro::reactive_root_owner(), [&] {
            Strip strip(tree);
            strip.mount(true);
            ASSERT_TRUE(strip.id.starts_with("document_strip:")) << strip.id;
            const std::string number = strip.id.substr(15);
            const std::string new_id = "document_new:document_strip%3A" + number;
            ASSERT_TRUE(tree.has(new_id));
            EXPECT_EQ(tree.text_of(new_id), "New");
            tree.post(new_id, vuro::PieceEvent::Pressed{});
            vuro::reactive_drain();
            EXPECT_EQ(strip.news, 1);

            ASSERT_TRUE(strip.tab("a") && strip.tab("b"));
            EXPECT_EQ(strip.row_role("a"), 12) << "the row is a tab list";
            EXPECT_EQ(strip.semantics(*strip.tab("a")).role, 11);
            EXPECT_EQ(strip.semantics(*strip.tab("a")).tri_state, 0);
            EXPECT_EQ(strip.semantics(*strip.tab("b")).tri_state, 1) << "the selected tab";

            // A new tab joins the row; the tabs that stay are not built again.
            const vuro::NodeId kept = *strip.tab("a");
            strip.tabs.ids.set(Ids{"a", "b", "c"});
            vuro::reactive_drain();
            EXPECT_TRUE(strip.tab("c"));
            EXPECT_EQ(*strip.tab("a"), kept);
            strip.tabs.ids.set(Ids{"a", "c"});
            vuro::reactive_drain();
            EXPECT_FALSE(strip.tab("b"));
            EXPECT_EQ(*strip.tab("a"), kept);
        });
    });
}

TEST(DocumentStrip, NoNewDocumentActionNoButtonAndACustomStripReplacesItAll) {
    vuro::testing::on_fresh_thread([] {
        testing::ViewTree tree;
        vuro::with_owner(vuro::reactive_root_owner(), [&] {
            Strip plain(tree);
            plain.mount(false);
            EXPECT_TRUE(plain.tab("a"));
            EXPECT_FALSE(tree.has("document_new:document_strip%3A" + plain.id.substr(15)));

            Strip custom(tree);
            std::optional<vp::DocumentStripContext> given;
            custom.mount(true, vp::CustomStrip([&](const vp::DocumentStripContext& context) {
                             given = context;
                             vp::LabelPiece label;
                             label.text = vp::PieceText(std::string("own strip"));
                             return vp::box_piece(vp::decorate(std::move(label)).id(vuro::ElementId{"own_strip"}));
                         }));
            EXPECT_EQ(tree.text_of("own_strip"), "own strip");
            EXPECT_FALSE(custom.tab("a"));
            EXPECT_FALSE(tree.has("document_new:document_strip%3A" + custom.id.substr(15)));
            ASSERT_TRUE(given);
            EXPECT_EQ(std::to_string(given->number), custom.id.substr(15));
            EXPECT_TRUE(given->on_new.has_value());
            EXPECT_EQ(given->model.ids.get_untracked(), (Ids{"a", "b"}));
        });
    });
}

class WindowStripTest : public testing::BrowserTest {};

// The window's tab view shows one strip, the browser's, as the tab list.
TEST_F(WindowStripTest, TheWindowsStripIsTheTabViewsStripDrawnAsTheBrowsersTabs) {
    on_browser_thread([&] {
        testing::ViewTree tree;
        Browser b = browser_state_new();
        const std::string first = browser_open_tab_with(b, "https://one.example/", "One", false, std::nullopt, true);
        tree.mount(browser_tab_list(b));
        settle();
        EXPECT_FALSE(tree.has("tab_strip")) << "one tab: no strip";
        const std::string second = browser_open_tab_with(b, "https://two.example/", "Two", false, std::nullopt, true);
        settle();
        ASSERT_TRUE(tree.has("tab_strip"));
        EXPECT_TRUE(tree.has("tab:" + first) && tree.has("tab:" + second));
        EXPECT_FALSE(tree.has("document_tab:tabs%3A" + first)) << "no second strip of document tabs";
        bool tab_list = false;
        for (vuro::NodeId up = tree.host->node(*vuro::tree_find_element("tab:" + first))->parent; !up.is_null();
             up = tree.host->node(up)->parent)
            tab_list = tab_list || tree.host->node(up)->semantics.role == 12;
        EXPECT_TRUE(tab_list);
    });
}

}  // namespace
}  // namespace document_strip_test
}  // namespace pellix
