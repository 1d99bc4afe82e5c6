// The About page and the settings stack that leads to it.
#include <map>

#include "settings_fixture.hpp"
#include "vuro/core/nav_records.hpp"
#include "vuro/core/toolbar.hpp"
#include "vuro/core/windows.hpp"
#include "vuro/settings/about_page.hpp"
#include "vuro/settings/card_row.hpp"
#include "vuro/settings/section_list.hpp"
#include "vuro/settings/settings_window.hpp"

namespace vuro::settings::testing {
namespace about_test {
namespace {

using AboutTest = SettingsTest;

// The line is built from the version with the build in parentheses after it. The loop covers an
// AboutInfo's own values; the block after it covers the fallback to the stored application
// description.
TEST_F(AboutTest, VersionLineFollowsVersionAndBuild) {
    struct Case {
        std::optional<std::string> version;
        std::optional<std::string> build;
        std::optional<std::string> line;
    };
    // An empty build counts the same as a missing one, so no empty parentheses appear. In the last
    // case a build alone gives no line, because the application description has no version yet
    // either.
    const Case cases[] = {
        {"2.0.0", "244", "Version 2.0.0 (244)"},
        {"2.0.0", "", "Version 2.0.0"},
        {"2.0.0", std::nullopt, "Version 2.0.0"},
        {std::nullopt, "244", std::nullopt},
    };
    for (const Case& c : cases) {
        AboutInfo about;
        about.version = c.version;
        about.build = c.build;
        // The formatted line carries isolation marks around its inserted values, so they are
        // stripped before comparing with plain text. A missing line stays nullopt and is compared
        // as such.
        const std::optional<std::string> line = about_version_line(about);
        EXPECT_EQ(line ? l10n_strip_isolation_marks(*line) : line, c.line) << c.version.value_or("none");
    }
    // Without a version of its own the line takes the running application's.
    AppDescription running = spec_app_default();
    running.version = "3.1";
    app_description_store(running);
    AboutInfo about;
    // Both fields are cleared so that 3.1 can come from nowhere but the stored description.
    about.version.reset();
    about.build.reset();
    const std::optional<std::string> line = about_version_line(about);
    EXPECT_EQ(line ? l10n_strip_isolation_marks(*line) : "none", "Version 3.1");
    running.version.reset();  // the description outlives the test
    app_description_store(std::move(running));
}

// Privacy and licenses are filled in while links and tagline are left out, so the page has to show
// the first two and skip the others.
TEST_F(AboutTest, PageShowsOnlyTheCardsItHasContentFor) {
    AboutInfo about;
    about.privacy.emplace("https://example.org/privacy");
    about.licenses = PieceText("MIT");
    const SharedPreferencesState state = owned([&] { return install(Preferences{}.about(std::move(about))); });
    mount(about_page(state));
    EXPECT_TRUE(tree_find_element("about_privacy").has_value());
    EXPECT_FALSE(tree_find_element("about_link:0").has_value());
    EXPECT_FALSE(tree_find_element("about_tagline").has_value());
    // The privacy entry is found by its element id above but is not a node of the card kind, so
    // with both texts given the count is still one.
    const auto cards = find_all(root, std::string(kCardKind));
    ASSERT_EQ(cards.size(), 1u) << "only the Licenses row";
}

TEST_F(AboutTest, TheTaglineWrapsInCentredLines) {
    // The About window is 320 wide; a French tagline ended in an ellipsis.
    std::map<NodeId, LabelProps> labels;
    // The observer has to be in place before the page is mounted, since it sees props only as
    // nodes are created. Nodes of other kinds yield no LabelProps and are not recorded.
    fake->create_observer = [&](std::string_view, const AnyBox& props, NodeId node) {
        if (const auto* label = props.get<LabelProps>()) labels[node] = *label;
    };
    AboutInfo about;
    about.tagline = PieceText("Un navigateur web rapide et respectueux de la vie privée.");
    const SharedPreferencesState state = owned([&] { return install(Preferences{}.about(std::move(about))); });
    mount(about_page(state));
    const std::optional<NodeId> tagline = tree_find_element("about_tagline");
    ASSERT_TRUE(tagline.has_value());
    // Checked first because operator[] would otherwise insert a default LabelProps for a node that
    // was not a label, and the failure below would mislead.
    ASSERT_TRUE(labels.contains(*tagline));
    EXPECT_EQ(labels[*tagline].wrap, 1);
    EXPECT_EQ(labels[*tagline].alignment, 1);
}

// Walks one window through its whole life: a section pushed and popped, About pushed, then Done.
// The navigation path and the mounted pages are compared after the steps, because the two must
// stay in agreement.
TEST_F(AboutTest, StackRootLeadsToAboutAndSectionsAndDoneClosesTheWindow) {
    AboutInfo about;
    about.name = PieceText("Pellix");
    const SharedPreferencesState state = owned([&] {
        return install(Preferences{}
                           .about(std::move(about))
                           .section(SettingsSection{.title = "One", .id = "one"})
                           .section(SettingsSection{.title = "Two", .id = "two"}));
    });
    open_settings_window(state);
    // The id is kept for the teardown at the end, when the window can no longer be looked up.
    const std::optional<NodeId> window = app_window_find_by_id(kPreferencesWindowId);
    ASSERT_TRUE(window.has_value());
    const NodeId stack = *tree_find_element("settings_stack");
    EXPECT_EQ(kind(stack), "vuro.nav");
    // A section's row has the element id "prefs_group:" followed by the section's id, and tapping
    // it appends that id to the path.
    send(*tree_find_element("prefs_group:two"), PieceEvent{PieceEvent::Tap{}});
    EXPECT_EQ(state->navigation_path.get_untracked(), (NavigationPath{std::string("two")}));
    EXPECT_EQ(find_all(stack, "vuro.nav_page").size(), 2u) << "the root list and the section's page";

    // The platform's back pops the stack and with it the state's path.
    send(stack, PieceEvent{PieceEvent::DismissRequest{0}});
    // An empty path means the root list, so one page is left on the stack.
    EXPECT_EQ(state->navigation_path.get_untracked(), NavigationPath{});
    EXPECT_EQ(find_all(stack, "vuro.nav_page").size(), 1u);

    // About is pushed as nullopt instead of a string, which keeps it apart from a section whatever
    // that section's id is.
    send(*tree_find_element("settings_about"), PieceEvent{PieceEvent::Tap{}});
    EXPECT_EQ(state->navigation_path.get_untracked(), (NavigationPath{std::nullopt}));
    EXPECT_TRUE(tree_find_element("about_name").has_value());

    // Done and the explicit close after it both ask for the same window to close, yet the toolkit
    // must receive a single call.
    ASSERT_TRUE(press_toolbar_item("settings_done"));
    render_close_preferences_window();  // a close already asked for is not asked again
    EXPECT_EQ(fake->calls_of("tk_close_window").size(), 1u);
    // A closing window is no longer found by id, so the fixture cannot end it.
    app_toolbar_forget_host(*window);
    app_window_teardown(*window);
}

// An AboutInfo without a name takes the application's name. The title is passed as a computed
// text, so changing the locale has to evaluate it again and send the new title to the native side.
TEST_F(AboutTest, TheSheetTitleNamesTheApplicationAndFollowsTheLocale) {
    AboutInfo unnamed;
    EXPECT_EQ(l10n_strip_isolation_marks(about_window_title(unnamed)), "About Pellix");
    const SharedPreferencesState state = owned([&] { return install(Preferences{}.about(std::move(unnamed))); });
    mount(
        about_window_content(PieceText::computed([state] { return about_window_title(*state->about); }), state, true));
    EXPECT_TRUE(tree_find_element("about_page").has_value());
    l10n_set_locale("fr");
    // The retitling runs as a reactive effect, so the queue is drained before the recorded updates
    // are read.
    reactive_drain();
    bool retitled = false;
    // Other navigation updates may be recorded too, so the loop looks for one matching title and
    // keeps the hit once found.
    for (const NavNodeUpdate& update : updates_of<NavNodeUpdate>())
        if (const auto* title = std::get_if<NavNodeUpdate::Title>(&update.value))
            retitled = retitled || l10n_strip_isolation_marks(title->text) == "À propos de Pellix";
    EXPECT_TRUE(retitled);
    EXPECT_TRUE(press_toolbar_item("about_done"));
}

// About and a text sub-page open as the main window's own windows, without
// the application's menu bar (About showed a second copy of it).
TEST_F(AboutTest, AboutAndSubPagesOpenWithoutTheMenuBar) {
    const SharedPreferencesState state = owned([&] { return install(Preferences{}.about(AboutInfo{})); });
    ASSERT_TRUE(open_about());
    open_page(state, "Licenses", [] { return pieces::box_piece(pieces::VerticalStack<>{}); });
    const auto opened = fake->calls_of("tk_open_window");
    // Stops here unless both windows were opened; with no recorded calls the loop below would pass
    // without checking anything.
    ASSERT_EQ(opened.size(), 2u);
    // The fake records a call as text with its result after the arrow, so this matches a last
    // argument of true.
    for (const std::string& call : opened) EXPECT_NE(call.find(", true) ->"), std::string::npos) << call;
}

// About is stored as the text "about" and read back as nullopt. The section id "About" differs
// only in its capital letter and must come back as a string, so the match has to be case
// sensitive.
TEST_F(AboutTest, StoredPathsNameTheAboutPage) {
    const NavigationPath path{std::nullopt, std::string("general"), std::string("About")};
    const std::vector<std::string> texts = render_collect_ids_or_about(path);
    EXPECT_EQ(texts, (std::vector<std::string>{"about", "general", "About"}));
    EXPECT_EQ(render_nav_path_from_texts(texts), path);
}

}  // namespace
}  // namespace about_test
}  // namespace vuro::settings::testing
