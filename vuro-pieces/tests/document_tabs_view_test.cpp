// The document tabs view: its strip of tabs (select, close, context menu,
// drag and drop between tabs), its pages shown while selected, and the
// strip's named events.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pieces_fixture.hpp"
#include "vuro/core/menu_actions.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/pieces/navigation/nav_context.hpp"
#include "vuro/pieces/structure/keyed_for_each.hpp"
#include "vuro/pieces/tabs/document_tab.hpp"
#include "vuro/pieces/tabs/document_tab_events.hpp"
#include "vuro/pieces/tabs/document_tabs_view.hpp"
#include "vuro/pieces/tabs/tab_view_hooks.hpp"
#include "vuro/pieces/tabs/visibility.hpp"

namespace vuro::pieces {
namespace document_tabs_view_test {
namespace {

using testing::Leaf;
using testing::PiecesTest;
using Ids = std::vector<std::string>;

// Starts from three documents with the middle one selected, so there is a neighbour on both sides.
// Lookups go by element id, as the strip names its own buttons.
class DocumentTabsViewTest : public PiecesTest {
protected:
    void SetUp() override { tabs = {signal(Ids{"a", "b", "c"}), signal(std::optional<std::string>("b"))}; }
    // A view whose pages are labels reading "page <id>"; answers its strip key.
    std::string mount_view(std::optional<DocumentClose> on_close = std::nullopt) {
        DocumentTabsPiece piece = document_tabs_piece(
            "New", "Close", tabs, [](const std::string& id) { return "Title " + id; },
            [this](std::string id) {
                // Logged on every call of the page function, so the list shows the order of the
                // builds and would reveal a page built twice.
                built.push_back(id);
                return box_piece(Leaf{"page " + id});
            });
        piece.on_close = std::move(on_close);
        // A strip of the framework's document tabs.
        piece.strip = StripView([](const DocumentStrip& strip) {
            // The tabs are keyed by document id, so a change of the list keeps the tabs of
            // documents that stay and drops just those of the ones that left.
            return box_piece(keyed_for_each(
                [model = strip.context.model] { return model.ids.get(); }, [](const std::string& id) { return id; },
                [tab = strip.tab](const DocumentTabSignals& signals, NodeId parent) {
                    // The tab is built under the owner current for its row, so what it registers
                    // ends together with that row.
                    return document_tab_build(reactive_current_owner(), tab, signals, parent);
                }));
        });
        view = mount(std::move(piece));
        // The view's node carries the strip key as its element id; the ids of the tab and close
        // buttons are derived from that key.
        return *node(view).element_id;
    }
    NodeId element(const std::string& id) const {
        const auto found = tree_find_element(id);
        EXPECT_TRUE(found) << id;
        // A miss is reported but does not stop the test; the caller goes on with a default node.
        return found.value_or(NodeId{});
    }
    std::string tab_id(const std::string& key, const std::string& doc) const {
        // The strip key and the document id are joined with a colon and then escaped as one key.
        // The strip key keeps equal documents in two strips apart.
        return tree_element_id_keyed_string_ref(kDocumentTabId, key + ":" + doc).text;
    }
    std::string close_id(const std::string& key, const std::string& doc) const {
        return tree_element_id_keyed_string_ref(kDocumentCloseId, key + ":" + doc).text;
    }
    void press(NodeId node) {
        tree_post_node_event(node.pack(), PieceEvent::Pressed{});
        // The press writes signals; the drain lets the effects that follow them finish before a
        // test looks at the tree.
        reactive_drain();
    }
    // Whether the page holding "page <id>" has room in the laid-out view.
    bool page_shown(const std::string& id) {
        // Visibility shows up as room in the layout, so the tree is laid out anew before every
        // look. Without this the frames would still tell the state before the last change.
        lay_out(800, 600);
        for (NodeId holder : pages()) {
            const NodeId label = only_child(holder);
            // Pages are matched by their label and not by position, so the answer does not depend
            // on the order of the holders.
            if (node(label).text == "page " + id) return frame(label).width > 0;
        }
        ADD_FAILURE() << "no page for " << id;
        return false;
    }
    // The view's last child is the body and the body's last child is the page area, after the
    // strip; each child of that area holds one page. A change to this nesting has to be followed
    // here.
    std::vector<NodeId> pages() const {
        const NodeId body = children(view).back();
        return children(children(body).back());
    }

