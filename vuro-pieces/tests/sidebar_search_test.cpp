// A sidebar's search field: where it shows, and the query, suggestions,
// scope and submissions going both ways without echoes.
#include "nav_fixture.hpp"
#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/toolbar.hpp"
#include "vuro/pieces/navigation/sidebar.hpp"
#include "vuro/pieces/navigation/sidebar_mode.hpp"

namespace vuro::pieces {
namespace sidebar_search_test {
namespace {

using Strings = std::vector<std::string>;

// Catches a sidebar's search from both ends: the properties its node was created with and the
// updates sent to it later, next to the query, prompt and submissions on the program's side.
class SidebarSearchTest : public testing::NavTest {
protected:
    SidebarSearchTest() {
        fake->toolbar_answer = 1;
        // Keeps a copy of the properties from the moment a navigation node is created. Later
        // changes do not show up here; they are read from the updates.
        fake->create_observer = [this](std::string_view, const AnyBox& props, NodeId node) {
            if (const auto* nav = props.get<NavNodeProps>()) nav_props[node] = *nav;
        };
    }

    SidebarPiece<std::string> sidebar(SidebarSearch search) {
        SidebarPiece<std::string> piece;
        for (const char* id : {"a", "b"})
            piece = nav_sidebar_push_item(std::move(piece), std::string(id), PieceText(id),
                                          PageBuilder([] { return box_piece(testing::Leaf{"page"}); }));
        piece.title = "Places";
        piece.selection = signal(std::optional<std::string>());
        piece.search = std::move(search);
        return piece;
    }
    SidebarSearch search() {
        SidebarSearch s;
        s.query = query;
        // The signal is captured by itself rather than through the fixture. Reading it inside the
        // computed text is what makes a later prompt change reach the field.
        s.prompt = PieceText::computed([prompt = prompt] { return prompt.get(); });
        // The suggestion depends on the query, so a stale one is easy to spot: "ro" gives "ro st",
        // and an empty query gives none.
        s.suggestions =
            SearchSuggestions([](const std::string& q) { return q.empty() ? Strings{} : Strings{q + " st"}; });
        s.on_submit =
            SharedFn<void(const std::string&)>([this](const std::string& text) { submitted.push_back(text); });
        return s;
    }
    // Rebuilds the toolbar first, so that the snapshot reflects the latest signals. The result is
    // a copy, so a test has to call this again after each change.
    std::optional<ToolbarItem> field() {
        app_toolbar_rebuild();
        for (ToolbarItem& item : app_toolbar_snapshot_items())
            if (item.id == "vuro::search") return item;
        return std::nullopt;
    }
    // An unknown node and a node without a search both give default properties, so a failed check
    // shows up as a wrong value.
    NavSearchProps props_of(NodeId nav) const {
        const auto found = nav_props.find(nav);
        return found == nav_props.end() ? NavSearchProps{} : found->second.search.value_or(NavSearchProps{});
    }
    std::vector<NavSearchUpdate> view_updates() const { return updates_of<NavSearchUpdate>(); }

    Signal<std::string> query = signal(std::string());
    Signal<std::string> prompt = signal(std::string("Find places"));
    Strings submitted;
    std::map<NodeId, NavNodeProps> nav_props;
};

TEST_F(SidebarSearchTest, WhereTheFieldShowsFollowsThePlatform) {
    struct Case {
        const char* name;
        SearchPresentation requested;
        std::uint8_t toolbar, toolbar_search;
        SearchPresentation want;
    };
    using P = SearchPresentation;
    // As the case names say, 0 is native, 1 partly and 2 missing. Automatic picks the toolbar when
    // both levels are below 2. An explicit toolbar request looks at the search level alone, so
    // toolbar 2 with search 0 still gives the toolbar, while a request for the navigation view is
    // never changed.
    const std::vector<Case> cases = {
        {"automatic, both native", P::Automatic, 0, 0, P::Toolbar},
        {"automatic, both partly", P::Automatic, 1, 1, P::Toolbar},
        {"automatic, no toolbar", P::Automatic, 2, 0, P::NavigationView},
        {"automatic, no toolbar search", P::Automatic, 0, 2, P::NavigationView},
        {"toolbar, no toolbar search", P::Toolbar, 0, 2, P::NavigationView},
        {"toolbar asks only for the search field", P::Toolbar, 2, 0, P::Toolbar},
        {"the view is kept", P::NavigationView, 0, 0, P::NavigationView},
    };
    for (const Case& c : cases) {
        fake->capability_levels[nav_caps::toolbar] = c.toolbar;
        fake->capability_levels[nav_caps::toolbar_search] = c.toolbar_search;
        EXPECT_EQ(nav_search_presentation(c.requested), c.want) << c.name;
    }
}

TEST_F(SidebarSearchTest, TheToolbarFieldAndTheQueryMirrorEachOtherWithoutEchoes) {
    set(query, std::string("ro"));
    const NodeId nav = mount(sidebar(search()));
    // Presentation 1 is the toolbar; the navigation view is 2, as in the last test of this group.
    EXPECT_EQ(props_of(nav).presentation, 1);
    EXPECT_EQ(props_of(nav).suggestions, Strings{"ro st"});
    std::optional<ToolbarItem> item = field();
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->kind, ToolbarItemKind(ToolbarField{"ro", "Find places", {"ro st"}}));

