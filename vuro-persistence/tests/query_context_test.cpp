/*
 * Checks how a query context answers the lookups that query building needs: quoted table names,
 * key columns, side tables for text search and location, and relations between models. Table
 * entries are first derived from the model bindings, then handed to the context together with
 * relation paths and column pairs. Unknown models get a fallback or an empty answer, not an error.
 * The last test reads values by column name from a row that starts with its key.
 */
#include <gtest/gtest.h>

#include "support.hpp"
#include "vuro/persistence/query_context.hpp"

namespace query_context_test {
namespace {

using namespace persist_test;
using vuro::SqlValue;
using Form = vp::RelationPath::Form;

// Text search and a location index are both described, so the table entry derived from this
// binding carries both side tables.
vp::ModelBinding binding(std::string_view model, std::optional<std::string_view> schema) {
    vp::ModelBinding b;
    b.model_name = model;
    b.table_name = model;
    b.schema_name = schema;
    b.key_columns = {"id"};
    b.columns = {"id", "lat", "lon"};
    b.text_search = vp::TextSearchDescription{"id"};
    b.geo_index = vp::GeoIndexDescription{"lat", "lon"};
    return b;
}

TEST(QueryContext, TableEntriesQualifySideTablesButNotTheMatchColumn) {
    for (auto [schema, table, side] : {std::tuple<std::optional<std::string_view>, std::string, std::string>{
                                           std::nullopt, R"("history")", R"("history_fts")"},
                                       {"s", R"("s"."history")", R"("s"."history_fts")"}}) {
        vp::ModelBindings bindings;
        bindings.emplace(1, binding("history", schema));
        const auto entries = vp::query_resolver_table_entries(bindings);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].table, table);
        EXPECT_EQ(entries[0].key_column, "id");
        ASSERT_TRUE(entries[0].text_search);
        EXPECT_EQ(entries[0].text_search->side_table, side);
        // The match column stays the bare quoted name of the side table even when the table itself
        // carries the schema "s".
        EXPECT_EQ(entries[0].text_search->match_column, R"("history_fts")");
        ASSERT_TRUE(entries[0].geo);
        EXPECT_EQ(entries[0].geo->side_table, schema ? R"("s"."history_geo")" : R"("history_geo")");
    }
}

TEST(QueryContext, LookupsAnswerKnownModelsAndFallBackForOthers) {
    vp::ModelBindings bindings;
    bindings.emplace(1, binding("history", std::nullopt));
    const vp::QueryContext context(vp::query_resolver_table_entries(bindings), {}, {}, {}, false);

    EXPECT_EQ(context.quoted_table_of("history"), R"("history")");
    // An unknown model is quoted as its own table name, with the inner quote doubled so that it
    // cannot end the identifier early.
    EXPECT_EQ(context.quoted_table_of(R"(no"such)"), R"("no""such")");
    EXPECT_EQ(context.key_column_of("history"), "id");
    // Model names are compared with case, so "History" is a different, unknown model.
    EXPECT_EQ(context.key_column_of("History"), std::nullopt);
    // With no entry to name a key, the row identity falls back to rowid, unlike key_column_of,
    // which answers with nothing.
    EXPECT_EQ(context.row_identity_column_of("nothing"), "rowid");
    EXPECT_EQ(context.geo_table_of("history", "lat", "lon"), R"("history_geo")");
    // The location index is matched on the column pair in order, so swapping lat and lon finds no
    // table.
    EXPECT_EQ(context.geo_table_of("history", "lon", "lat"), std::nullopt);
    EXPECT_EQ(context.text_search_of("nothing"), std::nullopt);
    EXPECT_EQ(context.full_text_key_column("history"), "id");
    EXPECT_FALSE(context.context_flag());
    EXPECT_EQ(context.resolve_relation("history", "visits"), std::nullopt);
}

TEST(QueryContext, RelationsResolveInOrderAndAColumnRelationNeedsItsTarget) {
    vp::ModelBindings bindings;
    bindings.emplace(1, binding("folders", std::nullopt));
    // One reference path serves both directions: folders to its notes, and each note back to its
    // folder, both through folder_id.
    const vp::ReferencePath reference{"folders", "notes", "id", "notes", "id", "folder", "folder_id"};
    const vp::MembershipPath membership{"tags_notes", "notes",   "tags",   "id",   "tags",
                                        "id",         "note_id", "tag_id", "notes"};
    // Of the column pairs, "home" points at folders, which has a table entry, and "lost" points at
    // a model that has none. The third reuses the name folders.notes, which the reference path
    // already takes.
    const vp::QueryContext context(vp::query_resolver_table_entries(bindings), {reference}, {membership},
                                   {{"notes", "home", "home_id", "folders", "id"},
                                    {"notes", "lost", "lost_id", "gone", "id"},
                                    {"folders", "notes", "shadowed", "folders", "id"}},
                                   true);

    const auto children = context.resolve_relation("folders", "notes");
    ASSERT_TRUE(children);
    // The reference path is consulted before the column pairs, so the result is Referrers and the
    // shadowed pair is not used.
    EXPECT_EQ(children->form, Form::Referrers);
    EXPECT_EQ(children->related_match_column, "folder_id");
    const auto parent = context.resolve_relation("notes", "folder");
    ASSERT_TRUE(parent);
    EXPECT_EQ(parent->form, Form::Parent);
    EXPECT_EQ(parent->near_match_column, "folder_id");
    // The membership is declared from notes to tags. Asked from tags, near and far swap, so tag_id
    // becomes the near column of the link table.
    const auto inverse = context.resolve_relation("tags", "notes");
    ASSERT_TRUE(inverse);
    EXPECT_EQ(inverse->form, Form::Members);
    EXPECT_EQ(inverse->link_near_column, "tag_id");
    EXPECT_EQ(inverse->link_far_column, "note_id");
    const auto pair = context.resolve_relation("notes", "home");
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->form, Form::ColumnPair);
    EXPECT_EQ(pair->related_key_column, "id");
    EXPECT_EQ(pair->near_match_column, "home_id");
    // A column pair whose target has no table entry does not resolve, although the pair itself is
    // declared.
    EXPECT_EQ(context.resolve_relation("notes", "lost"), std::nullopt);
}

TEST(QueryContext, NamedRowReadsTheFirstColumnOfANameAfterTheKey) {
    const std::vector<std::string> columns{"title", "url", "title", "visits"};
    // There is one value more than there are columns, because the key comes first. Column i is
    // found at value i + 1, so "visits" at index 3 reads value 4.
    const std::vector<SqlValue> values{SqlValue::integer(7), SqlValue::text("a"), SqlValue::text("u"),
                                       SqlValue::text("b"), SqlValue::integer(3)};
    const vp::NamedRow row{columns, values};
    EXPECT_EQ(vp::persist_row_value_by_name(row, "visits"), SqlValue::integer(3));
    // The name "title" occurs twice, and the first one wins, giving "a" and not "b".
    EXPECT_EQ(vp::persist_row_value_by_name(row, "title"), SqlValue::text("a"));
    // The key value is present at the front but has no name in the column list, so it cannot be
    // read by name.
    EXPECT_EQ(vp::persist_row_value_by_name(row, "id"), std::nullopt);
    // Two values hold just the key and the first title. "url" would be at index 2, past the end,
    // and reads as absent.
    const vp::NamedRow short_row{columns, std::span(values).first(2)};
    EXPECT_EQ(vp::persist_row_value_by_name(short_row, "url"), std::nullopt);
}

}  // namespace
}  // namespace query_context_test
