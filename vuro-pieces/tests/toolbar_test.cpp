// Toolbar items contributed by pieces: conversion, live state, user events,
// produced lists and the lifetime of their registrations.
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "pieces_fixture.hpp"
#include "vuro/core/menu_actions.hpp"
#include "vuro/core/toolbar.hpp"
#include "vuro/pieces/menus/toolbar.hpp"

namespace vuro::pieces {
namespace toolbar_test {
namespace {

using testing::PiecesTest;

// Installs items under the fixture's owner and reads them back from the snapshot the core keeps.
// Each read rebuilds the bar first, so a test can change a signal and look at the result at once.
class ToolbarTest : public PiecesTest {
protected:
    ToolbarTest() { fake->toolbar_answer = 1; }
    void install(ItemList items) {
        // Installing under `owner` ties the items to it; the last test disposes that owner to
        // remove them.
        with_owner(owner, [&] { piece_toolbar_install(std::nullopt, std::move(items)); });
        app_toolbar_rebuild();
    }
    std::vector<ToolbarItem> bar() {
        app_toolbar_rebuild();
        return app_toolbar_snapshot_items();
    }
    // Looks the item up afresh on each call. An unknown id records a failure and returns a default
    // item, so the test goes on to its other checks.
    ToolbarItem item(const std::string& id) {
        for (ToolbarItem& found : bar())
            if (found.id == id) return found;
        ADD_FAILURE() << "no item " << id;
        return {};
    }
    void event(const std::string& id, ToolbarEvent e) {
        // The action id is read from the current bar just before use, so that an id from before a
        // rebuild is never sent.
        app_toolbar_item_event(item(id).action, e);
        reactive_drain();
    }
    static std::size_t live_actions() {
        std::size_t live = 0;
        // Walks the ids below the next one and counts those still registered in either table, an
        // id found in both counting once. Ids that were given out and released add nothing, so the
        // count shows leftovers even as ids grow.
        for (std::uint64_t id = 1, end = app_action_id_next(); id < end; ++id)
            live += (app_menu_action_lookup(id) || app_toolbar_action_lookup(id)) ? 1 : 0;
        return live;
    }
};

template <class T>
SharedValueBinding<T> bind(Signal<T> signal) {
    // Holds a tracked read, an untracked read and a write. A control that used the untracked read
    // for display would not follow the signal.
    return std::make_shared<const ValueBinding<T>>(
        ValueBinding<T>{[signal] { return signal.get(); }, [signal] { return signal.get_untracked(); },
                        [signal](T value) { signal.set(std::move(value)); }});
}

TEST_F(ToolbarTest, ItemsConvertAndAnswerTheirEvents) {
    int pressed = 0;
    int toggled = 0;
    const auto on = signal(false);
    const auto enabled = signal(true);
    // Two options make 1 the last index, so 7 is out of range on purpose.
    const auto choice = signal(std::uint64_t{7});

    NavItem button = piece_toolbar_item_new("go", {NavItemControl::Plain{}});
    button.title = "Go";
    button.subtitle = "Go now";
    button.action = SharedFn<void()>([&] { pressed += 1; });
    button.enabled_fn = FlagFn([enabled] { return enabled.get(); });
    // The toggle shows what the getter returns, and its action only counts. An event that says
    // "on" therefore leaves `on` false, and the item must show unchecked again.
    NavItem getter = piece_toolbar_item_new("stuck", {NavItemControl::GetterToggle{[on] { return on.get(); }}});
    getter.action = SharedFn<void()>([&] { toggled += 1; });  // leaves `on` as it is
    NavItem picker = piece_toolbar_item_new("pick", {NavItemControl::Picker{{{"One", {}}, {"Two", {}}}, bind(choice)}});
    NavItem label = piece_toolbar_item_new("label", {NavItemControl::Label{}});
    // The label is given an action to show that it is left out: its action id resolves to itself
    // instead of to a registered command.
    label.action = SharedFn<void()>([&] { pressed += 100; });
    install(std::vector<NavItem>{button, getter, picker, label});

    EXPECT_EQ(item("go").title, "Go");
    EXPECT_EQ(item("go").subtitle, "Go now");
    EXPECT_TRUE(item("go").enabled);
    const auto segmented = std::get<ToolbarSegmented>(item("pick").kind);
    EXPECT_EQ(segmented.selected, 1u) << "a selection past the options starts at the last one";
    EXPECT_EQ(segmented.segments[1].title, "Two");
    EXPECT_TRUE(std::holds_alternative<ToolbarLabel>(item("label").kind));

    // Buttons are commands of the menu action table, reached through their native id.
    app_menu_action_invoke(item("go").action);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(app_toolbar_resolve_alias(item("label").action), item("label").action) << "a label registers nothing";

    event("stuck", {ToolbarEvent::Toggled{true}});
    EXPECT_EQ(toggled, 1);
    EXPECT_FALSE(std::get<ToolbarToggle>(item("stuck").kind).checked) << "snapped back to the getter";
    set(on, true);
    EXPECT_TRUE(std::get<ToolbarToggle>(item("stuck").kind).checked);

    event("pick", {ToolbarEvent::Selected{0}});
    // The choice made in the bar is written back through the binding.
    EXPECT_EQ(choice.get_untracked(), 0u);
    set(enabled, false);
    EXPECT_FALSE(item("go").enabled);
}

TEST_F(ToolbarTest, ComputedTitlesArePushedOnlyWhenTheyChange) {
    const auto title = signal(std::string("First"));
    NavItem item_in = piece_toolbar_item_new("t", {NavItemControl::Plain{}});
    // The title is read through the signal each time it is computed, so the installed item need
    // not be replaced when it changes.
    item_in.title = PieceText::computed([title] { return title.get(); });
    install(std::vector<NavItem>{item_in});
    EXPECT_EQ(item("t").title, "First");
    set(title, std::string("Second"));
    EXPECT_EQ(item("t").title, "Second");
}

TEST_F(ToolbarTest, ProducedListsReplaceTheirItemsAndTheirRegistrations) {
    const auto count = signal(1);
    int ran = 0;
    // The producer reads `count`, so each change runs it again and replaces the whole list.
    install(SharedFn<std::vector<NavItem>()>([count, &ran] {
        std::vector<NavItem> items;
        for (int i = 0; i < count.get(); ++i) {
            NavItem menu = piece_toolbar_item_new(
                fmt::format("m{}", i), {NavItemControl::Menu{{piece_menu_item("Run", [&ran] { ran += 1; })}}});
            // Each item has both a menu entry and an action of its own, so registrations of either
            // kind that were left behind would raise the count.
            menu.action = SharedFn<void()>([&ran] { ran += 10; });
            items.push_back(std::move(menu));
        }
        return items;
    }));
    ASSERT_EQ(bar().size(), 1u);
    set(count, 2);
    ASSERT_EQ(bar().size(), 2u);
    set(count, 1);
    // Taken after one growth and one shrink, with a single item in the bar, which is the state
    // each round of the loop returns to.
    const std::size_t actions = live_actions();
    for (int i = 0; i < 3; ++i) {
        set(count, 2);
        set(count, 1);
    }
    EXPECT_EQ(bar().size(), 1u);
    EXPECT_EQ(live_actions(), actions) << "re-runs leave the action table the same size";

    reactive_owner_dispose(owner);
    // The member gets a fresh owner so that it does not go on naming the disposed one.
    owner = reactive_owner_new();
    EXPECT_TRUE(bar().empty()) << "disposing the contributing owner removes its items";
}

}  // namespace
}  // namespace toolbar_test
}  // namespace vuro::pieces
