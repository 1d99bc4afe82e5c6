// Installing the settings model and opening its windows, sections and pages.
#include "settings_fixture.hpp"
#include "vuro/core/windows.hpp"
#include "vuro/pieces/navigation/settings_pages.hpp"
#include "vuro/settings/general_section.hpp"
#include "vuro/settings/settings_surface.hpp"
#include "vuro/settings/settings_window.hpp"

namespace vuro::settings::testing {
namespace surface_test {
namespace {

// Makes a section whose title equals its id. Members are initialized in the order written, so the
// title copies the text before the id takes it by move; the other way round the title would be
// built from a moved-from string.
SettingsSection section(std::string id, std::int32_t order = 0) {
    return SettingsSection{.title = PieceText(id), .id = std::move(id), .order = order};
}

// Counts how often the hidden provider is asked. The increment makes its answer true, so if that
// provider is missing from the result, exclusion is the reason and not availability.
int g_hidden_asked = 0;
const SettingsProvider kFive{"five", [] { return true; }, [] { return section("five"); }, nullptr, 5};
const SettingsProvider kMinus{"minus", [] { return true; }, [] { return section("minus"); }, nullptr, -1};
// Ties with "five" on order 5 under a different id, so the two can show whether equal orders keep
// their sequence.
const SettingsProvider kFiveAgain{"five-again", [] { return true; }, [] { return section("five-again"); }, nullptr, 5};
const SettingsProvider kHidden{"hidden", [] { return ++g_hidden_asked > 0; }, [] { return section("hidden"); }, nullptr,
                               0};
const SettingsProvider kUnavailable{"gone", [] { return false; }, [] { return section("gone"); }, nullptr, 0};

// Reduces the collected sections to their ids, in the order held, for comparing as one list.
std::vector<std::string> ids(const PreferencesState& state) {
    std::vector<std::string> out;
    for (const SettingsSection& s : state.sections) out.push_back(s.id);
    return out;
}

class SurfaceTest : public SettingsTest {
protected:
    // Registered providers are not part of what the base fixture resets, so they are cleared here
    // to keep them out of later tests.
    ~SurfaceTest() override { settings_register_providers({}); }
};

TEST_F(SurfaceTest, ProvidersAreCollectedOnceFilteredAndSortedStably) {
    const SettingsProvider* registered[] = {&kFive, &kMinus, &kHidden};
    settings_register_providers(registered);
    Preferences model = Preferences{}.section(section("app-a")).section(section("app-b"));
    // Lists "five" a second time and after "five-again", yet the result has it once and ahead:
    // registered providers are gathered before the extra ones, and the repeated id is dropped.
    model.extra_providers = {&kFiveAgain, &kFive, &kUnavailable};
    model.excluded_provider_ids = {"hidden"};
    const SharedPreferencesState state = owned([&] { return install(std::move(model)); });
    // Sorted by order: -1 for "minus", 0 for the two sections of the app, then 5 for the two that
    // tie. Equal orders stay in the sequence they were gathered.
    EXPECT_EQ(ids(*state), (std::vector<std::string>{"minus", "app-a", "app-b", "five", "five-again"}));
    EXPECT_EQ(g_hidden_asked, 0) << "an excluded provider is never asked whether it is available";
}

// Relies on the fixture's destructor having forgotten the surface an earlier test installed.
TEST_F(SurfaceTest, OpenBeforeInstallAnswersFalse) {
    EXPECT_FALSE(open());
    EXPECT_FALSE(open_section("general"));
}

TEST_F(SurfaceTest, SectionsOpenByTheirFirstPathSegmentWhenVisible) {
    SettingsSection hidden = section("secret");
    // The section is still part of the installed model; its condition just answers false, which is
    // a different case from an id nobody registered.
    hidden.visible = [] { return false; };
    const SharedPreferencesState state = owned(
        [&] { return install(Preferences{}.section(section("general")).section(section("privacy")).section(hidden)); });
    // What follows the slash does not take part in choosing the section: "privacy/cookies" selects
    // "privacy".
    EXPECT_TRUE(open_section("privacy/cookies"));
    EXPECT_EQ(state->selected_section.get_untracked(), "privacy");
    EXPECT_TRUE(app_window_find_by_id(kPreferencesWindowId).has_value());
    EXPECT_FALSE(open_section("secret"));
    EXPECT_FALSE(open_section("nowhere"));
    EXPECT_EQ(section_title(PathEntry{"secret"}), "secret");
    EXPECT_EQ(section_title(PathEntry{"privacy"}), "privacy");
    // A sub-page entry carries its title after "page:", so the title is what remains without the
    // prefix. No entry at all stands for the about page.
    EXPECT_EQ(section_title(PathEntry{"page:Licenses"}), "Licenses");
    EXPECT_EQ(section_title(std::nullopt), "About");
}

TEST_F(SurfaceTest, ASubPageOpensInItsOwnWindowAndALaterBuilderReplacesTheFirst) {
    const SharedPreferencesState state = owned([] { return install(Preferences{}.section(section("general"))); });
    // Windows outlive a test's tree, so each run opens a title of its own.
    static int run = 0;
    const std::string title = "Licenses" + std::to_string(++run);
    // The builders hold references to these counters and are kept beyond the open_page calls, so
    // the counters are declared in the test's outer scope.
    int first = 0;
    int second = 0;
    owned([&] {
        open_page(state, title, [&first] {
            ++first;
            return pieces::box_piece(pieces::VerticalStack<>{});
        });
    });
    const auto window = app_window_find_by_id("vuro.settings." + title);
    ASSERT_TRUE(window.has_value());
    // Opening the same title again finds the window there and does not rebuild its content, so
    // neither counter moves. What changes is the builder stored under the title, and calling that
    // one directly is what raises the second counter.
    owned([&] {
        open_page(state, title, [&second] {
            ++second;
            return pieces::box_piece(pieces::VerticalStack<>{});
        });
    });
    EXPECT_EQ(app_window_find_by_id("vuro.settings." + title), window) << "the same window is activated";
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    (*settings_page_builder(title))();
    EXPECT_EQ(second, 1);
}

TEST_F(SurfaceTest, TheOpenWindowsTitleFollowsTheLanguage) {
    owned([] { return install(Preferences{}.section(section("general"))); });
    ASSERT_TRUE(owned([] { return open(); }));
    reactive_drain();
    l10n_set_locale("fr");
    reactive_drain();
    // Read while French is still current, because switching back would add an English title at the
    // end. English returns before the assertions, since a failed ASSERT leaves the test at once.
    const std::vector<std::string> titles = fake->calls_of("tk_set_window_title");
    l10n_set_locale("en");
    ASSERT_FALSE(titles.empty());
    // Looks for the title inside the recorded call instead of comparing the whole text.
    EXPECT_NE(titles.back().find("Paramètres"), std::string::npos) << titles.back();
}

TEST_F(SurfaceTest, ASubPageWindowFollowsTheLanguageAndIsTheOneOpenedUnderItsNewTitle) {
    const SharedPreferencesState state = owned([] { return install(Preferences{}.section(section("general"))); });
    // Opens the page under a localized message and not fixed text, so the same call yields
    // "Language" in English and "Langue" in French.
    const auto open_language_page = [&] {
        owned([&] {
            open_page(state, pieces::struct_piece_text_localized(piece_l10n_message_new("vuro_settings_language")),
                      [] { return pieces::box_piece(pieces::VerticalStack<>{}); });
        });
        reactive_drain();
    };
    open_language_page();
    // The window's id is made from the title as it read at the first opening.
    const auto window = app_window_find_by_id("vuro.settings.Language");
    ASSERT_TRUE(window.has_value());
    l10n_set_locale("fr");
    reactive_drain();
    const std::vector<std::string> titles = fake->calls_of("tk_set_window_title");
    // The title now reads "Langue", but the open window still goes by its English id. The page has
    // to be recognized by something other than its current text, or a second window would appear.
    open_language_page();
    const bool second_window = app_window_find_by_id("vuro.settings.Langue").has_value();
    l10n_set_locale("en");
    ASSERT_FALSE(titles.empty());
    EXPECT_NE(titles.back().find("Langue"), std::string::npos) << titles.back();
    EXPECT_FALSE(second_window) << "the page opened again from its card in French shows in its open window";
    EXPECT_EQ(app_window_find_by_id("vuro.settings.Language"), window);
}

TEST_F(SurfaceTest, WindowContentSelectsTheFirstSectionAndShowsItsGroups) {
    SettingsSection first = section("first");
    // Adding a row consumes the section and returns the changed one, hence the move and the
    // assignment back.
    first = std::move(first).row(SettingsRow{.kind = SettingsNote{}, .title = "visible note"});
    first = std::move(first).group(SettingsGroup{}.row(
        SettingsRow{.kind = SettingsNote{}, .title = "hidden", .visible = SharedFn<bool()>([] { return false; })}));
    const SharedPreferencesState state =
        owned([&] { return install(Preferences{}.section(std::move(first)).section(section("second"))); });
    // Nothing has been selected yet, so showing the sidebar is what picks the first section.
    mount(settings_sidebar_view(state));
    EXPECT_EQ(state->selected_section.get_untracked(), "first");
    EXPECT_TRUE(tree_find_element("prefs_nav").has_value());
    EXPECT_TRUE(tree_find_element("prefs_group:first").has_value());
    EXPECT_EQ(find_all(*tree_find_element("prefs_group:first"), "vuro.label").size(), 1u)
        << "only the visible note is shown; its group of hidden rows is left out";
}

TEST_F(SurfaceTest, AConditionalRowComesAndGoesWithItsConditionOnAnOpenPage) {
    const Signal<bool> custom = owned([] { return signal_new(false); });
    // Makes a note whose id is its plain text, so the tests below can look it up by the bare name.
    const auto note = [](const char* id) {
        return row_with_element_id(SettingsRow{.kind = SettingsNote{}, .title = id}, ElementId{.text = id});
    };
    SettingsSection first = section("first");
    // The conditional note sits between two fixed ones, so its coming and going happens in the
    // middle of the group and both neighbours have to stay: 2 labels, then 3, then 2.
    first = std::move(first).group(
        SettingsGroup{}
            .row(note("picker"))
            .row(note("custom").with_visible(SharedFn<bool()>([custom] { return custom.get(); })))
            .row(note("after")));
    const SharedPreferencesState state =
        owned([&] { return install(Preferences{}.section(std::move(first)).section(section("second"))); });
    mount(settings_sidebar_view(state));
    // The node is looked up once and used through all the changes, so the group must stay in the
    // tree while its rows change; replacing the whole page would leave this id without a node.
    const NodeId page = *tree_find_element("prefs_group:first");
    EXPECT_FALSE(tree_find_element("custom").has_value());
    EXPECT_EQ(find_all(page, "vuro.label").size(), 2u);

    custom.set(true);
    reactive_drain();
    EXPECT_TRUE(tree_find_element("custom").has_value()) << "shown without leaving the page";
    EXPECT_EQ(find_all(page, "vuro.label").size(), 3u);

    custom.set(false);
    reactive_drain();
    EXPECT_FALSE(tree_find_element("custom").has_value());
    EXPECT_EQ(find_all(page, "vuro.label").size(), 2u);
}

TEST_F(SurfaceTest, TheSidebarAndOpeningASectionFromOutsideShowOneSectionsPage) {
    const SharedPreferencesState state = owned([&] {
        return install(Preferences{}.section(section("first")).section(section("second")).section(section("third")));
    });
    mount(settings_sidebar_view(state));
    EXPECT_TRUE(tree_find_element("prefs_group:first").has_value());
    const std::vector<NodeId> menus = find_all(*tree_find_element("prefs_nav"), "vuro.nav_menu");
    ASSERT_EQ(menus.size(), 1u);
    // The menu reports a position counted from 0, so 1 is the second section.
    send(menus.front(), PieceEvent{PieceEvent::ItemSelected{1}});
    EXPECT_EQ(state->selected_section.get_untracked(), "second");
    EXPECT_TRUE(tree_find_element("prefs_group:second").has_value());
    EXPECT_FALSE(tree_find_element("prefs_group:first").has_value());

    EXPECT_TRUE(owned([] { return open_section("third"); }));
    // The send helper drains by itself, but a direct call to open_section does not, so the page
    // changes after this.
    reactive_drain();
    EXPECT_EQ(state->selected_section.get_untracked(), "third");
    EXPECT_TRUE(tree_find_element("prefs_group:third").has_value());
    EXPECT_FALSE(tree_find_element("prefs_group:second").has_value()) << "one section's page at a time";
}

TEST_F(SurfaceTest, NavigationPiecesReachTheInstalledSurfacesPagesByRoute) {
    SettingsSection hidden = section("secret");
    hidden.visible = [] { return false; };
    SettingsSection general = section("general").row(SettingsRow{.kind = SettingsNote{}, .title = "note"});
    owned([&] {
        return install(Preferences{}.about(AboutInfo{}).section(std::move(general)).section(std::move(hidden)));
    });
    // No state is passed: the navigation piece finds the page through the surface installed above.
    mount(pieces::nav_settings_route_page("general"));
    EXPECT_TRUE(tree_find_element("prefs_group:general").has_value());
    // The earlier page is still mounted, so the labels are counted under the node that mount
    // returns and not under the root.
    EXPECT_EQ(find_all(mount(pieces::nav_settings_page_for(std::string("general"))), "vuro.label").size(), 1u);
    // A hidden section and an unknown route are treated alike: a piece is still mounted, but it
    // holds no labels.
    for (const char* route : {"secret", "nowhere"}) {
        const NodeId page = mount(pieces::nav_settings_route_page(route));
        EXPECT_TRUE(find_all(page, "vuro.label").empty()) << route << " builds an empty page";
    }
    mount(pieces::nav_settings_page_for(std::nullopt));
    EXPECT_TRUE(tree_find_element("about_page").has_value());

    // Forgetting affects pages built from now on, which is why a fresh one is mounted to check it.
    // The fixture's destructor makes the same call again, so it has to bear being repeated.
    settings_forget_thread_state();
    EXPECT_TRUE(find_all(mount(pieces::nav_settings_page_for(std::string("general"))), "vuro.label").empty())
        << "a forgotten surface's pages are gone";
}

}  // namespace
}  // namespace surface_test
}  // namespace vuro::settings::testing
