// Menus as pieces write them, converted to the core's entries, and the menu
// bar kept current from a source.
#include <string>
#include <vector>

#include "pieces_fixture.hpp"
#include "vuro/core/menu.hpp"
#include "vuro/core/menu_actions.hpp"
#include "vuro/pieces/menus/menu_bar.hpp"
#include "vuro/pieces/menus/piece_menu_item.hpp"

namespace vuro::pieces {
namespace piece_menus_test {
namespace {

using testing::PiecesTest;

class PieceMenusTest : public PiecesTest {
protected:
    // This runs before the base fixture's destructor, so the bar is uninstalled while the tree and
    // the test's owner still exist. Storing an empty bar keeps this test's entries from reaching
    // the next one.
    ~PieceMenusTest() override {
        piece_menu_bar_uninstall();
        app_menu_bar_store({});
    }
    static const MenuItem::Command& command(const MenuItem& item) { return std::get<MenuItem::Command>(item.value); }
    // The size of the thread's action table.
    static std::size_t live_actions() {
        std::size_t live = 0;
        // Tries each id from 1 up to the next one to be given out and counts those that still
        // resolve. Removed actions leave gaps, so the ids alone would not give the number.
        for (std::uint64_t id = 1, end = app_action_id_next(); id < end; ++id)
            live += app_menu_action_lookup(id) ? 1 : 0;
        return live;
    }
    std::vector<MenuItem> convert(PieceMenuItems entries) {
        // Converting registers the entries' actions with the current owner, so they stay valid
        // until the test's owner is disposed.
        return with_owner(owner, [&] { return piece_menu_items_to_model_default(std::move(entries)); });
    }
};

PieceMenuItem with_role(PieceMenuItem entry, MenuRole role) {
    entry.role = role;
    return entry;
}

TEST_F(PieceMenusTest, RolesFillInWhatTheEntryLeftOut) {
    // The key and its modifiers differ from those of Copy, so the check below can tell which of
    // the two was used.
    MenuShortcut own_key{"k", false, true, false, false};
    const auto items = convert({
        piece_menu_role_item(MenuRole::Copy),
        with_role(piece_menu_item_set_shortcut(piece_menu_item("Duplicate", [] {}), own_key), MenuRole::Copy),
        piece_menu_role_item(MenuRole::Redo),
        piece_menu_role_item(MenuRole::NewWindow),
        piece_menu_role_item(MenuRole::Delete),
    });
    ASSERT_EQ(items.size(), 5u);

    EXPECT_EQ(command(items[0]).title, "Copy");
    EXPECT_EQ(command(items[0]).shortcut, (MenuShortcut{"c", true, false, false, false}));
    // The role supplies a ready action shared by its id, and does not register a new one for this
    // entry.
    EXPECT_EQ(command(items[0]).action, app_edit_command_action(1));
    EXPECT_EQ(command(items[0]).role, MenuRole::Copy);

    // An entry's own title and key win; an action of its own also wins.
    EXPECT_EQ(command(items[1]).title, "Duplicate");
    EXPECT_EQ(command(items[1]).shortcut, own_key);
    EXPECT_NE(command(items[1]).action, app_edit_command_action(1));

    EXPECT_EQ(command(items[2]).shortcut, (MenuShortcut{"z", true, true, false, false}));
    EXPECT_EQ(command(items[2]).action, app_undo_redo_action(1));

    EXPECT_FALSE(command(items[3]).enabled) << "nobody offers New Window";
    // An id of 0 stands for no action. New Window has nothing to run here, so the entry is also
    // disabled.
    EXPECT_EQ(command(items[3]).action, 0u);

    EXPECT_EQ(command(items[4]).title, "Delete");
    EXPECT_EQ(command(items[4]).action, 0u);
    // Delete's role fills in the title only; shortcut and action stay empty.
    EXPECT_FALSE(command(items[4]).shortcut);
}

TEST_F(PieceMenusTest, FlagsTitlesSubmenusAndSeparatorsConvertOnce) {
    const auto enabled = signal(false);
    bool ran = false;
    PieceMenuItem checked = piece_menu_item(PieceText::computed([] { return std::string("Live"); }), [] {});
    checked.checked = PieceFlag(false);
    // The flag is a function over a signal. The converted entry holds the plain value it had
    // during conversion, here false.
    checked.enabled = FlagFn([enabled] { return enabled.get(); });
    // The separator mark outweighs the title and the action, both of which are dropped.
    PieceMenuItem separator = piece_menu_item("ignored", [&] { ran = true; });
    separator.separator = true;
    // The empty title and the role are combined on purpose: a command would take its title from
    // the role, but a submenu keeps the empty one.
    PieceMenuItem help = with_role(piece_submenu("", {piece_menu_item("Inner", [] {})}), MenuRole::About);
    help.submenu_kind = StandardMenu::Help;

    const auto items = convert({checked, separator, help, piece_menu_item("Plain", {})});
    EXPECT_EQ(command(items[0]).title, "Live");
    EXPECT_EQ(command(items[0]).checked, false);
    EXPECT_FALSE(command(items[0]).enabled);
    EXPECT_TRUE(std::holds_alternative<MenuItem::Separator>(items[1].value));
    const auto& submenu = std::get<MenuItem::Submenu>(items[2].value);
    EXPECT_EQ(submenu.title, "") << "a submenu never takes a role's title";
    EXPECT_EQ(submenu.kind, StandardMenu::Help);
    EXPECT_EQ(command(submenu.children[0]).title, "Inner");
    // An entry without a check state stays nullopt, which is distinct from the false of an entry
    // that can be checked but is not.
    EXPECT_EQ(command(items[3]).checked, std::nullopt);
    EXPECT_FALSE(ran);
}

TEST_F(PieceMenusTest, OwnedRegistrationsEndWithTheirOwner) {
    int runs = 0;
    const PieceMenuItems menu{piece_menu_item("Go", [&] { runs += 1; })};
    const OwnerKey first = with_owner(owner, [] { return reactive_owner_new(); });
    const OwnerKey second = with_owner(owner, [] { return reactive_owner_new(); });
    // The same menu is converted under two owners, and each conversion registers an action with an
    // id of its own.
    const auto a = with_owner(first, [&] { return piece_menu_items_to_model_default(menu); });
    const auto b = with_owner(second, [&] { return piece_menu_items_to_model_default(menu); });
    const std::uint64_t id_a = command(a[0]).action;
    const std::uint64_t id_b = command(b[0]).action;
    EXPECT_NE(id_a, id_b);
    reactive_owner_dispose(first);
    // Disposing the first owner removes its registration only. The second id still resolves and
    // runs the shared closure once.
    EXPECT_FALSE(app_menu_action_lookup(id_a));
    ASSERT_TRUE(app_menu_action_lookup(id_b));
    app_menu_action_invoke(id_b);
    EXPECT_EQ(runs, 1);
}

TEST_F(PieceMenusTest, MenuBarReinstallsOnlyWhenItsShapeChanges) {
    const auto title = signal(std::string("Open"));
    const auto generation = signal(0);
    std::vector<int> ran;
    // The source reads both signals, so a change to either runs it again. The closure keeps the
    // generation by value, so the number it records tells which run produced it.
    piece_menu_bar_install(SharedFn<PieceMenuItems()>([&, title, generation] {
        const int now = generation.get();
        return PieceMenuItems{
            piece_submenu("File", {piece_menu_item(title.get(), [&ran, now] { ran.push_back(now); })})};
    }));
    // Installing may reach the backend more than once, so later counts are compared with this one
    // and not with a fixed number.
    const std::size_t installs = fake->calls_of("tk_set_menu_bar").size();
    ASSERT_GE(installs, 1u);
    const auto ids = app_menu_items_action_ids(app_menu_bar_snapshot());
    ASSERT_FALSE(ids.empty());

    // Same shape, new closures: nothing is sent, the installed id runs the newest closure.
    const std::size_t actions = live_actions();
    for (int i = 1; i <= 3; ++i) set(generation, i);
    EXPECT_EQ(fake->calls_of("tk_set_menu_bar").size(), installs);
    // Three newer closures have passed through by now. An unchanged count shows that they replaced
    // the old one and did not pile up in the action table.
    EXPECT_EQ(live_actions(), actions);
    EXPECT_EQ(app_menu_items_action_ids(app_menu_bar_snapshot()), ids);
    app_menu_action_invoke(ids.back());
    EXPECT_EQ(ran, std::vector<int>{3});

    set(title, std::string("Open…"));
    // The title is part of the shape, so this change sends the bar once more and retires the old
    // ids.
    EXPECT_EQ(fake->calls_of("tk_set_menu_bar").size(), installs + 1);
    EXPECT_FALSE(app_menu_action_lookup(ids.back())) << "the replaced bar's action is removed";
}

}  // namespace
}  // namespace piece_menus_test
}  // namespace vuro::pieces
