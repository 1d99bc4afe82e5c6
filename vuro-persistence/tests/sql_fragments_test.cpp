/*
 * Checks the small helpers that turn column lists and flags into pieces of SQL and read values out
 * of a row. They are called directly with literal lists, without a database.
 */
#include <gtest/gtest.h>

#include "support.hpp"
#include "vuro/persistence/sql_fragments.hpp"

namespace sql_fragments_test {
namespace {

using namespace persist_test;
using vuro::SqlValue;
using Texts = std::vector<std::string>;

TEST(SqlFragments, UpsertAssignsEveryColumnButTheConflictOnesAndKeepsFlaggedValues) {
    // The name with a quote inside checks that quotes are doubled.
    const Texts columns{"id", R"(ti"tle)", "icon", "visits"};
    // The flag of "id" counts for its position although "id" is never assigned; "visits" has no flag.
    EXPECT_EQ(vp::query_upsert_assignments(columns, Texts{"id"}, {true, false, true}),
              (Texts{R"("ti""tle" = excluded."ti""tle")", R"("icon" = COALESCE(excluded."icon", "icon"))",
                     R"("visits" = excluded."visits")"}));
    // Conflict columns are matched by name, so their order is irrelevant; when they cover all
    // columns, nothing is left to assign.
    EXPECT_TRUE(vp::query_upsert_assignments(Texts{"a", "b"}, Texts{"b", "a"}, {}).empty());
    // A flagged column becomes NULL instead of being left out, so the columns after it keep their
    // positions.
    EXPECT_EQ(vp::query_select_list_items(columns, {false, false, true}),
              (Texts{R"("id")", R"("ti""tle")", "NULL", R"("visits")"}));
}

TEST(SqlFragments, ChangedColumnsFollowTheChangesAndSkipUnknownFields) {
    // The two lists run in parallel: "icon" is field 2 and so becomes column 2, "icon_id".
    const std::vector<std::string_view> fields{"title", "visit_count", "icon"};
    const Texts columns{"title", "visits", "icon_id"};
    const std::vector<std::string_view> changed{"icon", "stray", "title"};
    EXPECT_EQ(vp::query_changed_columns(changed, fields, columns), (Texts{"icon_id", "title"}));
}

TEST(SqlFragments, RowsReadNullPastTheirEnd) {
    const std::vector<SqlValue> row{SqlValue::integer(1), SqlValue::text("a"), SqlValue::real(2.5)};
    EXPECT_EQ(vp::query_row_value_at(row, 1), SqlValue::text("a"));
    EXPECT_EQ(vp::query_row_value_at(row, 5), SqlValue::null());
    // The range is half open: positions 1, 2 and 3 are read, and 3 lies past the end.
    EXPECT_EQ(vp::query_row_all_values(vp::SqlRow(row), 1, 4),
              (std::vector<SqlValue>{SqlValue::text("a"), SqlValue::real(2.5), SqlValue::null()}));
}

}  // namespace
}  // namespace sql_fragments_test
