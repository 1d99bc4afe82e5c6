/*
 * Builds filter specs, checks the exact SQL text and bound parameters that the query builder makes
 * of them, then checks that running such SQL picks the same rows as evaluating the filter in
 * memory. The plain TEST cases need no database: a resolver supplies table, key and relation
 * names, and its switches turn folding and full text on or off to reach the error and fallback
 * paths. The Agreement fixture keeps one set of rows twice, in a database table and in a vector,
 * and sends each filter through both. Comparing the two key lists works without sorting because
 * both come out in id order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "support.hpp"
#include "vuro/persistence/filter_eval.hpp"
#include "vuro/persistence/query_sql.hpp"
#include "vuro/persistence/row_readers.hpp"

namespace query_sql_test {
namespace {

using namespace persist_test;
namespace f = vuro::persist::filter;
using vp::Compare;
using vp::FilterExpr;
using vp::QueryBuildError;
using vp::TextTest;
using vuro::SqlValue;

// Every model is its own quoted table keyed by "id"; "folders" refer to their
// "notes", and "history" may have a full-text side table.
class Resolver : public vp::QueryResolver {
public:
    // Reported by has_fold(). While it is true a folded text test becomes a vuro_fold(...) call in
    // the SQL; when false the builder refuses such a filter with FoldUnavailable and the caller
    // has to take the fallback query.
    bool fold = true;
    // While false, full_text_names() returns nothing and a Matches filter fails with
    // FtsUndeclared.
    bool fts = false;

    std::string table_identifier(std::string_view model) const override { return vp::persist_quote_identifier(model); }
    std::optional<std::string> id_column(std::string_view model) const override {
        if (model == "unknown") return std::nullopt;
        return "id";
    }
    std::optional<vp::FullTextNames> full_text_names(std::string_view model) const override {
        if (!fts) return std::nullopt;
        // Both names are the same text, since the expected SQL uses it twice: once as the joined
        // table and once as the left side of MATCH.
        return vp::FullTextNames{vp::persist_quote_identifier(std::string(model) + "_fts"),
                                 vp::persist_quote_identifier(std::string(model) + "_fts")};
    }
    // Ends up in the join condition of a ranked query, as in vuro_rank.rowid = "history"."id".
    std::string full_text_key_column(std::string_view) const override { return "rowid"; }
    std::optional<std::string> geo_table(std::string_view, std::string_view, std::string_view) const override {
        return std::nullopt;
    }
    // Knows exactly two relations. For any other pair the empty result makes the builder report
    // NotWired with the model and field that were asked for.
    std::optional<vp::RelationPath> relation_path(std::string_view model, std::string_view field) const override {
        if (model == "folders" && field == "notes") {
            // A child row points at its parent, giving the condition "notes"."folder" =
            // "folders"."id".
            return vp::RelationPath{vp::RelationPath::Form::Referrers, "id", "folder", "id", {}, {}, {}};
        }
        if (model == "notes" && field == "tags") {
            // Goes through a link table: note_tags.note matches notes.id and note_tags.tag matches
            // tags.id.
            return vp::RelationPath{vp::RelationPath::Form::Members, "id", {}, "id", "note_tags", "note", "tag"};
        }
        return std::nullopt;
    }
    bool has_fold() const override { return fold; }
};

FilterExpr cmp(Compare op, std::string_view column, SqlValue value) {
    return {f::Comparison{op, std::move(value), column}};
}
FilterExpr text(TextTest test, std::string_view column, std::string pattern) {
    return {f::Text{test, std::move(pattern), column}};
}
// The count 2 is put into every quantifier, whatever its kind. In the expected parameters below it
// is bound for AtLeast and not for Every. Without a child argument the filter is empty and accepts
// all related rows.
FilterExpr related(f::Quantifier::Kind kind, std::string_view model, std::string_view field, std::string_view target,
                   FilterExpr child = {}) {
    return {f::Related{{kind, 2}, model, field, target, vp::filter_box(std::move(child))}};
}
// QuerySpec is initialised with the limit first, so the order here differs from the order of the
// helper's own arguments.
vp::QuerySpec spec_of(FilterExpr filter, std::vector<vp::Ordering> orderings = {},
                      std::optional<std::uint64_t> limit = std::nullopt) {
    return {limit, std::move(filter), std::move(orderings)};
}

struct SqlCase {
    std::string name;
    vp::QuerySpec spec;
    std::string sql;
    std::vector<SqlValue> params;
};

TEST(QuerySql, IdQueriesForATableOfFilters) {
    const Resolver resolver;
    const std::string all = R"(SELECT "bookmarks"."id" FROM "bookmarks")";
    // The key closes the ordering in each expected id query, so rows that tie on other columns
    // still come out in one fixed order.
    const std::string by_id = R"( ORDER BY "bookmarks"."id" ASC)";
    std::vector<SqlCase> cases;
    cases.push_back({"everything", spec_of({}), all + by_id, {}});
    cases.push_back({"eq with limit",
                     spec_of(cmp(Compare::Eq, "url", SqlValue::text("u")), {}, 1),
                     all + R"( WHERE "bookmarks"."url" = ?)" + by_id + " LIMIT 1",
                     {SqlValue::text("u")}});
    // An equality with null turns into IS NULL and binds nothing, because "= NULL" would be true
    // for no row.
    cases.push_back({"eq null",
                     spec_of(cmp(Compare::Eq, "title", SqlValue::null())),
                     all + R"( WHERE "bookmarks"."title" IS NULL)" + by_id,
                     {}});
    // Only equality gets the null rewrite. Here the null is bound as it is, the comparison yields
    // NULL, and no row passes.
    cases.push_back({"lt null binds null",
                     spec_of(cmp(Compare::Lt, "added", SqlValue::null())),
                     all + R"( WHERE "bookmarks"."added" < ?)" + by_id,
                     {SqlValue::null()}});
    // An empty list has no valid "IN ()" to rely on, so it becomes a constant: 0 for IN and for
    // the id list. The negated form becomes IS NOT NULL rather than 1, so a row with a null column
    // stays out, as it does with a non-empty list.
    cases.push_back({"empty in, not in, id in",
                     spec_of(vp::filter_and_new(vp::filter_and_new(FilterExpr{f::In{"position", {}, false}},
                                                                   FilterExpr{f::In{"position", {}, true}}),
                                                FilterExpr{f::IdIn{}})),
                     all + R"( WHERE ((0 AND "bookmarks"."position" IS NOT NULL) AND 0))" + by_id,
                     {}});
    // The pattern has two characters but four bytes in UTF-8, and substr counts characters in
    // text. Binding 4 would compare the longer prefix "äöxy" of a title "äöxyz" with "äö" and miss
    // the row.
    cases.push_back({"starts with counts characters",
                     spec_of(text(TextTest::StartsWith, "title", "äö")),
                     all + R"( WHERE substr("bookmarks"."title", 1, ?) = ?)" + by_id,
                     {SqlValue::integer(2), SqlValue::text("äö")}});
    // Both sides have to be folded for the match to ignore case: the pattern once while building,
    // "ÄB" to "äb", and the column in the database through vuro_fold.
    cases.push_back({"folded contains binds the folded pattern",
                     spec_of(text(TextTest::ContainsFolded, "url", "ÄB")),
                     all + R"( WHERE instr(vuro_fold("bookmarks"."url"), ?) > 0)" + by_id,
                     {SqlValue::text("äb")}});
    // An empty filter drops the WHERE clause only when it is the whole filter. Inside AND it is
    // written out as 1.
    cases.push_back({"no simplification inside",
                     spec_of(vp::filter_and_new({}, cmp(Compare::Ge, "added", SqlValue::integer(3)))),
                     all + R"( WHERE (1 AND "bookmarks"."added" >= ?))" + by_id,
                     {SqlValue::integer(3)}});
    // The first flag means ascending, so false gives DESC. Ordering by the id explicitly does not
    // suppress the closing key, which is why it appears twice.
    cases.push_back({"orderings then the id",
                     spec_of({}, {{"added", false, false}, {"id", true, false}}),
                     all + R"( ORDER BY "bookmarks"."added" DESC, "bookmarks"."id" ASC, "bookmarks"."id" ASC)",
                     {}});
    // Raw SQL is wrapped in its own parentheses so that its operators cannot mix with those around
    // it. Parameters follow the order of the question marks in the text: 3 and 9 from the id list,
    // then 1.
    cases.push_back(
        {"id in and sql",
         spec_of(vp::filter_or_new(FilterExpr{f::IdIn{{3, 9}}}, FilterExpr{f::Sql{"x > ?", {SqlValue::integer(1)}}})),
         all + R"( WHERE ("bookmarks"."id" IN (?, ?) OR (x > ?)))" + by_id,
         {SqlValue::integer(3), SqlValue::integer(9), SqlValue::integer(1)}});
    for (SqlCase& c : cases) {
        auto built = vp::query_select_ids_sql("bookmarks", c.spec, resolver);
        ASSERT_TRUE(built) << c.name;
        EXPECT_EQ(built->sql, c.sql) << c.name;
        EXPECT_EQ(built->params, c.params) << c.name;
    }
}

TEST(QuerySql, RelationsRankCountAndFallback) {
    Resolver resolver;
    // Every is expressed as "no related row fails", with IS NOT TRUE so that a note whose title is
    // null counts as failing; a folder without notes passes. The aliases are numbered through the
    // whole statement, vuro_r0 then vuro_r1, which keeps the two subqueries over the same table
    // apart.
    auto two = vp::query_select_ids_sql(
        "folders",
        spec_of(vp::filter_and_new(related(f::Quantifier::Kind::Every, "folders", "notes", "notes",
                                           cmp(Compare::Eq, "title", SqlValue::text("x"))),
                                   related(f::Quantifier::Kind::AtLeast, "folders", "notes", "notes"))),
        resolver);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->sql, R"(SELECT "folders"."id" FROM "folders" WHERE (NOT EXISTS (SELECT 1 FROM "notes" AS vuro_r0 )"
                        R"(WHERE vuro_r0."folder" = "folders"."id" AND (vuro_r0."title" = ?) IS NOT TRUE) AND )"
                        R"((SELECT COUNT(*) FROM "notes" AS vuro_r1 WHERE vuro_r1."folder" = "folders"."id") >= ?) )"
                        R"(ORDER BY "folders"."id" ASC)");
    EXPECT_EQ(two->params, (std::vector<SqlValue>{SqlValue::text("x"), SqlValue::integer(2)}));
    // The empty child filter shows up as AND (1). A count needs no order, so the closing ORDER BY
    // is absent here.
    auto members =
        vp::query_count_sql("notes", spec_of(related(f::Quantifier::Kind::Any, "notes", "tags", "tags")), resolver);
    ASSERT_TRUE(members);
    EXPECT_EQ(members->sql,
              R"(SELECT COUNT(*) FROM "notes" WHERE EXISTS (SELECT 1 FROM "note_tags" AS vuro_j1 JOIN )"
              R"("tags" AS vuro_r0 ON vuro_r0."id" = vuro_j1."tag" WHERE vuro_j1."note" = "notes"."id" AND (1)))");
    EXPECT_EQ(vp::query_select_ids_sql(
                  "notes", spec_of(related(f::Quantifier::Kind::Any, "notes", "folder", "folders")), resolver)
                  .error(),
              (QueryBuildError{QueryBuildError::Kind::NotWired, "notes", "folder"}));

    static constexpr std::string_view kColumns[] = {"title"};
    // The last ordering flag asks for full-text rank instead of a column and becomes
    // vuro_rank.rank. The match itself moves into the join condition, so the pattern is bound once
    // and there is no WHERE.
    const vp::QuerySpec ranked = spec_of(FilterExpr{f::Matches{"rust", kColumns}}, {{"", true, true}});
    EXPECT_EQ(vp::query_select_ids_sql("history", ranked, resolver).error().kind, QueryBuildError::Kind::FtsUndeclared);
    resolver.fts = true;
    auto rank = vp::query_select_ids_sql("history", ranked, resolver);
    ASSERT_TRUE(rank);
    EXPECT_EQ(rank->sql,
              R"(SELECT "history"."id" FROM "history" JOIN "history_fts" AS vuro_rank ON vuro_rank.rowid = )"
              R"("history"."id" AND vuro_rank."history_fts" MATCH ? ORDER BY vuro_rank.rank, "history"."id" ASC)");
    EXPECT_EQ(rank->params, std::vector<SqlValue>{SqlValue::text("rust")});

    resolver.fold = false;
    const vp::QuerySpec folded = spec_of(vp::filter_and_new(text(TextTest::ContainsFolded, "title", "X"),
                                                            cmp(Compare::Gt, "added", SqlValue::integer(1))),
                                         {{"url", true, false}});
    // One folded test anywhere in the AND is enough to refuse the whole query.
    EXPECT_EQ(vp::query_select_ids_sql("bookmarks", folded, resolver).error().kind,
              QueryBuildError::Kind::FoldUnavailable);
    // The fallback leaves the folded title test out of the WHERE and keeps the part SQL can
    // decide, so it may return too many rows. It therefore also selects the columns the filter and
    // ordering use, title, added and url in order of first use, for the caller to finish the
    // decision in memory.
    auto fallback = vp::query_fallback_sql("bookmarks", folded, resolver);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->sql, R"(SELECT "bookmarks"."id", "bookmarks"."title", "bookmarks"."added", "bookmarks"."url" )"
                             R"(FROM "bookmarks" WHERE "bookmarks"."added" > ? ORDER BY "bookmarks"."url" ASC, )"
                             R"("bookmarks"."id" ASC)");
    EXPECT_EQ(fallback->read_columns, (std::vector<std::string_view>{"title", "added", "url"}));
    // The fallback selects columns of the queried table only, so a folded test on related rows
    // cannot be finished that way and gets an error of its own.
    EXPECT_EQ(vp::query_fallback_sql("folders",
                                     spec_of(related(f::Quantifier::Kind::Any, "folders", "notes", "notes",
                                                     text(TextTest::ContainsFolded, "title", "x"))),
                                     resolver)
                  .error()
                  .kind,
              QueryBuildError::Kind::FoldUnavailableInRelation);
}

// SQL and the in-memory evaluation decide the same rows.
class Agreement : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = vp::connection_open({});
        ASSERT_TRUE(opened);
        connection = std::move(*opened);
        ASSERT_TRUE(connection->execute_batch("CREATE TABLE items (id INTEGER PRIMARY KEY, n INTEGER, t TEXT)"));
        // The fixed seed gives the same 60 rows on each run, so a disagreement can be reproduced.
        std::mt19937 random(7);
        // Chosen for folding and characters wider than one byte: upper and lower case pairs, an
        // empty text, and a sigma that takes a different form at the end of a word.
        const std::vector<std::string> words = {"", "a", "Ab", "ÄB", "äb", "b a", "Σας", "ΣΑΣ", "ab ÄB", "zz"};
        for (std::int64_t id = 1; id <= 60; ++id) {
            // About one row in five has a null here; the others range from -3 to 3, since the
            // remainder 0 to 6 is lowered by 3. The cast comes before the subtraction because the
            // generator's type is unsigned and 0 - 3 would wrap around.
            SqlValue n =
                random() % 5 == 0 ? SqlValue::null() : SqlValue::integer(static_cast<std::int64_t>(random() % 7) - 3);
            SqlValue t = random() % 5 == 0 ? SqlValue::null() : SqlValue::text(words[random() % words.size()]);
            rows.push_back({SqlValue::integer(id), n, t});
            const SqlValue params[] = {rows.back()[0], rows.back()[1], rows.back()[2]};
            ASSERT_TRUE(connection->execute("INSERT INTO items VALUES (?, ?, ?)", params));
        }
    }

    // Uses EXPECT, since the ASSERT macros return without a value and cannot stand in a function
    // that returns one. The filter is cloned because building a spec consumes it, while the caller
    // still needs it for in_memory().
    std::vector<vuro::RecordKey> by_sql(const FilterExpr& filter) {
        auto built = vp::query_select_ids_sql("items", spec_of(vp::filter_expr_clone(filter)), resolver);
        EXPECT_TRUE(built);
        std::vector<vuro::RecordKey> ids;
        EXPECT_TRUE(
            connection->query(built->sql, built->params, [&](const vp::SqlRow& row) { vp::collect_keys(row, ids); }));
        return ids;
    }

    std::vector<vuro::RecordKey> in_memory(const FilterExpr& filter) {
        std::vector<vuro::RecordKey> ids;
        for (const auto& row : rows) {
            // An empty optional means the column does not exist, which is different from a column
            // that holds null; that one is returned as a null SqlValue.
            const auto getter = [&](std::string_view column) -> std::optional<SqlValue> {
                if (column == "n") return row[1];
                if (column == "t") return row[2];
                return std::nullopt;
            };
            const auto key = static_cast<vuro::RecordKey>(std::get<std::int64_t>(row[0].value));
            // A test on null may be neither true nor false. Only True counts, just as WHERE drops
            // rows whose condition is NULL.
            if (vp::filter_eval_row(filter, key, getter) == vp::TruthValue::True) ids.push_back(key);
        }
        return ids;
    }

    Resolver resolver;
    std::unique_ptr<vp::ConnectionBackend> connection;
    std::vector<std::vector<SqlValue>> rows;
};

// The casts rely on Compare covering the values 0 to 5 and TextTest 0 to 3; an enumerator added
// beyond those would not be drawn until the divisors grow.
FilterExpr random_leaf(std::mt19937& random) {
    const std::vector<std::string> patterns = {"", "a", "ä", "Ä", "b", "σ", "Σ", "ab", "zz"};
    const auto number = [&] { return SqlValue::integer(static_cast<std::int64_t>(random() % 7) - 3); };
    const auto pattern = [&] { return patterns[random() % patterns.size()]; };
    switch (random() % 9) {
        case 0: return cmp(static_cast<Compare>(random() % 6), "n", number());
        case 1: return cmp(random() % 2 ? Compare::Eq : Compare::Ne, random() % 2 ? "n" : "t", SqlValue::null());
        case 2: return cmp(static_cast<Compare>(random() % 6), "t", SqlValue::text(pattern()));
        case 3: return text(static_cast<TextTest>(random() % 4), "t", pattern());
        case 4: {
            // The upper bound is low plus 0 to 2, so the range is never reversed, though it may
            // reach 5 and so leave the values in the table.
            std::int64_t low = static_cast<std::int64_t>(random() % 7) - 3;
            return FilterExpr{f::Between{SqlValue::integer(low),
                                         SqlValue::integer(low + static_cast<std::int64_t>(random() % 3)), "n"}};
        }
        case 5:
        case 6: {
            std::vector<SqlValue> values;
            // Draws 0 to 3 values, so the empty list and repeated values both occur. The list is
            // then put in sql_value_cmp order before it goes into the filter.
            for (std::size_t i = random() % 4; i > 0; --i) values.push_back(number());
            std::ranges::sort(values, [](const SqlValue& a, const SqlValue& b) { return vp::sql_value_cmp(a, b) < 0; });
            return FilterExpr{f::In{"n", std::move(values), random() % 2 == 0}};
        }
        case 7: {
            std::vector<vuro::RecordKey> keys;
            // Keys run from 0 to 69 while the table holds 1 to 60, so some lists name rows that do
            // not exist.
            for (std::size_t i = random() % 6; i > 0; --i) keys.push_back(random() % 70);
            std::ranges::sort(keys);
            return FilterExpr{f::IdIn{std::move(keys)}};
        }
        default: return {};
    }
}

// The depth bounds the recursion: 3 allows at most eight leaves, and a third of the nodes above
// the bottom end early as a leaf.
FilterExpr random_filter(std::mt19937& random, int depth) {
    if (depth == 0 || random() % 3 == 0) return random_leaf(random);
    switch (random() % 3) {
        case 0: return vp::filter_and_new(random_filter(random, depth - 1), random_filter(random, depth - 1));
        case 1: return vp::filter_or_new(random_filter(random, depth - 1), random_filter(random, depth - 1));
        default: return vp::filter_not_new(random_filter(random, depth - 1));
    }
}

TEST_F(Agreement, ATableOfFilters) {
    std::vector<FilterExpr> filters;
    filters.push_back(cmp(Compare::Eq, "n", SqlValue::integer(1)));
    // For a null n the inner test is unknown and its negation stays unknown, so both sides must
    // leave the row out. Treating unknown as false would let it in.
    filters.push_back(vp::filter_not_new(cmp(Compare::Lt, "n", SqlValue::integer(0))));
    filters.push_back(text(TextTest::ContainsFolded, "t", "ä"));
    filters.push_back(text(TextTest::StartsWithFolded, "t", "σα"));
    filters.push_back(vp::filter_not_new(text(TextTest::Contains, "t", "b")));
    filters.push_back(vp::filter_or_new(cmp(Compare::Eq, "t", SqlValue::null()),
                                        FilterExpr{f::In{"n", {SqlValue::integer(-1), SqlValue::integer(2)}, true}}));
    for (const FilterExpr& filter : filters) EXPECT_EQ(by_sql(filter), in_memory(filter));
}

TEST_F(Agreement, RandomFilters) {
    std::mt19937 random(2026);
    for (int i = 0; i < 500; ++i) {
        const FilterExpr filter = random_filter(random, 3);
        // Built a second time only so that a mismatch can print its SQL; by_sql() builds its own.
        const auto sql = vp::query_select_ids_sql("items", spec_of(vp::filter_expr_clone(filter)), resolver);
        ASSERT_EQ(by_sql(filter), in_memory(filter)) << "filter " << i << ": " << sql->sql;
    }
}

}  // namespace
}  // namespace query_sql_test
