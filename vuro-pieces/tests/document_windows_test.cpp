/*
 * Checks that document pages shown in separate windows are taken back home, and which windows
 * receive a title. The fixture builds each entry as it is while detached, with its page under one
 * shared node and its home empty. A test then calls one render function and reads the result from
 * the tree, the changed entries or the returned list.
 */
#include "vuro/pieces/tabs/document_windows.hpp"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pieces_fixture.hpp"
#include "vuro/core/container_layouts.hpp"

namespace vuro::pieces::testing {
namespace document_windows_test {
namespace {

class DocumentWindowsTest : public PiecesTest {
protected:
    NodeId holder(NodeId parent) {
        return with_owner(owner,
                          [&] { return app_mount_layout_node(parent, std::make_shared<PassThroughLayout>(), {}, 0); });
    }
    // An entry whose page now sits under `away`, as a window would hold it.
    DocumentWindowEntry entry(std::string id, std::optional<NodeId> window) {
        // The page's parent and the toolbar's host are both this empty node, so whatever a test
        // later finds here was moved by the call it makes.
        const NodeId home = holder(root);
        const NodeId page = holder(away);
        return {std::move(id), page, home, home, app_toolbar_host_cell_new(away), window};
    }
    NodeId away = holder(root);
};

TEST_F(DocumentWindowsTest, OnlyEntriesWithAWindowAreTakenBackAndOnlyOnce) {
    const NodeId window = holder(root);
    std::vector<DocumentWindowEntry> entries{entry("a", std::nullopt), entry("b", window), entry("c", std::nullopt)};
    EXPECT_EQ(render_take_document_windows(entries), std::vector<NodeId>{window});
    EXPECT_FALSE(entries[1].window);
    EXPECT_EQ(children(entries[1].parent), std::vector<NodeId>{entries[1].page}) << "the page is home again";
    EXPECT_EQ(entries[1].toolbar->node, entries[1].toolbar_host);
    EXPECT_EQ(entries[0].toolbar->node, away) << "entries without a window are left alone";
    EXPECT_TRUE(children(entries[2].parent).empty());
    EXPECT_TRUE(render_take_document_windows(entries).empty());
}

TEST_F(DocumentWindowsTest, TitlesGoToTheFirstEntryOfAnIdOnly) {
    const NodeId window = holder(root);
    const std::vector<DocumentWindowEntry> entries{entry("a", std::nullopt), entry("a", window), entry("b", window)};
    // The first "a" has no window, so "A" is dropped although the second "a" has one; "x" matches
    // no entry.
    const auto synced = render_sync_document_window_titles({{"a", "A"}, {"b", "B"}, {"x", "X"}}, entries);
    EXPECT_EQ(synced, (std::vector<std::pair<std::string, NodeId>>{{"b", window}}));
}

}  // namespace
}  // namespace document_windows_test
}  // namespace vuro::pieces::testing
