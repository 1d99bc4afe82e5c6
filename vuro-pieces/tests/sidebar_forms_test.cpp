// The sidebar's tree and reorderable list forms: the form chosen, the
// callbacks over display rows (activation, selection, moves, collapsed
// sections), and the row views (taps, tints, menus).
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "nav_fixture.hpp"
#include "vuro/core/core_registries.hpp"
#include "vuro/core/image_props.hpp"
#include "vuro/pieces/navigation/sidebar.hpp"
#include "vuro/pieces/navigation/sidebar_forms.hpp"
#include "vuro/pieces/navigation/sidebar_mode.hpp"

namespace vuro::pieces {
namespace sidebar_forms_test {
namespace {

using Strings = std::vector<std::string>;
using Rows = std::vector<ListRow<std::string>>;

// The section title is made from its id, so "s1" reads "Section s1". Without a section the row
// carries none and falls under whichever section was opened before it. The page is a leaf labelled
// "page " plus the id, which lets a test tell from the labels which destination is on screen.
SidebarRow<std::string> destination(std::string id, std::optional<std::string> section = std::nullopt) {
    SidebarRow<std::string> row;
    row.id = id;
    row.title = "Title " + id;
    if (section) row.section = SidebarSection{section, "Section " + *section};
    row.page = PageBuilder([id] { return box_piece(testing::Leaf{"page " + id}); });
    return row;
}

// Display rows: header s1, a, b, header s2, c.
Rows display_rows() {
    SidebarRowTable<std::string> table;
    // b names no section and so stays under s1. Headers take up indexes too: 0 is header s1, 1 is
    // a, 2 is b, 3 is header s2 and 4 is c. The row numbers in the tests below count this way.
    for (auto [id, section] :
         {std::pair<std::string, std::optional<std::string>>{"a", "s1"}, {"b", std::nullopt}, {"c", "s2"}}) {
        const SidebarRow<std::string> row = destination(id, section);
        detail::row_table_append(table, id, row);
    }
    return nav_display_rows_build(std::move(table));
}

// Holds what the sidebar callbacks write to, so that a test can read it back: the selection, the
// collapsed section keys, the published paths and the section toggles.
class SidebarFormsTest : public testing::NavTest {
protected:
    SidebarFormsTest() {
        // Each published path is kept as "path|label", for example "b|Title b". A missing label
        // becomes empty text after the bar.
        app_nav_set_path_listener([this](std::string_view path, std::optional<std::string_view> label) {
            published.push_back(std::string(path) + "|" + std::string(label.value_or("")));
        });
    }
    // The row list and the request counter are new for each call, while the selection, the
    // collapsed model and the toggle log belong to the fixture. Two results made in one test
    // therefore write to the same selection and the same log. The values are given by position, so
    // their order matters.
    std::shared_ptr<SidebarRowsShared<std::string>> shared_of(Rows rows, NavMenuMoves<std::string> moves = {}) {
        return std::make_shared<SidebarRowsShared<std::string>>(SidebarRowsShared<std::string>{
            signal(std::move(rows)), signal<std::uint64_t>(0), selection, std::move(moves), collapsed,
            SectionToggle([this](const std::string& section, std::uint8_t flag) {
                // The flag is an 8-bit number, which to_string takes as an int, so 0 is logged as
                // the digit in "s1=0" and not as a character.
                toggles.push_back(section + "=" + std::to_string(flag));
            }),
            signal<SidebarMode>(0), root, nullptr});
    }
    // The first id opens section s1 and the others follow without one, so they all stand under the
    // same header. The selection is the fixture's signal, which lets a test switch pages by
    // setting it.
    SidebarPiece<std::string> sidebar(Strings ids) {
        SidebarPiece<std::string> piece;
        for (std::size_t i = 0; i < ids.size(); ++i)
            piece.entries.push_back({destination(ids[i], i == 0 ? std::optional<std::string>("s1") : std::nullopt)});
        piece.title = "Places";
        piece.selection = selection;
        return piece;
    }
    // The classifier keeps its own copy of the id because it outlives this call. Passing an id
    // that no row has, such as "" or "zz", makes every row movable.
    static RowClassifier<std::string> all_but(std::string fixed) {
        return [fixed](const std::string& id) { return id == fixed ? RowMobility::Fixed : RowMobility::Movable; };
    }

