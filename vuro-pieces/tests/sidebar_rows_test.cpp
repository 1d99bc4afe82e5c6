// The sidebar row model and its route registry, over text ids and optional
// text ids, without a backend except where a page is built.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "pieces_fixture.hpp"
#include "vuro/pieces/navigation/sidebar_rows.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro::pieces {
namespace sidebar_rows_test {
namespace {

using Row = SidebarRow<std::string>;
using Entry = SidebarEntry<std::string>;

// The title has to be built before the id is moved away; in the other order it could lose the id's
// text.
Row row(std::string id, std::optional<SidebarSection> section = std::nullopt) {
    Row r;
    r.title = "T" + id;
    r.id = std::move(id);
    r.section = std::move(section);
    return r;
}

// A page that leaves a trace instead of nodes: building it appends its text to the log and returns
// an empty node id, so it needs no backend. The log is a plain pointer that the marker does not
// own, and it must outlive the marker.
struct Marker final : Piece {
    explicit Marker(std::string* log, std::string text) : log(log), text(std::move(text)) {}
    NodeId build(NodeId) override {
        *log += text;
        return {};
    }
    std::string* log;
    std::string text;
};

// Each call of the builder makes a new marker, so a page can be built more than once and logs its
// text each time.
PageBuilder page(std::string* log, std::string text) {
    return PageBuilder([log, text] { return BoxedPiece(std::make_unique<Marker>(log, text)); });
}

// Writes each row as "key<parent", with "-" where there is no parent: "item:a<header:s1" is an
// item under a header and "header:s1<-" is a header at the top level.
std::vector<std::string> keys(const std::vector<ListRow<std::string>>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.key + "<" + r.parent_key.value_or("-"));
    return out;
}

TEST(SidebarRows, HeadersKeysAndMoveModel) {
    std::vector<Entry> entries;
    entries.push_back({row("a", SidebarSection{"s1", "One"})});
    // Rows from a source continue the section left open by the entry before it, so b lands under
    // s1. c opens a section that has neither id nor title, and its header takes its key from the
    // row's own id, which gives "header:c".
    entries.push_back({SidebarSource<std::string>([] {
        return std::vector<Row>{row("b"), row("c", SidebarSection{{}, ""})};
    })});
    auto routes = nav_routes_make(std::move(entries));

    const auto display = nav_display_rows_build(nav_sidebar_rows_collect(*routes));
    EXPECT_EQ(keys(display), (std::vector<std::string>{"header:s1<-", "item:a<header:s1", "item:b<header:s1",
                                                       "header:c<-", "item:c<header:c"}));
    EXPECT_EQ(display[0].title, "One");
    EXPECT_EQ(display[0].section_id, "s1");
    EXPECT_EQ(display[3].title, "");  // an empty section title still gets a header
    EXPECT_EQ(display[3].section_id, std::nullopt);
    EXPECT_EQ(display[2].title, "Tb");

    const auto model = nav_row_table_finish(nav_sidebar_rows_collect(*routes));
    // The finished model leaves out the headers and keeps three lists of equal length, one place
    // for each item. b and c both have an empty section id, b because it starts no section and c
    // because its section has no id; the start flags are what tells them apart.
    EXPECT_EQ(model.ids, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(model.section_starts, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(model.section_ids, (std::vector<std::optional<std::string>>{"s1", std::nullopt, std::nullopt}));
    // Going through the display rows loses nothing: the start flags and section ids can be rebuilt
    // from the headers.
    EXPECT_EQ(nav_rows_from_display(display), model);
}

TEST(SidebarRows, EmptyEntriesGiveEmptyResults) {
    // The id type is spelled out because an empty list gives the compiler nothing to deduce it
    // from.
    auto routes = nav_routes_make<std::string>({});
    EXPECT_TRUE(nav_display_rows_build(nav_sidebar_rows_collect(*routes)).empty());
    EXPECT_EQ(nav_row_table_finish(nav_sidebar_rows_collect(*routes)), SidebarRows<std::string>{});
}

TEST(SidebarRows, OptionalIdsReadAsEmptyText) {
    std::vector<SidebarEntry<std::optional<std::string>>> entries;
    // The id is left at its default, which is an absent value. In the keys it reads as empty text,
    // so they end right after the colon.
    SidebarRow<std::optional<std::string>> r;
    r.section = SidebarSection{{}, "S"};
    entries.push_back({std::move(r)});
    auto routes = nav_routes_make(std::move(entries));
    const auto display = nav_display_rows_build(nav_sidebar_rows_collect(*routes));
    ASSERT_EQ(display.size(), 2u);
    EXPECT_EQ(display[0].key, "header:");
    EXPECT_EQ(display[1].key, "item:");
    // The outer optional is filled and the inner one is empty: the row has an id, and that id is
    // the absent one. An empty outer optional would instead mean a row without an id, as a header
    // has.
    EXPECT_EQ(display[1].id, std::optional<std::optional<std::string>>(std::in_place));
}

class SidebarRowsLive : public testing::PiecesTest {};

TEST_F(SidebarRowsLive, EmptyTextBIsAbsentAndDynamicTextsSubscribe) {
    auto text = with_owner(owner, [] { return signal_new(std::string("")); });
    std::vector<Entry> entries;
    Row r = row("a");
    // A computed text is read while the rows are built. Reading it inside the effect below is what
    // subscribes the effect to the signal.
    r.text_b = PieceText::computed([text] { return text.get(); });
    entries.push_back({std::move(r)});
    auto routes = nav_routes_make(std::move(entries));
    std::vector<std::optional<std::string>> seen;
    with_owner(owner, [&] {
        // The first run must happen before the text is set, as it gives the empty entry: "" is
        // turned into no text at all. The change then causes a second run, which sees "later".
        reactive_effect_new(
            [&, routes] { seen.push_back(nav_display_rows_build(nav_sidebar_rows_collect(*routes))[0].text_b); }, 0);
    });
    text.set("later");
    reactive_drain();
    EXPECT_EQ(seen, (std::vector<std::optional<std::string>>{std::nullopt, "later"}));
}

TEST(SidebarRows, LaterOfTwoHeadersNamesTheSection) {
    // Two headers stand directly in front of one item, so the first section has no rows. The model
    // has a place for each item and none for an empty section, which leaves one start flag with
    // the id of the nearer header.
    std::vector<ListRow<std::string>> display(3);
    display[0].section_id = "first";
    display[1].section_id = "second";
    display[2].id = "x";
    const auto model = nav_rows_from_display(display);
    EXPECT_EQ(model.section_starts, std::vector<bool>{true});
    EXPECT_EQ(model.section_ids, std::vector<std::optional<std::string>>{"second"});
}

TEST(SidebarRows, ContentChangeComparesSixColumns) {
    std::vector<Entry> entries;
    Row r = row("a");
    r.color_a = Color{1, 0, 0, 1};
    entries.push_back({r});
    auto routes = nav_routes_make(std::move(entries));
    const auto table = nav_sidebar_rows_collect(*routes);
    // The snapshot is filled by position, so the columns must keep this order. Row 0 first equals
    // its own copy; after that a different title alone is enough to count as a change.
    RowContentSnapshot saved{table.titles, table.symbols, table.colors_a, table.texts_b, table.texts_c, table.colors_b};
    EXPECT_FALSE(nav_row_content_changed(table, saved, 0));
    saved.titles[0] = "other";
    EXPECT_TRUE(nav_row_content_changed(table, saved, 0));

    std::vector<Entry> nan_entries;
    // NaN is not equal to itself. A colour containing it therefore counts as changed even against
    // a copy from the same table.
    r.color_a = Color{std::numeric_limits<double>::quiet_NaN(), 0, 0, 1};
    nan_entries.push_back({r});
    const auto nan_table = nav_sidebar_rows_collect(*nav_routes_make(std::move(nan_entries)));
    RowContentSnapshot same{nan_table.titles,  nan_table.symbols, nan_table.colors_a,
                            nan_table.texts_b, nan_table.texts_c, nan_table.colors_b};
    EXPECT_TRUE(nav_row_content_changed(nan_table, same, 0));
}

TEST(NavRoutes, FixedBeatsDynamicBeatsFallback) {
    std::string log;
    std::vector<Entry> entries;
    Row fixed = row("both");
    fixed.page = page(&log, "fixed;");
    entries.push_back({std::move(fixed)});
    // Shared with the source, so the test can empty the list after the rows were collected. "both"
    // also exists as a fixed row, and "dyn" appears twice on purpose.
    auto rows_now = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"both", "dyn", "dyn"});
    entries.push_back({SidebarSource<std::string>([&log, rows_now] {
        std::vector<Row> out;
        // Starts again at 0 on each call, so the builders of one collection are named both0, dyn1
        // and dyn2, and the log shows which of the two equal ids was used.
        int n = 0;
        for (const auto& id : *rows_now) {
            Row r = row(id);
            r.page = page(&log, id + std::to_string(n++) + ";");
            out.push_back(std::move(r));
        }
        return out;
    })});
    auto routes =
        nav_routes_make(std::move(entries), SharedFn<BoxedPiece(const std::string&)>([&log](const std::string& r) {
                            return BoxedPiece(std::make_unique<Marker>(&log, "fallback(" + r + ");"));
                        }));

    // Collecting is what registers the builders of the dynamic rows, so it has to come before the
    // list is emptied.
    nav_sidebar_rows_collect(*routes);
    rows_now->clear();  // the dynamic row goes; its builder stays registered
    for (const std::string route : {"both", "dyn", "none"}) nav_route_page_build(*routes, route)->build({});
    EXPECT_EQ(log, "fixed;dyn2;fallback(none);");  // the later of two equal ids wins
}

TEST(NavRoutes, AbsentRouteReachesTheFallbackAsItself) {
    std::vector<SidebarEntry<std::optional<std::string>>> entries;
    // Two levels tell "never asked" from "asked for the absent route": the outer optional stays
    // empty until the fallback runs, and the inner one then holds the route it was given.
    std::optional<std::optional<std::string>> asked;
    auto routes = nav_routes_make(std::move(entries), SharedFn<BoxedPiece(const std::optional<std::string>&)>(
                                                          [&](const std::optional<std::string>& r) {
                                                              asked = r;
                                                              return nav_empty_page();
                                                          }));
    nav_route_page_build(*routes, std::optional<std::string>());
    EXPECT_EQ(asked, std::optional<std::optional<std::string>>(std::in_place));
}

TEST(NavRoutes, FlagAndTitle) {
    int calls = 0;
    std::vector<Entry> entries;
    Row flagged = row("f");
    flagged.route_flag = true;
    entries.push_back({std::move(flagged)});
    entries.push_back({row("plain")});
    entries.push_back({SidebarSource<std::string>([&calls] {
        ++calls;
        Row d = row("d");
        d.route_flag = true;
        return std::vector<Row>{d};
    })});
    auto routes = nav_routes_make(std::move(entries));
    EXPECT_TRUE(nav_route_flag(*routes, "f"));
    // The search does not end at a matching row whose flag is off. "plain" is a fixed row ahead of
    // the source, and still the source is called. With "d" and "missing" that makes the three
    // calls counted below.
    EXPECT_FALSE(nav_route_flag(*routes, "plain"));
    EXPECT_TRUE(nav_route_flag(*routes, "d"));
    EXPECT_FALSE(nav_route_flag(*routes, "missing"));
    EXPECT_EQ(calls, 3);  // "f" answers before the source is met
    EXPECT_EQ(struct_piece_text_resolve(*nav_route_title(*routes, "plain")), "Tplain");
    // The source does give d a title, "Td", but the title lookup answers for fixed rows alone.
    EXPECT_EQ(nav_route_title(*routes, "d"), std::nullopt);
}

TEST_F(SidebarRowsLive, AnUnknownRouteWithoutFallbackIsAnEmptyLayoutNode) {
    auto routes = nav_routes_make<std::string>({});
    // Unlike the markers above, the default page creates a real node, so it needs an owner and a
    // parent.
    NodeId node = with_owner(owner, [&] { return nav_route_page_build(*routes, std::string("x"))->build(root); });
    EXPECT_EQ(tree_node_kind(node), "vuro.layout");
}

}  // namespace
}  // namespace sidebar_rows_test
}  // namespace vuro::pieces
