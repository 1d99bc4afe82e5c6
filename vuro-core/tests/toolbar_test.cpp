/*
 * Checks how toolbar contributions become one native bar and how events on that bar find their way
 * back to registered actions. Registered items are put in order, given native ids and compared
 * with the list last sent, and only the difference goes to the fake backend, which records it as
 * text such as "tk_set_toolbar_items(h1, -d d@0)". There -d takes an item out and d@0 puts it in
 * at index 0. The tests read two results, the recorded calls and the snapshot of stored items.
 * Reading the calls through sent() also clears them, so a test that wants only later traffic
 * discards the setup calls first.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host_fixture.hpp"
#include "vuro/base/log.hpp"
#include "vuro/core/menu_actions.hpp"
#include "vuro/core/toolbar.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/reactive/batch.hpp"

namespace vuro {
namespace toolbar_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using U = ToolbarItemUpdate;

// The id doubles as the title, so it is copied into id first and moved into title after; the other
// way round, id would be read after the move.
ToolbarItem button(std::string id, ToolbarPlacement placement = ToolbarPlacement::Automatic, std::uint64_t action = 0) {
    ToolbarItem item;
    item.id = id;
    item.title = std::move(id);
    item.kind = ToolbarButton{};
    item.placement = placement;
    item.action = action;
    return item;
}

// Starts from a button so that id and title are filled the same way, then replaces the kind.
// Placement stays Automatic, which keeps these items in registration order among themselves.
ToolbarItem with_kind(std::string id, ToolbarItemKind kind, std::uint64_t action = 0) {
    ToolbarItem item = button(std::move(id), ToolbarPlacement::Automatic, action);
    item.kind = std::move(kind);
    return item;
}

std::vector<std::string> ids_of(const std::vector<ToolbarItem>& items) {
    std::vector<std::string> ids;
    for (const ToolbarItem& item : items) ids.push_back(item.id);
    return ids;
}

// Installs a fake tree for one test and takes it down again. Tests add items through contribute(),
// which remembers the registration ids for the teardown, and then look at sent() or the snapshot.
class ToolbarTest : public ::testing::Test {
protected:
    // The tree has to be installed before its root can be read. Forgetting the root then clears
    // toolbar state kept for that node, so a test does not start with earlier registrations or
    // native ids.
    ToolbarTest() {
        fake = testing::install_fake_tree();
        fake->toolbar_answer = 1;
        root = tree_root_node();
        app_toolbar_forget_host(root);
    }
    // Registrations go first, while the tree is still installed. A test may already have
    // unregistered some of these ids itself, so the call has to accept an id that is gone.
    ~ToolbarTest() override {
        for (std::uint64_t id : registrations) app_toolbar_unregister(id);
        app_toolbar_forget_host(root);
        tree_install(nullptr);
    }

    // Targets the root as host and keeps the id for the destructor. With no active function the
    // items are shown from the start.
    std::uint64_t contribute(std::vector<ToolbarItem> items, ToolbarActive active = {}) {
        registrations.push_back(app_toolbar_register({ToolbarTarget::Kind::Host, root}, std::move(items), active));
        return registrations.back();
    }
    // Returns the bar calls first and the single item updates after them, whatever order they were
    // made in, so the order between the two kinds cannot be read from the result. Clearing drops
    // calls of other kinds as well.
    std::vector<std::string> sent() {
        std::vector<std::string> calls = fake->calls_of("tk_set_toolbar_items");
        for (std::string& call : fake->calls_of("tk_update_toolbar_item")) calls.push_back(call);
        fake->clear_calls();
        return calls;
    }
    // In a snapshot the action field holds the native id that took the place of the registered
    // action, which is why it is returned here. The result is 0 when no shown item has the id.
    std::uint64_t native_id_of(std::string_view id) {
        for (const ToolbarItem& item : app_toolbar_snapshot_items())
            if (item.id == id) return item.action;
        return 0;
    }

    FakeBackend* fake = nullptr;
    NodeId root;
    std::vector<std::uint64_t> registrations;
};

TEST_F(ToolbarTest, PlacementOrdersTheBarAndRegistrationOrderBreaksTies) {
    // Without the batch the first registration would be sent on its own. Batched, both lists are
    // merged into one call: Leading, then Automatic, Primary and Overflow, with back before
    // forward because it was registered first.
    reactive_batch([&] {
        contribute({button("share", ToolbarPlacement::Primary), button("back", ToolbarPlacement::Leading)});
        contribute({button("menu", ToolbarPlacement::Overflow), button("forward", ToolbarPlacement::Leading),
                    button("find", ToolbarPlacement::Automatic)});
    });
    EXPECT_THAT(ids_of(app_toolbar_snapshot_items()), ElementsAre("back", "forward", "find", "share", "menu"));
    EXPECT_THAT(sent(), ElementsAre("tk_set_toolbar_items(h1, back@0 forward@1 find@2 share@3 menu@4)"));
}

TEST_F(ToolbarTest, RepeatedIdsKeepTheFirstAndWarnForEachDrop) {
    LogCapture logs;
    // The input a b a c b loses its second a and its second b, which gives two warnings, the first
    // of them about a.
    const std::vector<ToolbarItem> kept =
        app_toolbar_items_dedupe({button("a"), button("b"), button("a"), button("c"), button("b")});
    EXPECT_THAT(ids_of(kept), ElementsAre("a", "b", "c"));
    ASSERT_THAT(logs.records(), SizeIs(2));
    EXPECT_EQ(logs.records()[0].target, "vuro_core::toolbar");
    EXPECT_EQ(logs.records()[0].message,
              "toolbar item id \"a\" appears twice in one window's bar; only the first is shown (docs/toolbars.md: "
              "ids are unique within a bar)");
}

// A change of title, state or text goes out as an update of that one item, with a last number that
// differs by kind: 6 for the title, 2 for checked, 1 for text and 4 for enabled. A change of icon,
// placement or order takes the item out and puts it back.
TEST_F(ToolbarTest, RebuildSendsOnlyWhatChanged) {
    const std::uint64_t reg = contribute({button("a"), with_kind("t", ToolbarToggle{}),
                                          with_kind("f", ToolbarField{"x", "hint", {}}), button("d"), button("e")});
    sent();
    struct Case {
        std::string name;
        std::vector<ToolbarItem> items;
        std::vector<std::string> calls;
    };
    // Gives a case its own copy of the starting list, so that the erases and moves of one case do
    // not reach the next. Called with a change that does nothing, it also serves as the reset in
    // the loop below.
    const auto items_with = [](auto change) {
        std::vector<ToolbarItem> items = {button("a"), with_kind("t", ToolbarToggle{}),
                                          with_kind("f", ToolbarField{"x", "hint", {}}), button("d"), button("e")};
        change(items);
        return items;
    };
    // In the move case, rotating the first four items turns a t f d e into d a t f e, yet only d
    // is sent, because the others keep their order relative to each other.
    const std::vector<Case> cases = {
        {"unchanged", items_with([](auto&) {}), {}},
        {"title only", items_with([](auto& i) { i[0].title = "A"; }), {"tk_update_toolbar_item(h1, a, 6)"}},
        {"state",
         items_with([](auto& i) {
             i[1].kind = ToolbarToggle{true};
             std::get<ToolbarField>(i[2].kind).value = "y";
             i[3].enabled = false;
         }),
         {"tk_update_toolbar_item(h1, t, 2)", "tk_update_toolbar_item(h1, f, 1)", "tk_update_toolbar_item(h1, d, 4)"}},
        // A reshaped or moved item leaves before it comes back, so the bar
        // never holds it twice.
        {"icon",
         items_with([](auto& i) { i[3].icon = MenuIcon{std::uint8_t{7}}; }),
         {"tk_set_toolbar_items(h1, -d d@3)"}},
        {"placement",
         items_with([](auto& i) { i[4].placement = ToolbarPlacement::Primary; }),
         {"tk_set_toolbar_items(h1, -e e@4)"}},
        {"moved to front",
         items_with([](auto& i) { std::rotate(i.begin(), i.begin() + 3, i.begin() + 4); }),
         {"tk_set_toolbar_items(h1, -d d@0)"}},
        {"removed", items_with([](auto& i) { i.erase(i.begin() + 1); }), {"tk_set_toolbar_items(h1, -t)"}},
        {"removed and added",
         items_with([](auto& i) {
             // Erasing from the back first keeps index 0 pointing at a. What is left is t f d, and
             // inserting at 1 gives t n f d, so n is sent with its index in the final list.
             i.erase(i.begin() + 4);
             i.erase(i.begin());
             i.insert(i.begin() + 1, button("n"));
         }),
         {"tk_set_toolbar_items(h1, -a -e n@1)"}},
        {"all gone", {}, {"tk_set_toolbar_items(h1, -a -t -f -d -e)"}},
    };
    for (const Case& c : cases) {
        // Goes back to the starting list and throws those calls away, so that a case is compared
        // with the same bar whatever the one before it left behind.
        app_toolbar_replace_items(reg, items_with([](auto&) {}));
        sent();
        app_toolbar_replace_items(reg, c.items);
        EXPECT_EQ(sent(), c.calls) << c.name;
    }
}

// The native id belongs to the item's id within its host, not to the action behind it, so the
// control can stay while a rebuild gives it new behaviour.
TEST_F(ToolbarTest, NativeIdsStayStableAndLeadBackToTheActions) {
    std::vector<std::string> ran;
    const std::uint64_t action = app_toolbar_action_register([&](const ToolbarEvent&) { ran.push_back("go"); });
    const std::uint64_t reg = contribute({button("go", ToolbarPlacement::Automatic, action)});
    const std::uint64_t native = native_id_of("go");
    ASSERT_NE(native, 0u);
    EXPECT_EQ(app_toolbar_resolve_alias(native), action);

    // A new build with a new action keeps the native id and drops the old action.
    const std::uint64_t next = app_toolbar_action_register([&](const ToolbarEvent&) { ran.push_back("next"); });
    // The new list no longer names the old action and no other registration does, so replacing
    // releases it. The native id stays, and the event below runs the new action alone.
    app_toolbar_replace_items(reg, {button("go", ToolbarPlacement::Automatic, next)});
    EXPECT_EQ(native_id_of("go"), native);
    EXPECT_FALSE(app_toolbar_action_lookup(action));
    app_toolbar_item_event(native, {ToolbarEvent::Activated{}});
    EXPECT_THAT(ran, ElementsAre("next"));
}

// Commands inside a menu get their native ids from a path made of the item's id and the index at
// each level. The submenu sits at index 1, so its children are more/1/0 and more/1/1. Only the
// mapping back is checked, so 501 to 503 need not be registered actions.
TEST_F(ToolbarTest, MenuCommandsGetNativeIdsByPosition) {
    MenuItem::Command first, second, third;
    first.action = 501;
    second.action = 502;
    third.action = 503;
    std::vector<MenuItem> items = {MenuItem{first},
                                   MenuItem{MenuItem::Submenu{"Sub", {MenuItem{second}, MenuItem{third}}, {}}}};
    contribute({with_kind("more", ToolbarMenu{items})});
    // Kept in a named variable because shown and sub below refer into it.
    const auto snapshot = app_toolbar_snapshot_items();
    const auto& shown = std::get<ToolbarMenu>(snapshot[0].kind).items;
    const auto& sub = std::get<MenuItem::Submenu>(shown[1].value).children;
    const std::uint64_t a = std::get<MenuItem::Command>(shown[0].value).action;
    const std::uint64_t b = std::get<MenuItem::Command>(sub[0].value).action;
    const std::uint64_t c = std::get<MenuItem::Command>(sub[1].value).action;
    EXPECT_EQ(a, app_toolbar_native_id(root, "more/0"));
    EXPECT_EQ(b, app_toolbar_native_id(root, "more/1/0"));
    EXPECT_EQ(c, app_toolbar_native_id(root, "more/1/1"));
    EXPECT_THAT((std::vector{app_toolbar_resolve_alias(a), app_toolbar_resolve_alias(b), app_toolbar_resolve_alias(c)}),
                ElementsAre(501u, 502u, 503u));
}

// The event is posted without a node, routed to the toolbar service and matched by its native id.
// Posting runs the turn before it returns, as the tree is not in use, so the results can be read
// right after.
TEST_F(ToolbarTest, UserEventsUpdateStoredItemsThenRunTheAction) {
    std::vector<bool> seen;
    const std::uint64_t action = app_toolbar_action_register(
        [&](const ToolbarEvent& event) { seen.push_back(std::get<ToolbarEvent::Toggled>(event.value).checked); });
    contribute({with_kind("bold", ToolbarToggle{}, action)});
    sent();
    // Has to come before the post, because an event for a service that is not set is dropped.
    app_toolbar_install_turn_service();
    tree_post_node_event(kNoNodePacked, PieceEvent::ToolbarItemEvent{true, native_id_of("bold")});
    // Takes the service out again so that it does not stay set for later tests; the event has been
    // handled by now.
    tree_set_turn_service(TurnService::ToolbarItem, {});
    EXPECT_THAT(seen, ElementsAre(true));
    EXPECT_TRUE(std::get<ToolbarToggle>(app_toolbar_snapshot_items()[0].kind).checked);
    // The control already shows the change: nothing is pushed, and a rebuild finds nothing new.
    app_toolbar_rebuild();
    EXPECT_THAT(sent(), IsEmpty());
}

// An update names the item by its own id and the bar by a target. Target kind and node both have
// to match: the third call uses the same node with kind Owner and reaches nothing.
TEST_F(ToolbarTest, ProgrammaticUpdatesReachTheBackendWhenAnOwnerMatches) {
    // Two segments make 0 and 1 the valid selections, so the 2 used below is one too many.
    contribute({with_kind("zoom", ToolbarSegmented{{{"1x", {}}, {"2x", {}}}, 0}), with_kind("q", ToolbarField{})});
    sent();
    const ToolbarTarget owner{ToolbarTarget::Kind::Host, root};
    app_toolbar_apply_update(owner, {"zoom", U::Selected{2}});  // out of range: unchanged, still pushed
    app_toolbar_apply_update(owner, {"q", U::Focus{}});
    app_toolbar_apply_update({ToolbarTarget::Kind::Owner, root}, {"q", U::Focus{}});  // no such owner: dropped
    EXPECT_THAT(sent(), ElementsAre("tk_update_toolbar_item(h1, zoom, 3)", "tk_update_toolbar_item(h1, q, 0)"));
    EXPECT_EQ(std::get<ToolbarSegmented>(app_toolbar_snapshot_items()[0].kind).selected, 0u);
}

// An action is released when the last registration listing it goes. The shared one survives the
// first removal because the second registration still has it; removing that one releases both
// shared and own.
TEST_F(ToolbarTest, UnregisteringReleasesAnActionNoOtherRegistrationLists) {
    const std::uint64_t shared = app_toolbar_action_register([](const ToolbarEvent&) {});
    const std::uint64_t own = app_toolbar_action_register([](const ToolbarEvent&) {});
    const std::uint64_t first = contribute({button("a", ToolbarPlacement::Automatic, shared)});
    contribute({button("b", ToolbarPlacement::Automatic, shared), button("c", ToolbarPlacement::Automatic, own)});
    app_toolbar_unregister(first);
    EXPECT_TRUE(app_toolbar_action_lookup(shared));
    app_toolbar_unregister(registrations.back());
    EXPECT_FALSE(app_toolbar_action_lookup(shared));
    EXPECT_FALSE(app_toolbar_action_lookup(own));
}

// The active function is asked during a rebuild, and the snapshot shows the result of the last
// one. Setting the flag alone therefore changes nothing until a rebuild is scheduled, and inside a
// batch that waits until the batch closes.
TEST_F(ToolbarTest, InactiveRegistrationsWaitAndRebuildsInsideABatchWaitForItsEnd) {
    bool active = false;
    contribute({button("later")}, [&] { return active; });
    EXPECT_THAT(app_toolbar_snapshot_items(), IsEmpty());
    active = true;
    reactive_batch([&] {
        app_toolbar_schedule_rebuild();
        EXPECT_THAT(app_toolbar_snapshot_items(), IsEmpty());
    });
    EXPECT_THAT(ids_of(app_toolbar_snapshot_items()), ElementsAre("later"));
}

// Titles are matched to items by position. One title for two items changes only a; three titles
// for two items change a and b, and C is ignored instead of adding an item.
TEST_F(ToolbarTest, TitlesReplaceOnlyAsManyItemsAsBothListsHold) {
    const std::uint64_t reg = contribute({button("a"), button("b")});
    app_toolbar_set_titles(reg, {{"A", "sub"}});
    app_toolbar_set_titles(reg, {{"A", "sub"}, {"B", std::nullopt}, {"C", std::nullopt}});
    const std::vector<ToolbarItem> items = app_toolbar_snapshot_items();
    EXPECT_EQ(items[0].subtitle, "sub");
    EXPECT_EQ(items[1].title, "B");
    EXPECT_THAT(items, SizeIs(2));
}

// The bar's host is read from a cell found through the context, so changing the cell moves the
// bar. While the cell names a node without a native bar, nothing is sent and nothing counts as
// shown, so the move to the root sends x as an addition.
TEST_F(ToolbarTest, ARefusingHostIsDiffedAgainstItsOldList) {
    const NodeId plain = tree_create_node("vuro.layout", AnyBox(), nullptr, {}, false, 0, reactive_root_owner());
    const SharedToolbarHostCell cell = app_toolbar_host_cell_new(plain);
    provide_context(reactive_root_owner(), cell);
    contribute({button("x")});
    // Emptied so that later contributions do not find this cell. The existing registration keeps
    // following it, as the move below shows.
    provide_context(reactive_root_owner(), SharedToolbarHostCell());
    EXPECT_THAT(sent(), IsEmpty());  // the node has no native bar

    app_toolbar_set_host(*cell, root);
    EXPECT_THAT(sent(), ElementsAre("tk_set_toolbar_items(h1, x@0)"));
    app_toolbar_set_host(*cell, root);  // the same node: nothing scheduled
    EXPECT_THAT(sent(), IsEmpty());
    // The destructor forgets only the root, so the second host is cleared here.
    app_toolbar_forget_host(plain);
}

// A scripted event did not start at the control, so the control has to be told: unlike a user
// event it is pushed as an update, besides being stored and handed to the action.
TEST_F(ToolbarTest, ScriptedTextIsPushedFirstAndForgettingAHostDropsItsState) {
    std::vector<std::string> typed;
    const std::uint64_t action = app_toolbar_action_register(
        [&](const ToolbarEvent& event) { typed.push_back(std::get<ToolbarEvent::TextChanged>(event.value).text); });
    contribute({with_kind("q", ToolbarField{}, action)});
    sent();
    const std::uint64_t native = native_id_of("q");
    app_toolbar_script_event(native, {ToolbarEvent::TextChanged{"cats"}});
    EXPECT_THAT(sent(), ElementsAre("tk_update_toolbar_item(h1, q, 1)"));
    EXPECT_THAT(typed, ElementsAre("cats"));
    EXPECT_EQ(std::get<ToolbarField>(app_toolbar_snapshot_items()[0].kind).value, "cats");

    // Forgetting the host drops its registrations, so the list of ids is emptied too and the
    // destructor has nothing left to unregister.
    app_toolbar_forget_host(root);
    registrations.clear();
    EXPECT_THAT(app_toolbar_snapshot_items(), IsEmpty());
    EXPECT_FALSE(app_toolbar_action_lookup(action));
    // An id without a mapping resolves to itself. Asking for the same path again, as the last
    // check does, gives a new number, so the old id does not come to mean the new item.
    EXPECT_EQ(app_toolbar_resolve_alias(native), native);
    EXPECT_THAT(sent(), IsEmpty());  // nothing rebuilt
    EXPECT_NE(app_toolbar_native_id(root, "q"), native);
}

}  // namespace
}  // namespace toolbar_test
}  // namespace vuro