    // Mounting made calls of its own. They are cleared so that the check below sees just what the
    // typed text causes.
    fake->clear_calls();
    app_toolbar_item_event(item->action, ToolbarEvent{ToolbarEvent::TextChanged{"rom"}});
    reactive_drain();
    EXPECT_EQ(query.get_untracked(), "rom");
    EXPECT_THAT(fake->calls_of("tk_update_toolbar_item"),
                ::testing::ElementsAre(::testing::EndsWith("vuro::search, 5)")))
        << "new suggestions only: the field already shows its text";

    set(query, std::string("rome"));
    // A query set by the program does reach the field, unlike text that came from the field
    // itself.
    item = field();
    EXPECT_EQ(item->kind, ToolbarItemKind(ToolbarField{"rome", "Find places", {"rome st"}}));
    // Activating the field submits the text carried by the event.
    app_toolbar_item_event(item->action, ToolbarEvent{ToolbarEvent::Activated{"rome"}});
    EXPECT_EQ(submitted, Strings{"rome"});

    set(prompt, std::string("Find"));
    item = field();
    // The prompt is used twice, as the title of the item and as the hint inside the field, and
    // both follow the change.
    EXPECT_EQ(item->title, "Find");
    EXPECT_EQ(item->kind, ToolbarItemKind(ToolbarField{"rome", "Find", {"rome st"}})) << "the query stays";
}

TEST_F(SidebarSearchTest, TheFieldLeavesWithTheSidebar) {
    // An owner of its own lets the sidebar be disposed while the fixture and its signals live on.
    const OwnerKey sidebar_owner = with_owner(owner, [] { return reactive_owner_new(); });
    with_owner(sidebar_owner, [&] { return render_piece(sidebar(search()), root); });
    // The action id has to be read before the disposal, since the item that carries it is gone
    // afterwards.
    const std::uint64_t action = field()->action;
    reactive_owner_dispose(sidebar_owner);
    EXPECT_FALSE(field().has_value());
    EXPECT_FALSE(app_toolbar_action_lookup(action).has_value());
}

TEST_F(SidebarSearchTest, WithoutAToolbarSearchTheNavigationViewShowsTheField) {
    fake->capability_levels[nav_caps::toolbar_search] = 2;
    const Signal<std::uint64_t> scope = signal(std::uint64_t{0});
    SidebarSearch s = search();
    s.scopes = {"All", "Titles"};
    s.scope = scope;
    const NodeId nav = mount(sidebar(std::move(s)));
    EXPECT_EQ(props_of(nav).presentation, 2);
    EXPECT_EQ(props_of(nav).scopes, (Strings{"All", "Titles"}));
    EXPECT_EQ(props_of(nav).prompt, "Find places");
    EXPECT_FALSE(field().has_value());
    // The pair is the window's root and the node that shows the field.
    EXPECT_EQ(*tree_core_state().search_fields.borrow(), (std::vector<std::pair<NodeId, NodeId>>{{root, nav}}))
        << "the window knows the view's field as its search field";

    // Drops the updates sent up to now, so that the next check covers the two posted events alone.
    // SidebarText carries typed text and SidebarValue the index of the chosen scope, here 1 for
    // "Titles".
    fake->updates.clear();
    post(nav, PieceEvent::SidebarText{"ve"});
    post(nav, PieceEvent::SidebarValue{1});
    reactive_drain();
    EXPECT_EQ(query.get_untracked(), "ve");
    EXPECT_EQ(scope.get_untracked(), 1u);
    EXPECT_EQ(view_updates(), std::vector<NavSearchUpdate>{{NavSearchUpdate::Suggestions{{"ve st"}}}})
        << "neither the text nor the scope goes back to the view";

    fake->updates.clear();
    set(query, std::string("venice"));
    set(scope, std::uint64_t{0});
    // Changes made by the program do go to the view, in the order in which they were set. The
    // suggestions come right after the text because they are worked out from the new query.
    EXPECT_EQ(view_updates(), (std::vector<NavSearchUpdate>{{NavSearchUpdate::Text{"venice"}},
                                                            {NavSearchUpdate::Suggestions{{"venice st"}}},
                                                            {NavSearchUpdate::Scope{0}}}));
    // SidebarInput is the submission, the counterpart of the toolbar field's Activated event.
    post(nav, PieceEvent::SidebarInput{"venice"});
    EXPECT_EQ(submitted, Strings{"venice"});
}

}  // namespace
}  // namespace sidebar_search_test
}  // namespace vuro::pieces