    DocumentTabs tabs;
    NodeId view;
    std::vector<std::string> built;
};

TEST_F(DocumentTabsViewTest, StripsNumberThemselvesAndKeyTheirButtons) {
    const std::string first = mount_view();
    const std::string second = mount_view();
    ASSERT_TRUE(first.starts_with("document_strip:"));
    // "document_strip:" is 15 characters long, so the rest is the strip's number. The two are
    // compared with each other because the first need not start at a known value.
    EXPECT_EQ(std::stoull(second.substr(15)), std::stoull(first.substr(15)) + 1);
    // The joined key "s:a b" is escaped: the colon becomes %3A and the space %20, so the one plain
    // colon left is the one after the prefix.
    EXPECT_EQ(tab_id("s", "a b"), "document_tab:s%3Aa%20b");
    EXPECT_EQ(close_id("s", "a b"), "document_close:s%3Aa%20b");
    EXPECT_EQ(node(element(tab_id(first, "c"))).text, "Title c");
    // The selected tab reports 1 and the others 0, which is how assistive technology learns the
    // selection.
    EXPECT_EQ(node(element(tab_id(first, "b"))).semantics.tri_state, 1);
    EXPECT_EQ(node(element(tab_id(first, "a"))).semantics.tri_state, 0);
}

TEST_F(DocumentTabsViewTest, TabsSelectAndClose) {
    const std::string key = mount_view();
    press(element(tab_id(key, "a")));
    EXPECT_EQ(tabs.selected.get_untracked(), "a");
    EXPECT_EQ(node(element(tab_id(key, "a"))).semantics.tri_state, 1);
    EXPECT_EQ(node(element(tab_id(key, "b"))).semantics.tri_state, 0);

    press(element(close_id(key, "a")));
    // "a" was selected at index 0, so after the removal the tab now at 0, "b", takes the
    // selection: the same repair as in the model's own removal.
    EXPECT_EQ(tabs.ids.get_untracked(), (Ids{"b", "c"}));
    EXPECT_EQ(tabs.selected.get_untracked(), "b");
    EXPECT_FALSE(tree_find_element(tab_id(key, "a"))) << "the closed tab's buttons are gone";

    // The tab's context menu closes it too.
    const NodeId row = node(element(tab_id(key, "c"))).parent;
    const auto menu = host->context_menu_for(row);
    ASSERT_TRUE(menu);
    const auto& items = *std::get<std::shared_ptr<const std::vector<MenuItem>>>(menu->value);
    const auto& close = std::get<MenuItem::Command>(items.at(0).value);
    EXPECT_EQ(close.title, "Close");
    // Invokes the command through its registered action, the way a chosen menu item would. "c" is
    // not selected, so only the list changes.
    app_menu_action_invoke(close.action);
    reactive_drain();
    EXPECT_EQ(tabs.ids.get_untracked(), (Ids{"b"}));
}

TEST_F(DocumentTabsViewTest, ACloseCallbackReplacesRemoval) {
    std::vector<std::string> asked;
    const std::string key = mount_view(DocumentClose([&](const std::string& id) { asked.push_back(id); }));
    press(element(close_id(key, "b")));
    // With a callback the view just asks: the document stays in the list and stays selected until
    // the callback's owner removes it.
    EXPECT_EQ(asked, Ids{"b"});
    EXPECT_EQ(tabs.ids.get_untracked(), (Ids{"a", "b", "c"}));
    EXPECT_EQ(tabs.selected.get_untracked(), "b");
}

TEST_F(DocumentTabsViewTest, EveryDocumentHasAPageShownOnlyWhileSelected) {
    mount_view();
    EXPECT_EQ(built, (Ids{"a", "b", "c"})) << "unselected documents have their pages from the start";
    EXPECT_FALSE(page_shown("a"));
    EXPECT_TRUE(page_shown("b"));
    set(tabs.selected, std::optional<std::string>("c"));
    EXPECT_FALSE(page_shown("b"));
    EXPECT_TRUE(page_shown("c"));
    set(tabs.ids, Ids{"a", "b", "c", "d"});
    // Just "d" is new in the log, so the pages of the other three were kept through the change of
    // the list.
    EXPECT_EQ(built, (Ids{"a", "b", "c", "d"})) << "a kept page is not built again";
    EXPECT_FALSE(page_shown("d"));
    // "c" is the selected document here, so this also moves the selection. Its page holder goes
    // with it, leaving those of "a", "b" and "d".
    build_id_list_signal_remove(tabs, "c");
    reactive_drain();
    EXPECT_EQ(pages().size(), 3u);
}

TEST_F(DocumentTabsViewTest, ThePageAreaTakesTheWholeWidthOfTheView) {
    mount_view();
    lay_out(800, 600);
    const NodeId body = children(view).back();
    const NodeId area = children(body).back();
    EXPECT_EQ(frame(body).width, 800);
    // Holders of hidden pages take no room, so the area must get its width from the view and not
    // from its content.
    EXPECT_EQ(frame(area).width, 800);
    EXPECT_GT(frame(area).height, 500) << "the area also takes the height the strip leaves";
}

TEST_F(DocumentTabsViewTest, DraggedTabsMoveWithinTheirStripOnly) {
    // The payload is the strip's number, a colon and the document id. This id contains a colon
    // itself, so a reader has to split at the first one: 12 and "a:b".
    const TransferPayload payload = document_tab_payload(12, "a:b");
    ASSERT_EQ(payload.items.size(), 1u);
    ASSERT_EQ(payload.items[0].entries.size(), 1u);
    EXPECT_EQ(payload.items[0].entries[0].type, "application/vnd.vuro.document-tab");
    const auto bytes = spec_entry_bytes(payload.items[0].entries[0]);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "12:a:b");

