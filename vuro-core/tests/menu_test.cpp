/*
 * Tests for how an application's menus are merged with the default ones, and how commands reach
 * numbered actions. The helpers build menu trees and flatten them to short strings, so that a
 * whole bar fits one expectation. The fixture installs a fake tree whose call log shows whether
 * the native bar was set again. Most tests register an action, compose or install a bar, then look
 * at the result, at the action lookup or at what invoking an id does. Menu state lives outside the
 * fixture, so it has to be reset before each test.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host_fixture.hpp"
#include "vuro/base/log.hpp"
#include "vuro/core/core_registries.hpp"
#include "vuro/core/launcher.hpp"
#include "vuro/core/menu.hpp"
#include "vuro/core/menu_actions.hpp"
#include "vuro/core/open_url.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro {
namespace menu_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// An action of 0 stands for no bound action. Tests pass it for commands that are never invoked, or
// that should be given a standard id when the bar is installed.
MenuItem command(std::string title, std::uint64_t action = 0, std::optional<MenuRole> role = std::nullopt) {
    MenuItem::Command item;
    item.title = std::move(title);
    item.action = action;
    item.role = role;
    return MenuItem{item};
}
// The kind tag lets a menu take a standard place whatever its title says; without it the title
// alone decides.
MenuItem submenu(std::string title, std::vector<MenuItem> children, std::optional<StandardMenu> kind = std::nullopt) {
    return MenuItem{MenuItem::Submenu{std::move(title), std::move(children), kind}};
}
MenuItem separator() { return MenuItem{MenuItem::Separator{}}; }

// Both accessors throw std::bad_variant_access when the item holds something else, so a bar of the
// wrong shape fails the test. The result refers into the item, which has to outlive it.
const MenuItem::Submenu& as_submenu(const MenuItem& item) { return std::get<MenuItem::Submenu>(item.value); }
const MenuItem::Command& as_command(const MenuItem& item) { return std::get<MenuItem::Command>(item.value); }

// One line per entry: a submenu's title and child count, or a command's title
// (its role number when untitled), or "-".
std::vector<std::string> outline(const std::vector<MenuItem>& bar) {
    // An untitled command without a role gives an empty string, so it still takes up its place in
    // the list.
    std::vector<std::string> lines;
    for (const MenuItem& item : bar) {
        if (const auto* menu = std::get_if<MenuItem::Submenu>(&item.value))
            lines.push_back(menu->title + "/" + std::to_string(menu->children.size()));
        else if (const auto* cmd = std::get_if<MenuItem::Command>(&item.value))
            lines.push_back(cmd->title.empty() && cmd->role ? "role " + std::to_string(static_cast<int>(*cmd->role))
                                                            : cmd->title);
        else
            lines.push_back("-");
    }
    return lines;
}

// Separators are skipped, but every command in the menu must have a role: the optional is
// dereferenced without a check. Use it only on menus made up of standard commands.
std::vector<MenuRole> roles_of(const MenuItem& menu) {
    std::vector<MenuRole> roles;
    for (const MenuItem& child : as_submenu(menu).children)
        if (const auto* cmd = std::get_if<MenuItem::Command>(&child.value)) roles.push_back(*cmd->role);
    return roles;
}

class MenuTest : public ::testing::Test {
protected:
    // The bar, the used actions and the standard ids are reached through free functions, so what
    // one test leaves there would be seen by the next. Setting an id to 0 withdraws that standard
    // command; a test that needs one offers it again itself.
    MenuTest() {
        fake = testing::install_fake_tree();
        fake->clear_calls();  // installing reads the appearance; the tests watch menu calls only
        app_menu_bar_store({});
        app_menu_used_actions_store({});
        for (MenuRole role : {MenuRole::About, MenuRole::Preferences, MenuRole::CheckForUpdates, MenuRole::NewWindow})
            app_menu_set_standard_id(role, 0);
    }
    ~MenuTest() override { tree_install(nullptr); }

    // The handler holds a reference to the counter, so the counter must live for as long as the
    // action can still be invoked.
    std::uint64_t counting_action(int& count) {
        return app_menu_action_register([&count] { ++count; });
    }

    FakeBackend* fake = nullptr;
};

// The 8 in "Edit/8" is seven role commands plus the separator between Redo and Cut, which is why
// that separator is looked for at index 2 while the list of roles leaves it out.
TEST_F(MenuTest, DefaultBarPerStyle) {
    struct Case {
        MenuBarStyle style;
        std::vector<std::string> bar;
    };
    const std::vector<Case> cases = {
        {MenuBarStyle::Desktop, {"Edit/8", "View/1", "Help/1"}},
        {MenuBarStyle::Help, {"Edit/8", "View/1", "Help/1"}},
        {MenuBarStyle::ExtraHelp, {"Edit/8", "View/1", "Help/1"}},
        // Window has no default; Help without About is empty but present.
        {MenuBarStyle::WindowHelp, {"Edit/8", "View/1", "Help/0"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outline(app_menu_bar_compose({}, c.style)), c.bar) << static_cast<int>(c.style);

    const std::vector<MenuItem> bar = app_menu_bar_compose({}, MenuBarStyle::Desktop);
    EXPECT_THAT(roles_of(bar[0]), ElementsAre(MenuRole::Undo, MenuRole::Redo, MenuRole::Cut, MenuRole::Copy,
                                              MenuRole::Paste, MenuRole::Delete, MenuRole::SelectAll));
    EXPECT_EQ(as_submenu(bar[0]).children[2], separator());
    EXPECT_EQ(as_submenu(bar[0]).kind, std::nullopt);
    EXPECT_THAT(roles_of(bar[1]), ElementsAre(MenuRole::Fullscreen));
    EXPECT_EQ(as_command(as_submenu(bar[2]).children[0]).action, 0u);  // no About offered

    // No handler is registered under 41 or 42. Composing only copies the ids into the commands, so
    // any two different numbers show which command got which id.
    app_menu_set_standard_id(MenuRole::About, 41);
    app_menu_set_standard_id(MenuRole::CheckForUpdates, 42);
    const MenuItem help = app_menu_bar_compose({}, MenuBarStyle::Desktop).back();
    EXPECT_THAT(roles_of(help), ElementsAre(MenuRole::About, MenuRole::CheckForUpdates));
    EXPECT_EQ(as_command(as_submenu(help).children[1]).action, 42u);
}

TEST_F(MenuTest, ApplicationMenusTakeTheirStandardPlaces) {
    // The title " &eDIT " compares equal to "edit", so that menu takes the Edit place with its own
    // title unchanged. "Layout" takes the View place through its tag. "Tools", "Top" and the
    // second "edit" follow in the order given, then comes the default Help, as no menu here claims
    // that place.
    const std::vector<MenuItem> bar = app_menu_bar_compose(
        {
            submenu("Tools", {command("Run")}),
            submenu("Layout", {command("Zoom")}, StandardMenu::View),
            command("Top"),
            submenu(" &eDIT ", {command("Mine")}),
            submenu("edit", {command("Second")}),
            submenu("Later view", {}, StandardMenu::View),
        },
        MenuBarStyle::Desktop);
    // The matching title replaces the default Edit (only the first match);
    // a tagged menu wins over the default; a second View goes last.
    EXPECT_EQ(outline(bar), (std::vector<std::string>{" &eDIT /1", "Layout/1", "Tools/1", "Top", "edit/1", "Help/1",
                                                      "Later view/0"}));
}

// The access key mark and outer white space are dropped before comparing, and case is folded
// beyond ASCII, as the accented E shows. Space inside a title still counts, so "Ed it" is a
// different title.
TEST_F(MenuTest, TitlesCompareWithoutAccessKeysCaseOrOuterSpace) {
    EXPECT_TRUE(app_menu_titles_match("&Edit ", "edit"));
    EXPECT_TRUE(app_menu_titles_match("\u00c9DITION", "\u00e9dition"));
    EXPECT_FALSE(app_menu_titles_match("Ed it", "edit"));
    EXPECT_EQ(app_menu_title_normalize("  F&ile\t"), "file");
}

TEST_F(MenuTest, PreferencesJoinTheFirstSubmenuOrBindAnExistingCommand) {
    app_menu_set_standard_id(MenuRole::Preferences, app_menu_action_register([] {}));
    const std::uint64_t preferences = app_menu_standard_id(MenuRole::Preferences);

    // No command here has the Preferences role, so the first submenu gets a separator and a new
    // command: 1 child becomes 3. The second submenu is left alone.
    app_menu_bar_install({submenu("File", {command("Open", 0)}), submenu("Edit", {command("Find", 0)})});
    std::vector<MenuItem> model = app_menu_bar_snapshot();
    ASSERT_THAT(as_submenu(model[0]).children, SizeIs(3));
    EXPECT_EQ(as_submenu(model[0]).children[1], separator());
    // This refers into the model, so it must not be read once the model is assigned again further
    // down.
    const MenuItem::Command& added = as_command(as_submenu(model[0]).children[2]);
    EXPECT_EQ(added.role, MenuRole::Preferences);
    EXPECT_EQ(added.action, preferences);
    EXPECT_EQ(added.shortcut, (MenuShortcut{",", true, false, false, false}));
    EXPECT_THAT(as_submenu(model[1]).children, SizeIs(1));

    // Now a command with the role exists, in the second submenu. It gets the id in place of its 0,
    // and nothing is added to the first submenu, which stays empty.
    app_menu_bar_install({submenu("File", {}), submenu("View", {command("", 0, MenuRole::Preferences)})});
    model = app_menu_bar_snapshot();
    EXPECT_THAT(as_submenu(model[0]).children, IsEmpty());
    EXPECT_EQ(as_command(as_submenu(model[1]).children[0]).action, preferences);
}

TEST_F(MenuTest, AboutGoesToAHelpMenuFoundByKindOrExactTitle) {
    app_menu_set_standard_id(MenuRole::About, app_menu_action_register([] {}));
    struct Case {
        MenuItem help;
        std::size_t children_after;
    };
    // The tagged menu is found although its title is different. Lowercase "help" is not found, so
    // this search is stricter than the title comparison used for composing, which ignores case.
    const std::vector<Case> cases = {
        {submenu("Assistance", {}, StandardMenu::Help), 1},
        {submenu("Help", {}), 1},
        {submenu("help", {}), 0},  // the exact current title only
    };
    for (const Case& c : cases) {
        app_menu_bar_install({submenu("File", {}), c.help});
        EXPECT_THAT(as_submenu(app_menu_bar_snapshot()[1]).children, SizeIs(c.children_after))
            << as_submenu(c.help).title;
    }
}

TEST_F(MenuTest, ReinstallingTheSameStructureKeepsTheNativeBarAndOldIds) {
    int first = 0, second = 0;
    const std::uint64_t old_id = counting_action(first);
    app_menu_bar_install({submenu("File", {command("Open", old_id)})});
    ASSERT_THAT(fake->calls_of("tk_set_menu_bar"), SizeIs(1));

    // The second bar differs from the first only in its action id, which does not count as a
    // change of structure. The new handler moves under the old id, so a native item that still
    // sends the old id runs the new handler.
    const std::uint64_t new_id = counting_action(second);
    app_menu_bar_install({submenu("File", {command("Open", new_id)})});
    EXPECT_THAT(fake->calls_of("tk_set_menu_bar"), SizeIs(1));
    EXPECT_EQ(as_command(as_submenu(app_menu_bar_snapshot()[0]).children[0]).action, old_id);
    EXPECT_FALSE(app_menu_action_lookup(new_id));  // moved, not leaked

    app_menu_action_invoke(old_id);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(MenuTest, ARemovedCommandLosesItsActionButStandardCommandsStay) {
    int opened = 0;
    const std::uint64_t open = counting_action(opened);
    // Edit command actions are standing ones: asking again for the same command gives the same id,
    // even after a bar that used it has been replaced.
    const std::uint64_t copy = app_edit_command_action(1);
    app_menu_bar_install({submenu("File", {command("Open", open), command("Copy", copy)})});
    app_menu_bar_install({submenu("File", {command("Close", 0)})});
    EXPECT_THAT(fake->calls_of("tk_set_menu_bar"), SizeIs(2));
    EXPECT_FALSE(app_menu_action_lookup(open));
    EXPECT_TRUE(app_menu_action_lookup(copy));
    EXPECT_EQ(app_edit_command_action(1), copy);

    // The capture has to exist before the invoke, or the warning would be missed. Invoking a
    // dropped id logs and returns; it does not run the old handler.
    LogCapture logs;
    app_menu_action_invoke(open);
    EXPECT_TRUE(logs.contains("menu action " + std::to_string(open) +
                              " has no handler — the build that registered it was disposed"));
    EXPECT_EQ(opened, 0);
}

TEST_F(MenuTest, EditAndUndoActionsForwardToTheInstalledHandlers) {
    // With no handler installed, invoking the action does nothing, while dispatching directly
    // reports false.
    std::vector<std::string> seen;
    app_menu_action_invoke(app_undo_redo_action(0));  // no handler yet: nothing happens
    EXPECT_FALSE(app_dispatch_undo_redo(1));
    app_set_edit_command_handler([&](std::uint8_t c) { seen.push_back("edit " + std::to_string(c)); });
    app_set_undo_redo_handler([&](std::uint8_t c) { seen.push_back("undo " + std::to_string(c)); });
    app_menu_action_invoke(app_edit_command_action(2));
    app_menu_action_invoke(app_undo_redo_action(1));
    EXPECT_THAT(seen, ElementsAre("edit 2", "undo 1"));
    // Both handlers refer to the local list, so they are taken out before it goes out of scope.
    app_set_edit_command_handler({});
    app_set_undo_redo_handler({});
}

TEST_F(MenuTest, ScopedActionsGoWithTheirOwner) {
    // The action belongs to the owner that is current while it is registered, hence the
    // registration inside with_owner. Disposing that owner drops the action without an unregister
    // call.
    const OwnerKey owner = reactive_owner_new();
    const std::uint64_t id = with_owner(owner, [] { return app_menu_action_register_scoped([] {}); });
    EXPECT_TRUE(app_menu_action_lookup(id));
    reactive_owner_dispose(owner);
    EXPECT_FALSE(app_menu_action_lookup(id));
}

TEST_F(MenuTest, QueuedMenuActionsReachTheirHandler) {
    int runs = 0;
    const std::uint64_t id = counting_action(runs);
    // The event names no node; the action id alone finds the handler. The tree is not in use here,
    // so the handler has run by the time the post returns.
    tree_post_node_event(kNoNodePacked, PieceEvent::MenuAction{id});
    EXPECT_EQ(runs, 1);
}

class LauncherTest : public MenuTest {
protected:
    // This runs before the base destructor takes the tree away, so open requests are drained and
    // URL handlers removed while the tree is still installed.
    ~LauncherTest() override {
        tree_drain_open_requests();
        tree_core_state().url_handlers.borrow_mut()->clear();
    }
};

TEST_F(LauncherTest, ShortcutsShareOneActionPerTargetAndPostTheirTarget) {
    // Two shortcuts with different titles but the same target give two items with one action id,
    // because ids go by target. That also keeps the ids unchanged when the items are built again.
    app_launcher_add_shortcut("vuro://reading", "Reading list");
    app_launcher_add_shortcut("vuro://reading", "Again");
    const std::vector<MenuItem> items = app_shortcut_menu_items();
    ASSERT_THAT(items, SizeIs(2));
    EXPECT_EQ(as_command(items[0]).action, as_command(items[1]).action);
    EXPECT_EQ(as_command(items[0]).element_id, "shortcut:vuro://reading");
    EXPECT_EQ(app_shortcut_menu_items(), items);  // built again: the same ids

    std::vector<std::string> opened;
    app_register_url_handler([&](std::string_view url) {
        opened.emplace_back(url);
        return true;
    });
    // Invoking the action queues the target; the URL handler is given it when the open requests
    // are drained.
    app_menu_action_invoke(as_command(items[0]).action);
    tree_drain_open_requests();
    EXPECT_THAT(opened, ElementsAre("vuro://reading"));
}

}  // namespace
}  // namespace menu_test
}  // namespace vuro
