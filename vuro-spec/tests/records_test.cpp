/*
 * Covers small record helpers: looking up piece kinds, merging semantics, applying toolbar
 * updates, the default app description and stripping URL schemes. The merge and the toolbar update
 * change their target in place, so the tests look at what was left alone as well as at what
 * changed. The two treat absent values differently: a semantics merge keeps the old value, while a
 * toolbar title update without a subtitle removes the one there.
 */
#include <gtest/gtest.h>

#include "vuro/spec/app_description.hpp"
#include "vuro/spec/piece_kind.hpp"
#include "vuro/spec/semantics.hpp"
#include "vuro/spec/toolbar_item.hpp"
#include "vuro/spec/url_scheme.hpp"

namespace vuro {
namespace records_test {
namespace {

TEST(PieceKind, IndexMatchesWholeTextOnly) {
    EXPECT_EQ(spec_kind_index("vuro.container"), 0);
    EXPECT_EQ(spec_kind_index("vuro.list"), 16);
    EXPECT_EQ(spec_kind_index("vuro.list_item"), 24);
    EXPECT_EQ(spec_kind_index("vuro.split_pane"), 23);
    // A match needs the same case and length: a capital, a trailing space, an extra letter or a
    // bare prefix all give the unknown index.
    for (const char* near_miss : {"vuro.List", "vuro.list ", "vuro.lists", "", "vuro."})
        EXPECT_EQ(spec_kind_index(near_miss), kUnknownPieceKind) << near_miss;
}

TEST(PieceKind, Baseline) {
    // A kind outside the "vuro." names, here "vendor.chart", is expected to have a baseline too.
    for (const char* kind : {"vuro.label", "vuro.button", "vuro.text_field", "vuro.text_area", "vuro.picker",
                             "vuro.tree", "vuro.list_item", "vendor.chart"})
        EXPECT_TRUE(spec_kind_has_baseline(kind)) << kind;
    for (const char* kind : {"vuro.container", "vuro.image", "vuro.canvas", "vuro.list", "vuro.split_pane"})
        EXPECT_FALSE(spec_kind_has_baseline(kind)) << kind;
}

TEST(Semantics, RoleReplacesRoleAndDetailTogether) {
    Semantics target;
    target.label = "name";
    target.role = 3;
    Semantics patch;
    // A patch that carries a role brings its detail along, so no detail of the old role can remain
    // beside the new one.
    patch.role = 5;
    patch.role_detail = 2;
    spec_semantics_merge(target, patch);
    EXPECT_EQ(target.role, 5);
    EXPECT_EQ(target.role_detail, 2);
    EXPECT_EQ(target.label, "name");

    Semantics no_role;
    // Without a role the detail is ignored: the target keeps 2 and does not take 9.
    no_role.role_detail = 9;
    spec_semantics_merge(target, no_role);
    EXPECT_EQ(target.role_detail, 2);
}

TEST(Semantics, AbsentAndDefaultFieldsNeverClear) {
    Semantics target;
    target.hint = "h";
    target.identifier = "id";
    target.first_flag = true;
    target.tri_state = 0;
    const Semantics before = target;
    // A default patch leaves the target equal to its copy, so merging cannot be used to reset a
    // field, not even tri_state at 0.
    spec_semantics_merge(target, Semantics{});
    EXPECT_EQ(target, before);

    Semantics patch;
    patch.hint = "new";
    patch.value = "v";
    patch.second_flag = true;
    patch.tri_state = 1;
    spec_semantics_merge(target, patch);
    EXPECT_EQ(target.hint, "new");
    EXPECT_EQ(target.value, "v");
    EXPECT_EQ(target.identifier, "id");
    // The patch left this flag at its default, and that does not switch it off; flags add up
    // across merges.
    EXPECT_TRUE(target.first_flag);
    EXPECT_TRUE(target.second_flag);
    EXPECT_EQ(target.tri_state, 1);
}

// Builds a new list on each call. The tests below address items by position (0 find, 2 zoom, 3 and
// 4 back), so a new sample belongs at the end. The two items with the id "back" differ in title
// and subtitle, which shows which of them an update reached.
std::vector<ToolbarItem> sample_items() {
    return {
        {.id = "find", .title = "Find", .subtitle = "sub", .kind = ToolbarField{"old", "placeholder", {"a"}}},
        {.id = "bold", .title = "Bold", .kind = ToolbarToggle{false}},
        {.id = "zoom", .title = "Zoom", .kind = ToolbarSegmented{{{"50%"}, {"100%"}, {"200%"}}, 1}},
        {.id = "back", .title = "Back", .subtitle = "first", .kind = ToolbarButton{}},
        {.id = "back", .title = "Back again", .subtitle = "second", .kind = ToolbarButton{}},
    };
}

TEST(Toolbar, ChangesApplyOnlyToMatchingKinds) {
    using U = ToolbarItemUpdate;
    struct Case {
        U update;
        bool applied;
    };
    // An update applies when the id exists and the item's kind has the field in question. The zoom
    // item has three segments, so index 2 is the last one accepted and 3 is refused.
    const std::vector<Case> cases = {
        {{"find", U::Focus{}}, true},
        {{"bold", U::Focus{}}, false},
        {{"find", U::Value{"new"}}, true},
        {{"bold", U::Value{"new"}}, false},
        {{"bold", U::Checked{true}}, true},
        {{"find", U::Checked{true}}, false},
        {{"zoom", U::Selected{2}}, true},
        {{"zoom", U::Selected{3}}, false},
        {{"find", U::Selected{0}}, false},
        {{"back", U::Enabled{false}}, true},
        {{"find", U::Suggestions{{"x", "y"}}}, true},
        {{"zoom", U::Suggestions{{"x"}}}, false},
        {{"bold", U::Title{"T", std::nullopt}}, true},
        {{"find", U::Placeholder{"hint"}}, true},
        {{"back", U::Placeholder{"hint"}}, false},
        {{"missing", U::Enabled{false}}, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // A new list per case keeps an applied update from influencing the next result.
        auto items = sample_items();
        EXPECT_EQ(spec_toolbar_items_apply(cases[i].update, items), cases[i].applied) << "case " << i;
    }
}

TEST(Toolbar, AppliedChangesLandOnTheFirstItemWithTheId) {
    using U = ToolbarItemUpdate;
    auto items = sample_items();
    ASSERT_TRUE(spec_toolbar_items_apply({"zoom", U::Selected{2}}, items));
    EXPECT_EQ(std::get<ToolbarSegmented>(items[2].kind).selected, 2u);
    ASSERT_FALSE(spec_toolbar_items_apply({"zoom", U::Selected{3}}, items));
    // The refused index 3 leaves the earlier selection as it was.
    EXPECT_EQ(std::get<ToolbarSegmented>(items[2].kind).selected, 2u);

    ASSERT_TRUE(spec_toolbar_items_apply({"find", U::Value{"query"}}, items));
    ASSERT_TRUE(spec_toolbar_items_apply({"find", U::Placeholder{"type here"}}, items));
    const auto& entry = std::get<ToolbarField>(items[0].kind);
    EXPECT_EQ(entry.value, "query");
    EXPECT_EQ(entry.placeholder, "type here");

    ASSERT_TRUE(spec_toolbar_items_apply({"back", U::Title{"Previous", std::nullopt}}, items));
    EXPECT_EQ(items[3].title, "Previous");
    // An absent subtitle in a title update clears the old one, "first"; the second item with the
    // same id keeps both its texts.
    EXPECT_EQ(items[3].subtitle, std::nullopt);
    EXPECT_EQ(items[4].title, "Back again");
    EXPECT_EQ(items[4].subtitle, "second");

    ASSERT_FALSE(spec_toolbar_items_apply({"find", U::Checked{true}}, items));
    // A refused update must not turn the item into another kind.
    EXPECT_TRUE(std::holds_alternative<ToolbarField>(items[0].kind));
}

TEST(AppDescription, FrameworkDefaults) {
    const AppDescription app = spec_app_default();
    EXPECT_EQ(app.name, "Vuro");
    EXPECT_EQ(app.window_size, (WindowSize{480, 640}));
    EXPECT_FALSE(app.min_size);
    EXPECT_FALSE(app.max_size);
    EXPECT_TRUE(std::holds_alternative<WindowPosition::Default>(app.position.value));
    EXPECT_FALSE(app.identity_name || app.version || app.frame_key || app.window_id || app.default_locale);
    EXPECT_FALSE(app.title_callback);
    // Comparing as arrays checks six settings at once, in the order listed: shadow and resizable
    // are 1, backdrop is 3, the others 0. The array takes a single element type, so this compiles
    // while all six fields are std::uint8_t.
    EXPECT_EQ((std::array{app.fit_height, app.shadow, app.resizable, app.title_bar, app.auxiliary, app.backdrop}),
              (std::array<std::uint8_t, 6>{0, 1, 1, 0, 0, 3}));
}

TEST(UrlScheme, StripsUpToTheFirstSeparator) {
    EXPECT_EQ(spec_strip_url_scheme("pellix://settings/privacy"), "settings/privacy");
    EXPECT_EQ(spec_strip_url_scheme("a://b://c"), "b://c");
    EXPECT_EQ(spec_strip_url_scheme("://"), "");
    // A colon without the two slashes is no separator, so the text stays whole.
    EXPECT_EQ(spec_strip_url_scheme("no-scheme:here"), "no-scheme:here");
}

}  // namespace
}  // namespace records_test
}  // namespace vuro
