/*
 * Covers element ids from their text to the search for the node that carries one. Keyed ids are a
 * declaration's name, a colon and an escaped key, and the base is the part before that colon. The
 * host stores an id on its node, passes it to the node's semantics and can stash it while a list
 * cell is out of use. Lookup compares the full text and, when several nodes match, decides by the
 * window they belong to, which it learns from the windows in tree_core_state().
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host_fixture.hpp"
#include "vuro/core/element_id.hpp"
#include "vuro/core/window_registry.hpp"

namespace vuro::testing {
namespace element_id_test {
namespace {

using ::testing::ElementsAre;

TEST(ElementIdText, KeyedIdsEscapeEveryByteOutsideTheUnreservedSet) {
    static constexpr ElementIdDeclaration row{"row"};
    // Escaping works on UTF-8 bytes, so the one character é becomes two escapes, %C3%A9.
    EXPECT_EQ(tree_element_id_keyed_str(row, "a b/é").text, "row:a%20b%2F%C3%A9");
    EXPECT_EQ(tree_element_id_keyed_str(row, "AZaz09-._~").text, "row:AZaz09-._~");
    EXPECT_EQ(tree_element_id_keyed_str(row, "").text, "row:");
    // Percent and colon are escaped too, so a key can't look like an escape or add a second
    // separator.
    EXPECT_EQ(tree_element_id_keyed_str(row, "%:").text, "row:%25%3A");
    EXPECT_EQ(tree_element_id_keyed_u64(row, 0).text, "row:0");
    // The largest 64-bit value shows that the key is printed as unsigned.
    EXPECT_EQ(tree_element_id_keyed_u64(row, 18446744073709551615u).text, "row:18446744073709551615");
    EXPECT_EQ(tree_element_id_keyed_string(row, std::string("q?")).text, "row:q%3F");
    const std::string key = "k";
    const ElementId built = tree_element_id_keyed_string_ref(row, key);
    EXPECT_EQ(built.text, "row:k");
    // The id points at the declaration instead of copying it, so the declaration has to outlive
    // the id.
    EXPECT_EQ(built.declaration, &row);
}

TEST(ElementIdText, BaseStopsAtTheFirstSingleColon) {
    // A double colon is stepped over as a pair. In "a:::b" the first two colons form the pair and
    // the third is single, so the base is "a::". A leading single colon leaves an empty base.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"vuro::sidebar_toggle", "vuro::sidebar_toggle"},
        {"row:42", "row"},
        {"a::b:c", "a::b"},
        {"plain", "plain"},
        {":lead", ""},
        {"", ""},
        {"a:::b", "a::"},
    };
    for (const auto& [text, base] : cases) EXPECT_EQ(element_id_base(text), base) << text;
}

using ElementIdTest = HostTest;

TEST_F(ElementIdTest, SetElementIdRecordsBasesMergesSemanticsAndForwards) {
    const NodeId a = under(root, label());
    const NodeId b = under(root, wrapper());
    fake->clear_calls();
    // Both nodes get a second id below, to show what a replaced id leaves behind.
    host->set_element_id(a, "row:1");
    host->set_element_id(b, "row:2");
    host->set_element_id(a, "zeta");
    host->set_element_id(b, "Alpha:x");
    host->set_app_menu({MenuItem{MenuItem::Submenu{"File", {MenuItem{MenuItem::Command{.element_id = "menu:open"}}}}}});
    // "row" remains although no node has such an id any more: the list records bases once used. It
    // also takes ids from commands nested in the app menu. Uppercase sorts before lowercase, so
    // "Alpha" leads.
    EXPECT_THAT(host->element_ids(), ElementsAre("Alpha", "menu", "row", "zeta"));
    EXPECT_EQ(host->element_id_of(a), "zeta");
    EXPECT_EQ(host->semantics_of(a)->identifier, "zeta");
    // Only the native node reaches the toolkit.
    EXPECT_THAT(fake->calls_of("tk_apply_semantics"),
                ElementsAre("tk_apply_semantics(" + view_of(a) + ", Some(\"row:1\"), None)",
                            "tk_apply_semantics(" + view_of(a) + ", Some(\"zeta\"), None)"));
}

TEST_F(ElementIdTest, LinksAndHandlerLists) {
    const NodeId outer = under(root, wrapper());
    const NodeId inner = under(outer, label());
    host->link_node(inner, inner);
    EXPECT_EQ(host->resolve_link(inner), inner);
    host->link_both_ways(outer, inner);
    EXPECT_EQ(host->resolve_link(outer), inner);
    host->remove_node(inner);
    // With its target removed, the link is gone and the node resolves to itself again.
    EXPECT_EQ(host->resolve_link(outer), outer);

    struct Counter : NodeHandler {
        void invoke(const PieceEvent&) override {}
    };
    EXPECT_TRUE(host->handlers_of(outer).empty());
    auto handler = std::make_shared<Counter>();
    host->add_handler(outer, handler);
    host->add_handler(outer, handler);
    // Adding the same handler twice keeps both entries. The use count of 3 is the local pointer
    // plus those two.
    EXPECT_THAT(host->handlers_of(outer), ElementsAre(handler, handler));
    EXPECT_EQ(handler.use_count(), 3);
}

// Two windows each holding "x": the main root's node has the smaller slot.
class LookupTest : public HostTest {
protected:
    LookupTest() {
        in_main = under(under(root, wrapper()), label());
        host->set_element_id(in_main, "x");
        // std::get throws if the window did not open, so a failure stops the test here.
        second =
            std::get<OpenWindowResult::Opened>(host->open_native_window(WindowSpec{"Two", 300, 200}, false).value).root;
        in_second = under(second, label());
        host->set_element_id(in_second, "x");
    }
    // Adds an active window entry for the given root; lookup reads it to decide which window to
    // prefer.
    void activate(NodeId window, bool close_requested = false) {
        WindowEntry entry;
        entry.state = {WindowState::Attached{close_requested}};
        entry.root = window;
        entry.active = true;
        tree_core_state().windows.borrow_mut()->push_back(std::move(entry));
    }
    // A list cell (no parent, found only through its list's state) holding `content`.
    NodeId cell_in(NodeId list, bool tree_view, NodeId content) {
        const NodeId cell = make("vuro.list_cell", true);
        host->append_child(cell, content);
        if (tree_view)
            host->tree_states()[list].rows[7] = TreeCellEntry{.cell = cell};
        else
            host->list_states()[list].cells[7] = ListCellEntry{.cell = cell, .in_use = true};
        return cell;
    }

    NodeId in_main, second, in_second;
};

TEST_F(LookupTest, PrefersTheActiveWindowThenTheMainRoot) {
    // No window is active yet, so the main root wins.
    EXPECT_EQ(host->find_by_element_id("x"), in_main);
    activate(second);
    EXPECT_EQ(host->find_by_element_id("x"), in_second);
    // A window asked to close loses its preference even though it is still marked active.
    std::get<WindowState::Attached>(tree_core_state().windows.borrow_mut()->front().state.value).close_requested = true;
    EXPECT_EQ(host->find_by_element_id("x"), in_main);
    EXPECT_EQ(host->find_by_element_id("nothing"), std::nullopt);
    // "x:" is a different text from "x"; lookup does not fall back to the base.
    EXPECT_EQ(host->find_by_element_id("x:"), std::nullopt);
}

TEST_F(LookupTest, CrossesFromListAndTreeCellsToTheirList) {
    activate(second);
    for (bool tree_view : {false, true}) {
        // Each round has its own id, so nodes left from the first round can't match in the second.
        const std::string id = tree_view ? "tree-row" : "list-row";
        // Has the same id under the main root. Finding the cell's content instead proves that
        // lookup got from the parentless cell to its list, and from there to the active window.
        const NodeId decoy = under(root, label());
        host->set_element_id(decoy, id);
        const NodeId list = under(second, make(tree_view ? "vuro.tree" : "vuro.list", true));
        const NodeId content = label();
        const NodeId cell = cell_in(list, tree_view, content);
        host->set_element_id(content, id);
        EXPECT_EQ(host->find_by_element_id(id), content) << id;
        // Lookup crosses to the list without giving the cell a parent.
        EXPECT_EQ(host->parent_of(cell), std::nullopt);

        // A recycled cell's ids are stashed and not found until it is reused.
        host->stash_subtree_ids(cell);
        EXPECT_EQ(host->find_by_element_id(id), decoy);
        EXPECT_EQ(host->element_id_of(content), std::nullopt);
        host->restore_subtree_ids(cell);
        EXPECT_EQ(host->find_by_element_id(id), content);
    }
}

TEST_F(LookupTest, DetachedMatchIsOnlyTheFallback) {
    // Never put under a parent. It is found while it is the sole match, and loses as soon as an
    // attached node has the same id.
    const NodeId detached = label();
    host->set_element_id(detached, "d");
    EXPECT_EQ(host->find_by_element_id("d"), detached);
    const NodeId attached = under(second, label());
    host->set_element_id(attached, "d");
    activate(second);
    EXPECT_EQ(host->find_by_element_id("d"), attached);
}

TEST_F(LookupTest, StashKeepsANewerIdAndDropsTheStash) {
    const NodeId node = under(root, label());
    host->set_element_id(node, "old");
    host->stash_subtree_ids(node);
    // Set while "old" is stashed. Restoring must keep this newer id and also clear the stash, or a
    // later restore could bring "old" back.
    host->set_element_id(node, "new");
    host->restore_subtree_ids(node);
    EXPECT_EQ(host->element_id_of(node), "new");
    EXPECT_EQ(host->node(node)->stashed_element_id, std::nullopt);
}

}  // namespace
}  // namespace element_id_test
}  // namespace vuro::testing