    const std::vector<std::string> offers_tab{"text/plain", std::string(kDocumentTabType)};
    // The tab type is found although it is not the first type offered. The last field tells
    // whether the drag began in this program; without it the answer is 0, a refusal.
    EXPECT_EQ(document_tab_drag_over({offers_tab, 1, 0, 0, true}), kDocumentTabOperation);
    EXPECT_EQ(document_tab_drag_over({{"text/plain"}, 1, 0, 0, true}), 0u);
    EXPECT_EQ(document_tab_drag_over({offers_tab, 1, 0, 0, false}), 0u) << "another program's drag";

    // Builds items with a free choice of type and bytes, for payloads that `document_tab_payload`
    // would not produce.
    auto item_of = [](std::string type, std::string data) {
        TransferItem item;
        item.entries.push_back(spec_transfer_entry(std::move(type), data));
        return item;
    };
    struct Case {
        const char* name;
        TransferPayload payload;
        std::string target;
        bool taken;
        Ids after;
    };
    // The receiving strip is number 3 in every case. The dragged tab takes the target's index: "a"
    // on "c" goes to 2, giving {b, c, a}. A drop on itself is taken although nothing changes. A
    // foreign strip number, an unknown document or target, and bytes that are not UTF-8 are
    // refused, and just the first item is looked at.
    const std::vector<Case> cases{
        {"a on c", document_tab_payload(3, "a"), "c", true, {"b", "c", "a"}},
        {"c on a", document_tab_payload(3, "c"), "a", true, {"c", "a", "b"}},
        {"on itself", document_tab_payload(3, "b"), "b", true, {"a", "b", "c"}},
        {"another strip", document_tab_payload(2, "a"), "c", false, {"a", "b", "c"}},
        {"a closed document", document_tab_payload(3, "x"), "a", false, {"a", "b", "c"}},
        {"a target that left", document_tab_payload(3, "a"), "x", false, {"a", "b", "c"}},
        {"no items", TransferPayload{}, "a", false, {"a", "b", "c"}},
        {"type only in a later item",
         TransferPayload{{item_of("text/plain", "3:a"), item_of(std::string(kDocumentTabType), "3:a")}},
         "c",
         false,
         {"a", "b", "c"}},
        {"not UTF-8", TransferPayload{{item_of(std::string(kDocumentTabType), "3:\xff")}}, "a", false, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        // Each case starts from the same list, since a drop that was taken has reordered it.
        tabs.ids.set({"a", "b", "c"});
        EXPECT_EQ(document_tab_drop(c.target, tabs, 3, c.payload), c.taken) << c.name;
        EXPECT_EQ(tabs.ids.get_untracked(), c.after) << c.name;
    }
    tabs.ids.set({"a:b", "c"});
    // The id with the colon survives the way back: "a:b" goes to the index of "c", 1, giving {c,
    // a:b}.
    EXPECT_TRUE(document_tab_drop("c", tabs, 12, payload));
    EXPECT_EQ(tabs.ids.get_untracked(), (Ids{"c", "a:b"}));
}

TEST_F(DocumentTabsViewTest, ATabDropReachesTheDropHandlerThroughTheToolkitsAnswer) {
    const std::string key = mount_view();
    // The last drop target registered is the last tab's (c); the toolkit
    // takes a drop only when drag-over answered its one permitted code.
    const DropTargetSpec& target = fake->last_drop_target;
    // The strip accepts tabs of its own number only, so the payload needs the number this view was
    // given and not a fixed one.
    const std::uint64_t strip = std::stoull(key.substr(15));
    const TransferPayload payload = document_tab_payload(strip, "a");
    EXPECT_EQ(target.drag_over({spec_payload_types(payload), 1, 0, 0, false}), 0u) << "another program's drag";
    ASSERT_EQ(target.drag_over({spec_payload_types(payload), 1, 0, 0, true}), 1u);
    EXPECT_TRUE(target.drop(payload));
    EXPECT_EQ(tabs.ids.get_untracked(), (Ids{"b", "c", "a"}));
    ASSERT_TRUE(fake->last_drag_source);
    // The last drag source registered belongs to the last tab as well, so what it offers is this
    // strip's number and "c".
    const auto offered = fake->last_drag_source(0, 0);
    ASSERT_TRUE(offered);
    const auto bytes = spec_entry_bytes(offered->items[0].entries[0]);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::to_string(strip) + ":c");
}

TEST_F(DocumentTabsViewTest, NamedEventsMoveCloseAndAskForNewDocuments) {
    int news = 0;
    std::vector<std::string> closed;
    // `plain` has a callback for new documents and none for closing, and `with_close` is the
    // reverse, so each event is tried with its callback and without.
    const DocumentTabEvents plain{tabs, SharedFn<void()>([&] { news += 1; }), std::nullopt};
    const DocumentTabEvents with_close{tabs, std::nullopt,
                                       DocumentClose([&](const std::string& id) { closed.push_back(id); })};
    auto named = [](std::string_view name, std::string text, double number = 0) {
        return PieceEvent{PieceEvent::Named{std::move(text), name, number}};
    };
    struct Case {
        const char* name;
        const DocumentTabEvents* events;
        PieceEvent event;
        Ids after;
    };
    // The position arrives as a double. Negative numbers and NaN are refused, 1.9 is cut to 1, and
    // 1e30 ends at the last place: it does not fit an integer, so it has to be limited before it
    // is converted.
    const std::vector<Case> cases{
        {"move to front", &plain, named("vuro:tab-move", "c", 0.0), {"c", "a", "b"}},
        {"negative index", &plain, named("vuro:tab-move", "c", -1.0), {"a", "b", "c"}},
        {"not a number", &plain, named("vuro:tab-move", "a", std::nan("")), {"a", "b", "c"}},
        {"past the end", &plain, named("vuro:tab-move", "a", 1e30), {"b", "c", "a"}},
        {"truncated", &plain, named("vuro:tab-move", "a", 1.9), {"b", "a", "c"}},
        {"unknown id", &plain, named("vuro:tab-move", "x", 0.0), {"a", "b", "c"}},
        {"close removes", &plain, named("vuro:tab-close", "b"), {"a", "c"}},
        {"close asks", &with_close, named("vuro:tab-close", "b"), {"a", "b", "c"}},
        {"close of an unknown id", &with_close, named("vuro:tab-close", "x"), {"a", "b", "c"}},
        {"another name", &plain, named("vuro:tab-other", "a"), {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        tabs.ids.set({"a", "b", "c"});
        document_tab_event(*c.events, c.event);
        EXPECT_EQ(tabs.ids.get_untracked(), c.after) << c.name;
    }
    // One entry although two closes were sent to this receiver: an id that is not in the list
    // never reaches the callback.
    EXPECT_EQ(closed, Ids{"b"});
    document_tab_event(plain, named("vuro:tab-new", ""));
    document_tab_event(with_close, named("vuro:tab-new", ""));
    // The second request went to the receiver without a callback for new documents and is ignored.
    EXPECT_EQ(news, 1);
}

TEST_F(DocumentTabsViewTest, SidebarHooksFollowTheTabList) {
    // The source is a function read anew at each call, so the removal below shows in the next read
    // without making the source again.
    const auto rows = tab_rows_source(tabs.ids, [](const std::string& id) { return "T" + id; });
    auto ids_of = [&] {
        std::vector<std::string> out;
        for (const auto& row : rows()) out.push_back(row.id + "=" + struct_piece_text_resolve(row.title));
        return out;
    };
    EXPECT_EQ(ids_of(), (Ids{"a=Ta", "b=Tb", "c=Tc"}));
    build_id_list_signal_remove(tabs, "b");
    EXPECT_EQ(ids_of(), (Ids{"a=Ta", "c=Tc"}));

    // The builder takes an optional route; with none it must still answer a piece, so it gives an
    // empty one that fills the space.
    const auto page = tab_page_builder(tabs, [](std::string id) { return box_piece(Leaf{"page " + id}); });
    EXPECT_EQ(node(mount(page(std::string("a")))).text, "page a");
    EXPECT_EQ(node(mount(page(std::nullopt))).layout_params.flexible, 1) << "no route: an empty piece";
}

// What a page's content sees of the activity stack while it is built.
struct ActivityProbe {
    // Shared, because the probe is used up by its build and the test reads the predicates
    // afterwards.
    std::shared_ptr<std::vector<ActivityPredicate>> seen;
    NodeId build(NodeId parent) && {
        *seen = nav_activity_snapshot();
        return render_piece(Leaf{"probe"}, parent);
    }
};

TEST_F(DocumentTabsViewTest, ATabPageIsActiveOnlyWhileItsTabIsSelected) {
    auto seen = std::make_shared<std::vector<ActivityPredicate>>();
    // Stands for the surroundings of the tab view and always answers active, so a false below can
    // only come from the page's own predicate.
    nav_activity_push([] { return true; });
    const auto page = tab_page_builder(tabs, [seen](std::string) { return box_piece(ActivityProbe{seen}); });
    mount(page(std::string("a")));
    ASSERT_EQ(seen->size(), 1u) << "the page's predicate replaces the innermost one";
    // "b" is selected, so the page of "a" is inactive although it has been built.
    EXPECT_FALSE(nav_activity_all(*seen));
    set(tabs.selected, std::optional<std::string>("a"));
    // The same stored predicates now answer true: they read the selection when called, so a page
    // need not be rebuilt to learn that it became active.
    EXPECT_TRUE(nav_activity_all(*seen));
    const auto after = nav_activity_snapshot();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_TRUE(after.front()()) << "the replaced predicate is back after the build";
    nav_activity_restore(std::nullopt);
}

TEST_F(DocumentTabsViewTest, VisibilityWritesOnChangeAndPlaceholdersKeepRefusedSlots) {
    const auto shown = signal(false);
    // Mounts one label under the root whose room follows `shown`. The owner is needed because the
    // condition is followed reactively after the mount.
    auto mount_visible = [&](bool suppress) {
        VisibilityInput input;
        input.content = [](NodeId parent) { return render_piece(Leaf{"x"}, parent); };
        input.condition = [shown] { return shown.get(); };
        input.suppress = suppress;
        return with_owner(owner, [&] { return piece_mount_with_visibility(std::move(input), root); });
    };
    const NodeId holder = mount_visible(false);
    const NodeId suppressed = mount_visible(true);
    lay_out(800, 600);
    EXPECT_EQ(frame(only_child(holder)).width, 0);
    set(shown, true);
    lay_out(800, 600);
    EXPECT_GT(frame(only_child(holder)).width, 0);
    // The condition is true for both, but the suppressed content still gets no room: suppression
    // wins over the condition.
    EXPECT_LE(frame(only_child(suppressed)).width, 0);

    // A root cannot move: the parent gets a flexible placeholder instead.
    const NodeId parent = mount(Leaf{"parent"});
    // The parent is itself below the root, so taking the root in would close a loop. The flexible
    // placeholder keeps the slot instead, so the parent still gets a child.
    const NodeId placeholder = piece_reparent_or_placeholder(root, parent);
    EXPECT_NE(placeholder, root);
    EXPECT_EQ(node(placeholder).parent, parent);
    EXPECT_EQ(node(placeholder).layout_params.flexible, 1);
    // An ordinary node can move, so it is answered itself and no placeholder is made.
    EXPECT_EQ(piece_reparent_or_placeholder(holder, parent), holder);
}

}  // namespace
}  // namespace document_tabs_view_test
}  // namespace vuro::pieces
