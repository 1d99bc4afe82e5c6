/*
 * Checks how menu items become tab-separated text, how key names become key codes, and what a
 * button click does with and without a menu provider. The text tests call tk_menu_text directly;
 * the button tests click a fake control, then look for a Pressed event or a shown context menu. A
 * provider is registered under the button's node, and the click asks it for items before a menu
 * opens. Locale and edit handlers outlive a single call, so the tests that change them reset them.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit_fixture.hpp"
#include "vuro/core/menu_actions.hpp"
#include "vuro/localization/locale.hpp"
#include "vuro/toolkit/command_bar_items.hpp"
#include "vuro/toolkit/menu_text.hpp"
#include "vuro/toolkit/toolkit_run.hpp"
#include "vuro/xaml/controls.h"
#include "vuro/xaml/fake_controls.hpp"

namespace vuro::testing {
namespace button_menu_test {
namespace {

MenuItem command(std::string title, std::uint64_t action) {
    MenuItem::Command c;
    c.title = std::move(title);
    c.action = action;
    return MenuItem{c};
}

// Fields run kind, action, role, key code, modifiers, enabled, title; R and A lines add a glyph
// and a checked state, with -1 for unset. Quit has a role but no action, so it becomes an R line,
// and its q is written as 81, the code of the capital letter.
TEST(MenuText, WritesTheFiveLineShapes) {
    MenuItem::Command quit;
    quit.role = MenuRole::Quit;
    quit.title = "Quit";
    quit.shortcut = MenuShortcut{"q", true};
    MenuItem::Command copy;  // a role with an action of its own acts as an action item of that role
    copy.role = MenuRole::Copy;
    copy.action = 9;
    copy.title = "Copy";
    MenuItem::Command mark;
    mark.title = "Tab\there\nand line";
    mark.action = 12;
    mark.enabled = false;
    mark.checked = true;
    mark.icon = MenuIcon{std::uint8_t{0}};
    // F5 gives 0x70 + 4 = 116, and the second and third flags together give 6; the first flag
    // alone is the 1 on Quit's line.
    mark.shortcut = MenuShortcut{"F5", false, true, true, false};
    MenuItem::Command pictured = std::get<MenuItem::Command>(command("Image", 13).value);
    pictured.icon = MenuIcon{std::string("star.png")};
    std::vector<MenuItem> items = {
        MenuItem{MenuItem::Submenu{"File", {MenuItem{quit}, MenuItem{MenuItem::Separator{}}, MenuItem{copy}}, {}}},
        MenuItem{mark},
        MenuItem{pictured},
    };
    // Starts non-empty to show that the text is appended to, not replaced.
    std::string text = "kept\n";
    tk_menu_text(items, text);
    const std::string glyph(tk_symbol_glyph(0));
    // With an empty glyph the comparison below could pass without the icon being written.
    ASSERT_FALSE(glyph.empty());
    EXPECT_EQ(text,
              "kept\n"
              "S\t0\t-1\t0\t0\t1\tFile\n"
              "R\t0\t8\t81\t1\t1\tQuit\t\t-1\n"
              "-\t0\t-1\t0\t0\t1\t\n"
              "A\t9\t1\t0\t0\t1\tCopy\t\t-1\n"
              "E\t0\t-1\t0\t0\t1\t\n"
              "A\t12\t-1\t116\t6\t0\tTab here and line\t" +
                  glyph +
                  "\t1\n"
                  "A\t13\t-1\t0\t0\t1\tImage\t\t-1\n");
}

// The items the core adds (Settings in the first menu, About in Help) carry
// a role and no title: they show the role's title, in the current language.
TEST(MenuText, UntitledRoleItemsShowTheirRolesTitle) {
    MenuItem::Command preferences;
    preferences.role = MenuRole::Preferences;
    preferences.action = 7;
    preferences.shortcut = MenuShortcut{",", true};
    MenuItem::Command about;
    about.role = MenuRole::About;
    about.action = 8;
    MenuItem::Command undo;
    undo.role = MenuRole::Undo;
    MenuItem::Command named = about;
    named.title = "About Pellix";
    const std::vector<MenuItem> items{MenuItem{preferences}, MenuItem{about}, MenuItem{undo}, MenuItem{named}};
    // Builds the text afresh on every call, so the same items pick up the locale set in between.
    const auto labels = [&] {
        std::string text;
        tk_menu_text(items, text);
        std::vector<std::string> found;
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = text.find('\n', start);
            std::string_view line(text.data() + start, end - start);
            // Six fields precede the title, and each pass cuts one off together with its tab.
            for (int field = 0; field < 6; ++field) line.remove_prefix(line.find('\t') + 1);
            found.emplace_back(line.substr(0, line.find('\t')));
            start = end + 1;
        }
        return found;
    };
    EXPECT_EQ(labels(), (std::vector<std::string>{"Preferences", "About", "Undo", "About Pellix"}));
    l10n_set_locale("fr");
    EXPECT_EQ(labels(), (std::vector<std::string>{"Préférences", "À propos", "Annuler", "About Pellix"}));
    // The locale is shared state; without this, later tests would see French titles.
    l10n_set_locale("en");
}

// The Edit menu's commands, its keys and the platform's edit requests all
// end at the native focus, in the native numbering (undo 4, redo 5).
TEST_F(ToolkitTest, TheEditCommandsReachTheNativeFocus) {
    tk_install_edit_handlers();
    xaml::fake::clear_calls();
    app_menu_action_invoke(app_edit_command_action(1));
    app_dispatch_edit_command(3);
    EXPECT_TRUE(app_dispatch_undo_redo(1));
    EXPECT_EQ(xaml::fake::calls(), (std::vector<std::string>{"vuro_xaml_edit_command(1)", "vuro_xaml_edit_command(3)",
                                                             "vuro_xaml_edit_command(5)"}));
    app_set_edit_command_handler({});
    app_set_undo_redo_handler({});
}

// Zero means no key code. Letters and function keys ignore case, and F1 to F24 count up from 0x70,
// so f24 is 0x70 + 23 = 0x87 and F25 falls outside. A lone F is the letter.
TEST(MenuText, KeyCodes) {
    struct Case {
        const char* key;
        std::int32_t code;
    };
    for (const Case& c :
         {Case{"a", 0x41}, Case{"Z", 0x5A}, Case{"7", 0x37}, Case{"F1", 0x70}, Case{"f24", 0x87}, Case{"F25", 0},
          Case{"F", 0x46}, Case{"Fx", 0}, Case{"Enter", 0x0D}, Case{"pagedown", 0x22}, Case{",", 0xBC}, Case{"+", 0xBB},
          Case{"[", 0xDB}, Case{"]", 0xDD}, Case{"\\", 0xDC}, Case{"", 0}, Case{"é", 0}, Case{"Hyper", 0}}) {
        EXPECT_EQ(tk_menu_key_code(c.key), c.code) << c.key;
    }
}

// A provider that answers the items it is given and may act on the button's
// entry while it runs, as program code can.
struct Provider : MenuProvider {
    std::vector<MenuItem> items;
    std::function<void()> meanwhile;
    std::vector<MenuItem> menu_items() override {
        // Runs before the items are copied out, so the hook can change the entry after the click
        // has begun but before a menu exists.
        if (meanwhile) meanwhile();
        return items;
    }
};

class ButtonMenu : public ToolkitTest {
protected:
    ButtonMenu() { button = vuro_xaml_button_new("Go", node, &tk_on_button_click); }

    const std::uint64_t node = 17;
    VuroXamlHandle button = nullptr;
    // The fixture's own reference keeps the provider alive when a test removes its entry in the
    // middle of menu_items.
    std::shared_ptr<Provider> provider = std::make_shared<Provider>();
};

TEST_F(ButtonMenu, APlainButtonReportsAPress) {
    xaml::fake::user_click(button);
    only_event<PieceEvent::Pressed>(node);
    EXPECT_TRUE(xaml::fake::shown_context_menus().empty());
}

TEST_F(ButtonMenu, AButtonWithAProviderShowsItsMenuInstead) {
    provider->items = {command("Open", 4)};
    tk_menu_provider_set(node, button, provider);
    xaml::fake::user_click(button);
    EXPECT_TRUE(events.empty());
    ASSERT_EQ(xaml::fake::shown_context_menus().size(), 1u);
    EXPECT_EQ(xaml::fake::shown_context_menus()[0].second, "A\t4\t-1\t0\t0\t1\tOpen\t\t-1\n");
}

// The entry is kept per node and names one button, and both buttons here use node 17. The second
// click moves the entry to the other button, so the third has to click that one to reach the
// provider, which then removes the entry.
TEST_F(ButtonMenu, NothingOpensForAnEmptyMenuOrAnEntryChangedMeanwhile) {
    tk_menu_provider_set(node, button, provider);
    xaml::fake::user_click(button);  // no items

    provider->items = {command("Open", 4)};
    VuroXamlHandle other = vuro_xaml_button_new("Other", node, &tk_on_button_click);
    provider->meanwhile = [&] { tk_menu_provider_set(node, other, provider); };
    xaml::fake::user_click(button);
    provider->meanwhile = [&] { tk_menu_provider_remove(node); };
    xaml::fake::user_click(other);

    EXPECT_TRUE(xaml::fake::shown_context_menus().empty());
    EXPECT_TRUE(events.empty());
}

TEST_F(ButtonMenu, AStopInsideTheProviderIsContained) {
    provider->meanwhile = [] { panic("menu went away"); };
    // With an item present, an empty list can't be the reason that no menu opens.
    provider->items = {command("Open", 4)};
    tk_menu_provider_set(node, button, provider);
    xaml::fake::user_click(button);
    EXPECT_TRUE(xaml::fake::shown_context_menus().empty());
    EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace button_menu_test
}  // namespace vuro::testing
