// Reorder and regroup decisions as tables: rows, a move in flat positions
// (headers counted), and the answer, with the callbacks they make.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vuro/pieces/navigation/row_moves.hpp"

namespace vuro::pieces {
namespace row_moves_test {
namespace {

namespace m = nav_move_messages;
using Ids = std::vector<std::string>;
using Decision = RegroupMove<std::string>;

// Runs tables of row moves through the reorder and regroup rules, then through the guards that
// collect rows from a route list first. A classifier says how freely each row moves, the rule
// turns two positions into an answer, and a policy callback is told of real moves. Rows that the
// table does not name count as movable, so a case lists only its exceptions.
RowClassifier<std::string> classify(std::map<std::string, RowMobility> table) {
    return RowClassifier<std::string>([table](const std::string& id) {
        auto it = table.find(id);
        return it == table.end() ? RowMobility::Movable : it->second;
    });
}

// "r0 opens, r1, r2 opens, r3": flat Header r0 r1 Header r2 r3.
const std::vector<std::optional<std::string>> two_sections = {"A", std::nullopt, "B", std::nullopt};
// The flat positions are 0 header, 1 r0, 2 r1, 3 header, 4 r2, 5 r3.
const Ids four = {"r0", "r1", "r2", "r3"};

// The wanted result holds either the landing position or the message of the refusal. The call is
// the moved id and the id at the target, and is empty where no callback is due.
struct ReorderCase {
    const char* name;
    Ids ids;
    std::vector<std::optional<std::string>> titles;
    std::map<std::string, RowMobility> mobility;
    std::size_t from, to;
    MoveResult want;
    std::optional<std::pair<std::string, std::string>> call;
};

TEST(ReorderRule, Table) {
    // Used without titles, so there are no headers and a flat position equals the row's index.
    const Ids three = {"r0", "r1", "r2"};
    // Any header or fixed row on the way or at the target refuses the move: from 1 to 4 crosses
    // the header at 3. A move from a header, from a fixed row, or with a position out of range is
    // refused as fixed. A row dropped on itself succeeds without a callback, unless it is fixed.
    const std::vector<ReorderCase> cases = {
        {"across movable rows", three, {}, {}, 0, 2, {std::size_t{2}}, std::pair{"r0", "r2"}},
        {"backwards", three, {}, {}, 2, 0, {std::size_t{0}}, std::pair{"r2", "r0"}},
        {"past a fixed row", three, {}, {{"r1", RowMobility::Fixed}}, 0, 2, {m::reorder_in_way}, {}},
        {"sorted counts as movable",
         three,
         {},
         {{"r1", RowMobility::Sorted}},
         0,
         2,
         {std::size_t{2}},
         std::pair{"r0", "r2"}},
        {"across a header", four, two_sections, {}, 1, 4, {m::reorder_in_way}, {}},
        {"from a header", four, two_sections, {}, 0, 1, {m::reorder_fixed}, {}},
        {"onto a header", four, two_sections, {}, 4, 3, {m::reorder_in_way}, {}},
        {"within a section", four, two_sections, {}, 4, 5, {std::size_t{5}}, std::pair{"r2", "r3"}},
        {"from out of range", three, {}, {}, 3, 0, {m::reorder_fixed}, {}},
        {"to out of range", three, {}, {}, 0, 3, {m::reorder_fixed}, {}},
        {"onto itself", three, {}, {}, 1, 1, {std::size_t{1}}, {}},
        {"fixed onto itself", three, {}, {{"r1", RowMobility::Fixed}}, 1, 1, {m::reorder_fixed}, {}},
        {"empty rows", {}, {}, {}, 0, 0, {m::reorder_fixed}, {}},
    };
    for (const auto& c : cases) {
        // Fresh for each case, and declared before the policy because its callback holds a
        // reference to this list.
        std::vector<std::pair<std::string, std::string>> calls;
        const ReorderPolicy<std::string> policy{
            classify(c.mobility),
            SharedFn<void(std::string, std::string)>([&](std::string a, std::string b) { calls.emplace_back(a, b); })};
        EXPECT_EQ(nav_reorder_rule(c.ids, c.titles, policy, c.from, c.to), c.want) << c.name;
        // A case without a call expects an empty list, so a stray callback fails it too.
        const auto want_calls = c.call ? std::vector{*c.call} : std::vector<std::pair<std::string, std::string>>{};
        EXPECT_EQ(calls, want_calls) << c.name;
    }
}

// The three lists run in parallel with one entry per row. A true in starts means the row opens a
// section, and the section's id, if it has one, stands at that same row.
SidebarRows<std::string> rows_of(Ids ids, std::vector<bool> starts, std::vector<std::optional<std::string>> sections) {
    return {std::move(ids), std::move(starts), std::move(sections)};
}

Decision denied(std::string_view why) { return {Decision::Denied{why}}; }
// No section means the target section has no id or is the group before the first header; no before
// means the end of the section.
Decision moved(std::string row, std::optional<std::string> section, std::optional<std::string> before) {
    return {Decision::Move{std::move(row), std::move(section), std::move(before)}};
}

// Both positions are flat, and the target is where the row stands once it has been taken out of
// its old place.
struct RegroupCase {
    const char* name;
    SidebarRows<std::string> rows;
    std::map<std::string, RowMobility> mobility;
    std::size_t from, to;
    Decision want;
};

TEST(RegroupAt, Table) {
    // Flat: Header(s1) r0 r1 Header(no id) r2 r3.
    const auto sections = rows_of(four, {true, false, true, false}, {"s1", std::nullopt, std::nullopt, std::nullopt});
    // Flat: u0 u1 Header(s2) u2: rows before the first header form a group.
    const auto loose = rows_of({"u0", "u1", "u2"}, {false, false, true}, {std::nullopt, std::nullopt, "s2"});
    // One fixed row holds its whole section: other rows may neither enter it nor move about within
    // it.
    const auto fixed_r3 = std::map<std::string, RowMobility>{{"r3", RowMobility::Fixed}};
    // Take from 1 to 4: without r0 the list is header, r1, header, r2, r3, and position 4 falls
    // between r2 and r3, so r0 lands before r3. From 1 to 2 it falls after r1 and before the
    // second header, which is the end of s1. A sorted row may change section but not its place
    // within one.
    const std::vector<RegroupCase> cases = {
        {"to the end of the next section", sections, {}, 2, 5, moved("r1", std::nullopt, std::nullopt)},
        {"before a row of the next section", sections, {}, 1, 4, moved("r0", std::nullopt, "r3")},
        {"into the first section", sections, {}, 5, 2, moved("r3", "s1", "r1")},
        {"above the first header", sections, {}, 1, 0, denied(m::regroup_above)},
        {"a header", sections, {}, 0, 2, denied(m::regroup_header)},
        {"from out of range", sections, {}, 6, 2, denied(m::regroup_header)},
        {"to out of range", sections, {}, 1, 6, denied(m::regroup_target)},
        {"a fixed row", sections, {{"r1", RowMobility::Fixed}}, 2, 5, denied(m::regroup_fixed_row)},
        {"into a section a fixed row holds", sections, fixed_r3, 1, 4, denied(m::regroup_fixed_section)},
        {"within a section a fixed row holds", sections, fixed_r3, 4, 5, denied(m::regroup_fixed_section)},
        {"sorted within its section", sections, {{"r0", RowMobility::Sorted}}, 1, 2, denied(m::regroup_sorted)},
        {"sorted into another section",
         sections,
         {{"r0", RowMobility::Sorted}},
         1,
         5,
         moved("r0", std::nullopt, std::nullopt)},
        {"onto itself", sections, {}, 1, 1, {Decision::Unchanged{}}},
        {"last row onto itself", sections, {}, 5, 5, {Decision::Unchanged{}}},
        {"within its section", sections, {}, 1, 2, moved("r0", "s1", std::nullopt)},
        {"into the leading group", loose, {}, 3, 1, moved("u2", std::nullopt, "u1")},
        {"out of the leading group", loose, {}, 0, 3, moved("u0", "s2", std::nullopt)},
        {"empty rows", rows_of({}, {}, {}), {}, 0, 0, denied(m::regroup_header)},
    };
    for (const auto& c : cases) EXPECT_EQ(nav_regroup_at(c.rows, classify(c.mobility), c.from, c.to), c.want) << c.name;
}

// Here the numbers are row indexes, not flat positions: the row to move, the row that opens the
// target section, and the row to land before.
TEST(RegroupRule, RefusesOpenersAndLandingRowsOutsideTheSection) {
    const auto rows = rows_of(four, {true, false, true, false}, {"s1", std::nullopt, "s2", std::nullopt});
    const auto any = classify({});
    // Row r1 opens no section, and the index 4 in the next check lies past the last row; both are
    // refused alike.
    EXPECT_EQ(nav_regroup_rule(rows, any, 0, 1, std::nullopt), denied(m::regroup_no_section));
    EXPECT_EQ(nav_regroup_rule(rows, any, 0, 4, std::nullopt), denied(m::regroup_no_section));
    // Row r1 belongs to s1, so it cannot be the landing row in s2.
    EXPECT_EQ(nav_regroup_rule(rows, any, 0, 2, 1), denied(m::regroup_before));
    // A row cannot land before itself.
    EXPECT_EQ(nav_regroup_rule(rows, any, 3, 2, 3), denied(m::regroup_before));
    // A moving row out of range gets the same answer as a fixed one.
    EXPECT_EQ(nav_regroup_rule(rows, any, 9, 2, std::nullopt), denied(m::regroup_fixed_row));
    EXPECT_EQ(nav_regroup_rule(rows, any, 0, 2, 3), moved("r0", "s2", "r3"));
}

// The guards collect the rows afresh and call back only on a real move.
TEST(MoveGuards, CollectAndCallBackOnlyOnMoves) {
    std::vector<SidebarEntry<std::string>> entries;
    for (const char* id : {"r0", "r1", "r2"}) {
        SidebarRow<std::string> r;
        r.id = id;
        // Only r2 carries a section, so r0 and r1 form the group before the first header.
        if (std::string(id) == "r2") r.section = SidebarSection{"s", "S"};
        entries.push_back({std::move(r)});
    }
    const auto routes = nav_routes_make(std::move(entries));
    std::vector<Decision> regroups;
    const RegroupPolicy<std::string> regroup{
        classify({}), SharedFn<void(Decision)>([&](Decision d) { regroups.push_back(std::move(d)); })};
    // Flat: r0 r1 Header r2.
    EXPECT_EQ(nav_regroup_guard(*routes, regroup, 0, 3), MoveResult{std::size_t{3}});
    // Dropping a row on itself answers with its position but makes no callback.
    EXPECT_EQ(nav_regroup_guard(*routes, regroup, 0, 0), MoveResult{std::size_t{0}});
    // The header is still at position 2 after the first move: the guard reports the move, and the
    // callback here leaves the rows as they were.
    EXPECT_EQ(nav_regroup_guard(*routes, regroup, 2, 0), MoveResult{m::regroup_header});
    // Of the three calls only the first was a real move, to the end of section "s".
    EXPECT_EQ(regroups, std::vector<Decision>{moved("r0", "s", std::nullopt)});

    int reorders = 0;
    const ReorderPolicy<std::string> reorder{
        classify({}), SharedFn<void(std::string, std::string)>([&](std::string, std::string) { ++reorders; })};
    EXPECT_EQ(nav_reorder_guard(*routes, reorder, 0, 1), MoveResult{std::size_t{1}});
    // The header at position 2 lies between r1 and r2.
    EXPECT_EQ(nav_reorder_guard(*routes, reorder, 1, 3), MoveResult{m::reorder_in_way});
    EXPECT_EQ(reorders, 1);
}

}  // namespace
}  // namespace row_moves_test
}  // namespace vuro::pieces