    Signal<std::optional<std::string>> selection = signal(std::optional<std::string>());
    // Must stay declared before the signal below, whose initialiser reads it; members are
    // initialised in the order of their declaration.
    SharedListModel collapsed_model = with_owner(owner, [] { return list_model_new(); });
    Signal<SharedListModel> collapsed = signal(collapsed_model);
    Strings published;
    Strings toggles;
};

TEST_F(SidebarFormsTest, ActivationAndSelectionSkipHeaderRows) {
    const auto shared = shared_of(display_rows());
    // A header still counts as a request, so the counter goes from 0 to 1, but nothing is selected
    // or published.
    sidebar_activate_row(*shared, "header:s1");
    EXPECT_EQ(shared->requests.get_untracked(), 1u);
    EXPECT_EQ(selection.get_untracked(), std::nullopt);
    EXPECT_TRUE(published.empty());

    sidebar_activate_row(*shared, "item:b");
    EXPECT_EQ(selection.get_untracked(), "b");
    EXPECT_EQ(published, Strings{"b|Title b"});
    EXPECT_EQ(sidebar_selected_rows(*shared), (std::vector<std::uint64_t>{2})) << "header rows count";
    // An unknown key is treated like a header: it raises the counter to 3, after the header and b,
    // and leaves b selected.
    sidebar_activate_row(*shared, "item:nobody");
    EXPECT_EQ(shared->requests.get_untracked(), 3u);
    EXPECT_EQ(selection.get_untracked(), "b");

    // The tree speaks in item keys.
    EXPECT_EQ(nav_sidebar_selected_keys(*shared), Strings{"item:b"});
    // The header key comes first here and is passed over in favour of the item after it. A list
    // with nothing but headers, as in the next call, keeps the old selection instead of clearing
    // it.
    nav_sidebar_select_keys(*shared, {"header:s2", "item:c"});
    EXPECT_EQ(selection.get_untracked(), "c");
    nav_sidebar_select_keys(*shared, {"header:s1"});
    EXPECT_EQ(selection.get_untracked(), "c");
    EXPECT_EQ(nav_sidebar_row_title(*shared, "item:a"), "Title a");
    EXPECT_EQ(nav_sidebar_row_title(*shared, "item:zz"), "");
    // The key is percent-encoded, the colon as %3A and the space as %20, while the colon of the
    // "sidebar:" prefix stays as it is.
    EXPECT_EQ(nav_sidebar_row_element_id("item:a b"), "sidebar:item%3Aa%20b");
}

TEST_F(SidebarFormsTest, MovesPassTheSidebarsRules) {
    std::vector<std::pair<std::string, std::string>> reorders;
    // c is the one fixed row under this policy. The callback records the ids of the moved row and
    // its target, not their indexes.
    NavMenuMoves<std::string> reorder{ReorderPolicy<std::string>{
        all_but("c"), [&](std::string moved, std::string target) { reorders.emplace_back(moved, target); }}};
    const auto shared = shared_of(display_rows(), reorder);
    struct Case {
        std::size_t a, b;
        bool fixed;
    };
    // Rows 1 to 2 are a and b, both movable. Index 0 is a header, 2 to 4 takes in the header at 3
    // and the fixed c, and 9 lies past the five rows. One fixed or missing row is enough to make
    // the whole range fixed.
    for (const Case& c : {Case{1, 2, false}, Case{0, 1, true}, Case{2, 4, true}, Case{1, 9, true}})
        EXPECT_EQ(sidebar_range_fixed(*shared, c.a, c.b), c.fixed) << c.a << ".." << c.b;
    // Index 1 is a and index 2 is b, so the policy hears of the pair a, b.
    sidebar_move_row(*shared, 1, 2);
    sidebar_move_row(*shared, 0, 2);  // a header has nothing to move
    EXPECT_EQ(reorders, (std::vector<std::pair<std::string, std::string>>{{"a", "b"}}));

    std::vector<RegroupMove<std::string>> regroups;
    // No row is called "zz", so the policy itself holds nothing back and a refusal below can come
    // just from the row being a header.
    NavMenuMoves<std::string> regroup{RegroupPolicy<std::string>{
        all_but("zz"), [&](RegroupMove<std::string> move) { regroups.push_back(std::move(move)); }}};
    const auto grouped = shared_of(display_rows(), regroup);
    EXPECT_TRUE(sidebar_regroup_denied(*grouped, 0, 2)) << "a header does not move";
    EXPECT_FALSE(sidebar_regroup_denied(*grouped, 1, 4));
    // Index 4 is c, which lies in s2, so a is reported as moving into s2. The call after it starts
    // from a header and adds no second entry, which the size check confirms.
    sidebar_regroup_row(*grouped, 1, 4);
    sidebar_regroup_row(*grouped, 0, 2);
    ASSERT_EQ(regroups.size(), 1u);
    // The move is one of several alternatives, so the pointer is tested before it is read.
    const auto* move = std::get_if<RegroupMove<std::string>::Move>(&regroups[0].value);
    ASSERT_TRUE(move);
    EXPECT_EQ(move->row, "a");
    EXPECT_EQ(move->section, "s2");
}

TEST_F(SidebarFormsTest, HeaderActionsRecordCollapsedSections) {
    const auto shared = shared_of(display_rows());
    // Flag 0 collapses a section and flag 1 expands it. Repeating the collapse leaves a single key
    // in the set, yet the toggle callback runs both times, which is why "s1=0" is expected twice.
    sidebar_header_action(*shared, "header:s1", 0);
    sidebar_header_action(*shared, "header:s1", 0);
    EXPECT_EQ(collapsed_model->key_set_for_edit(), SectionKeys{"s1"});
    sidebar_header_action(*shared, "header:s1", 1);
    // Neither an item key nor "header" without a colon names a section. Both calls leave the set
    // alone and add nothing to the toggle log.
    sidebar_header_action(*shared, "item:a", 0);
    sidebar_header_action(*shared, "header", 0);
    EXPECT_EQ(collapsed_model->key_set_for_edit(), SectionKeys{});
    EXPECT_EQ(toggles, (Strings{"s1=0", "s1=0", "s1=1"}));

    // Every section is expanded unless collapsed, also one that comes later.
    const SharedListModel expanded = with_owner(owner, [] { return list_model_new(); });
    collapsed_model->replace_key_set({"s1"});
    // The effect derives the expanded keys from the header rows minus the collapsed sections: s1
    // was collapsed just above, so "header:s2" is what remains. It is created under the fixture's
    // owner, which keeps it alive for the row change further down.
    with_owner(owner, [&] { nav_sidebar_expanded_effect<std::string>(shared, expanded); });
    EXPECT_EQ(expanded->key_set_for_edit(), ExpandedKeys{"header:s2"});
    Rows more = display_rows();
    ListRow<std::string> header;
    // The key alone marks this row as a section header; it has neither a title nor a section id.
    // Once the new rows are set, the effect runs again and adds the key.
    header.key = "header:s3";
    more.push_back(header);
    set(shared->rows, more);
    EXPECT_EQ(expanded->key_set_for_edit(), (ExpandedKeys{"header:s2", "header:s3"}));
}

TEST_F(SidebarFormsTest, DisplayPredicatesFollowModeAndWidth) {
    const Signal<SidebarMode> mode = signal<SidebarMode>(0);
    struct Case {
        SidebarMode mode;
        bool compact, wide;
    };
    // No size class has been reported for the root yet.
    for (const Case& c : {Case{0, false, true}, Case{1, false, false}, Case{2, true, false}, Case{3, true, false}}) {
        set(mode, c.mode);
        // Mode 0 shows the wide layout, modes 2 and 3 the compact tabs, and mode 1 neither. The
        // two predicates are thus not opposites of each other. The mode is printed as an int so
        // that a failure names it by number.
        EXPECT_EQ(sidebar_tabs_compact(mode, root), c.compact) << int(c.mode);
        EXPECT_EQ(sidebar_mode_wide(mode, root), c.wide) << int(c.mode);
    }
}

TEST_F(SidebarFormsTest, TheFormFollowsSectionsAndTheReorderLevel) {
    struct Case {
        const char* name;
        bool sections, moves;
        std::uint8_t level;
        std::string_view element, kind;
    };
    // Sections decide first and give the tree even when there is a move policy. Without them, a
    // policy at level 1 gives the native list, and at level 0 the same element built around a
    // menu. At level 2 the policy is passed over and the plain menu is used, as it is when there
    // is no policy at all.
    const std::vector<Case> cases = {
        {"sections", true, true, 1, "nav_sections", "vuro.tree"},
        {"native reorder", false, true, 1, "nav_reorder_list", "vuro.list"},
        {"menu with moves", false, true, 0, "nav_reorder_list", "vuro.nav_menu"},
        {"menu without moves", false, true, 2, "nav_menu", "vuro.nav_menu"},
        {"no policy", false, false, 1, "nav_menu", "vuro.nav_menu"},
    };
    for (const Case& c : cases) {
        // The level has to be set before rendering, since the form is chosen while the sidebar is
        // built.
        fake->capability_levels[nav_caps::reorder] = c.level;
        auto piece = sidebar({"a", "b"});
        if (c.sections) piece.sections = collapsed;
        if (c.moves)
            piece.move_policy.policy = ReorderPolicy<std::string>{all_but(""), [](std::string, std::string) {}};
        // Each case gets an owner of its own, so that its effects and its nodes can be removed
        // before the next case. Otherwise the search by element id could find the sidebar of an
        // earlier case.
        const OwnerKey scope = with_owner(owner, [] { return reactive_owner_new(); });
        with_owner(scope, [&] { render_piece(std::move(piece), root); });
        const std::optional<NodeId> found = tree_find_element(std::string(c.element));
        ASSERT_TRUE(found) << c.name;
        // The native view may sit inside wrapping nodes, so the search goes down along the first
        // children until the kind fits. It also stops at a node without children, and then the
        // check below reports the kind found there.
        NodeId shown = *found;
        while (kind(shown) != c.kind && !children(shown).empty()) shown = children(shown).front();
        EXPECT_EQ(kind(shown), c.kind) << c.name;
        reactive_owner_dispose(scope);
        tree_remove_node(children(root).back());
    }
}

TEST_F(SidebarFormsTest, ListRowsPublishTapsAndFollowTheirRow) {
    // Index 1 is the item row a, as index 0 is the header of s1.
    const auto row = signal(display_rows()[1]);
    const SidebarRowCell<std::string> cell{row, signal(std::string("item:a"))};
    const NodeId view = mount(ListRowView<std::string>{cell, selection, nullptr});
    EXPECT_TRUE(tree_find_element("sidebar:item%3Aa"));

    // The tap is posted as an event, so the queue is drained before its results are read.
    tree_post_node_event(view.pack(), PieceEvent::Tap{});
    reactive_drain();
    EXPECT_EQ(published, Strings{"a|Title a"});
    EXPECT_EQ(selection.get_untracked(), "a");

    // Counts the image updates sent so far. Mounting may already have sent some, so the checks
    // compare with the count taken before the colour changes.
    auto tints = [&] { return updates_of<ImageUpdate>().size(); };
    const std::size_t before = tints();
    ListRow<std::string> changed = row.get_untracked();
    changed.color_a = Color{1, 0, 0, 1};
    set(row, changed);
    EXPECT_EQ(tints(), before + 1);
    set(row, changed);
    EXPECT_EQ(tints(), before + 1) << "the same colour sends nothing";

    changed.menu = {MenuItem{MenuItem::Command{"Rename"}}};
    set(row, changed);
    // The menu arrives as a builder, not as a finished list, so it has to be called to get the
    // single "Rename" item.
    const auto menu = host->context_menu_for(view);
    ASSERT_TRUE(menu);
    EXPECT_EQ(std::get<MenuBuilder>(menu->value)().size(), 1u) << "the menu is read when it opens";

    // A header row shows its title and ignores taps.
    ListRow<std::string> header = display_rows()[0];
    set(row, header);
    tree_post_node_event(view.pack(), PieceEvent::Tap{});
    reactive_drain();
    // The one entry is from the tap on the item row earlier; the header added none.
    EXPECT_EQ(published.size(), 1u);
    EXPECT_EQ(labels(view), Strings{"Section s1"});
}

// With values beside its rows, an item row of the tree and list forms draws
// its value as a ring on a canvas of its own; a header row draws none.
TEST_F(SidebarFormsTest, ItemRowsDrawTheirValueAsARing) {
    // The values are pairs of row id and an optional number; here a has 0.25.
    const RowExtra<std::string> ring = sidebar_row_value_ring<std::string>([] {
        return std::vector<std::pair<std::string, std::optional<double>>>{{"a", 0.25}};
    });
    // Walks the whole subtree, the top node included, with a list of nodes still to visit. The
    // order of the visit does not matter because the nodes are just counted.
    const auto canvases = [&](NodeId top) {
        std::size_t found = 0;
        std::vector<NodeId> pending{top};
        while (!pending.empty()) {
            const NodeId at = pending.back();
            pending.pop_back();
            if (kind(at) == "vuro.canvas") ++found;
            for (const NodeId child : children(at)) pending.push_back(child);
        }
        return found;
    };
    const SidebarRowCell<std::string> item{signal(display_rows()[1]), signal(std::string("item:a"))};
    const NodeId list_row = mount(ListRowView<std::string>{item, selection, nullptr, ring});
    const NodeId tree_row = mount(TreeRowView<std::string>{item, nullptr, ring});
    EXPECT_EQ(canvases(list_row), 1u);
    EXPECT_EQ(canvases(tree_row), 1u);
    // One drawing call for each of the two rows. This is checked before the header is mounted, so
    // the count belongs to the item rows.
    EXPECT_EQ(fake->calls_of("tk_set_canvas_commands").size(), 2u) << "each ring is drawn";

    const SidebarRowCell<std::string> header{signal(display_rows()[0]), signal(std::string("header:s1"))};
    // The header gets the same ring source as the items, so the missing canvas is due to the kind
    // of row.
    EXPECT_EQ(canvases(mount(ListRowView<std::string>{header, selection, nullptr, ring})), 0u);
}

// What a part sees of the toolbar scope when it is built.
struct ScopeProbe {
    // Shared with the test, because the probe itself is moved into a box and used up by its build.
    // Each build adds one entry, an empty one when no scope is active, so the list also shows the
    // order of the builds.
    std::shared_ptr<std::vector<std::optional<NodeId>>> seen;
    NodeId build(NodeId parent) && {
        const std::optional<ToolbarScope> top = tree_toolbar_scope_top();
        seen->push_back(top ? std::optional<NodeId>(top->owner) : std::nullopt);
        return render_piece(testing::Leaf{"probe"}, parent);
    }
};

TEST_F(SidebarFormsTest, PartsBuiltLaterReenterTheRecordedScope) {
    auto seen = std::make_shared<std::vector<std::optional<NodeId>>>();
    // The cell starts out empty. The first probe is mounted before anything is recorded, which
    // gives the leading empty entry.
    const RecordedScope cell = std::make_shared<RefCell<std::optional<ToolbarScope>>>();
    mount(InRecordedScope{cell, box_piece(ScopeProbe{seen})});
    const Signal<bool> first = signal(true);
    // Both branches build the same probe from the same cell, so a difference between their entries
    // could come just from the time at which they are built.
    DynamicContainerPiece parts{[first] { return first.get(); }, ContentFn([cell, seen] {
                                    return box_piece(InRecordedScope{cell, box_piece(ScopeProbe{seen})});
                                }),
                                ContentFn([cell, seen] {
                                    return box_piece(InRecordedScope{cell, box_piece(ScopeProbe{seen})});
                                })};
    const NodeId page = mount(testing::Leaf{"page"});
    // The order matters: the scope is on the stack while the recording page is mounted, and it is
    // popped before the signal flips. The second branch is therefore built with this scope gone
    // from the stack and can get it from the cell alone.
    tree_toolbar_scope_push(page, 3, root, {});
    mount(ScopeRecordingPage{cell, box_piece(std::move(parts))});
    tree_toolbar_scope_pop();
    set(first, false);
    EXPECT_EQ(*seen, (std::vector<std::optional<NodeId>>{std::nullopt, page, page}))
        << "never recorded: no scope; then the page's scope, also for the swapped branch";
}

TEST_F(SidebarFormsTest, WithoutAListColumnWidePagesPairTheListWithTheDestination) {
    fake->capability_levels[nav_caps::content_list] = 2;
    auto piece = sidebar({"a", "b"});
    piece.display_style = 0;
    piece.content_list = SharedFn<BoxedPiece()>([] { return box_piece(testing::Leaf{"list"}); });
    // Refuses b and accepts every other route.
    piece.gate_filter = SharedFn<bool(const OptRoute&)>([](const OptRoute& route) { return route != "b"; });
    const NodeId nav = mount(std::move(piece));
    // Keeps the labels of the list and of the pages and drops the rest, such as row titles, so the
    // comparison depends on the content area alone.
    auto shown = [&] {
        Strings out;
        for (const std::string& text : labels(nav))
            if (text == "list" || text.starts_with("page ")) out.push_back(text);
        return out;
    };
    // Nothing has been selected yet, so the first destination, a, is shown beside the list.
    EXPECT_EQ(shown(), (Strings{"list", "page a"}));
    set(selection, std::optional<std::string>("b"));
    EXPECT_EQ(shown(), Strings{"page b"}) << "a destination the filter refuses gets its plain page";
}

}  // namespace
}  // namespace sidebar_forms_test
}  // namespace vuro::pieces
