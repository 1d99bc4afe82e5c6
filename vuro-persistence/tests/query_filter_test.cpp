/*
 * Exercises query specs and filter trees without a database: how filters combine, which columns
 * and relations a query depends on, how values are ordered, and how a filter is evaluated on one
 * row. A plan gathers its dependencies from the filter and orderings so that a write can be
 * matched against them. Ordering and equality of values follow different rules, and the evaluator
 * uses both. Evaluation has three outcomes, since a missing or unsuitable value can leave a
 * condition undecided.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "vuro/persistence/filter_eval.hpp"
#include "vuro/persistence/query_filter.hpp"

namespace query_filter_test {
namespace {

namespace vp = vuro::persist;
namespace f = vuro::persist::filter;
using vp::Compare;
using vp::FilterExpr;
using vp::TruthValue;
using vuro::SqlValue;
using Columns = std::vector<std::string_view>;

FilterExpr cmp(Compare op, std::string_view column, SqlValue value) {
    return {f::Comparison{op, std::move(value), column}};
}
FilterExpr text(vp::TextTest test, std::string_view column, std::string pattern) {
    return {f::Text{test, std::move(pattern), column}};
}
// The child condition applies to the related notes, not to the folder row, which is why its
// columns are tracked apart from those of the outer query.
FilterExpr related(FilterExpr child) {
    return {f::Related{{}, "folders", "notes", "notes", vp::filter_box(std::move(child))}};
}

constexpr std::string_view kMatchColumns[] = {"url", "title"};

TEST(QuerySpec, FiltersChainLeftAndDependenciesListEachColumnOnce) {
    // The first filter replaces the empty one of a fresh spec instead of being joined to it, so
    // the node is a plain comparison.
    vp::QuerySpec spec = vp::query_spec_add_filter({}, cmp(Compare::Eq, "url", SqlValue::text("a")));
    EXPECT_TRUE(std::holds_alternative<f::Comparison>(spec.filter.node));
    spec = vp::query_spec_add_filter(std::move(spec), cmp(Compare::Gt, "visits", SqlValue::integer(1)));
    spec = vp::query_spec_add_filter(std::move(spec), FilterExpr{f::Within{"lat", "lon", 0, 1, 0, 1}});
    // Each further filter becomes the right side of a new And, giving ((url and visits) and
    // within).
    const auto* top = std::get_if<f::And>(&spec.filter.node);
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(std::holds_alternative<f::And>(top->left->node));
    EXPECT_TRUE(std::holds_alternative<f::Within>(top->right->node));
    spec = vp::query_spec_add_ordering(std::move(spec), {"last_visit", false, false});
    spec = vp::query_spec_add_ordering(std::move(spec), {"url", true, false});
    // This ordering differs from the one on url in its last flag as well as its name, and its
    // column does not appear in the plan.
    spec = vp::query_spec_add_ordering(std::move(spec), {"ignored", true, true});
    spec = vp::query_spec_add_filter(std::move(spec), related(FilterExpr{f::Matches{"x", kMatchColumns}}));
    // The plan takes a clone because the spec's own filter is flattened further down.
    const vp::LiveQueryPlan plan = vp::live_query_plan_new(spec.clone());
    // Columns come in order of first use, filters before orderings. The second use of url adds
    // nothing, and title is missing because just the related condition reads it.
    EXPECT_EQ(plan.columns, (Columns{"url", "visits", "lat", "lon", "last_visit"}));
    ASSERT_EQ(plan.relations.size(), 1u);
    EXPECT_EQ(plan.relations[0].columns, (Columns{"url", "title"}));
    std::vector<const FilterExpr*> conjuncts;
    vp::filter_flatten_and(spec.filter, conjuncts);
    // Flattening undoes the nested Ands into url, visits, within and the relation. The relation
    // counts as one and is not opened.
    EXPECT_EQ(conjuncts.size(), 4u);
}

TEST(QuerySpec, TreeQuestions) {
    const FilterExpr nested = related(related(text(vp::TextTest::ContainsFolded, "title", "x")));
    std::vector<vp::RelationDependency> deps;
    vp::query_collect_relation_deps(nested, deps);
    ASSERT_EQ(deps.size(), 2u);
    // The outer relation's condition is just another relation and reads no column itself. Title
    // belongs to the inner one.
    EXPECT_TRUE(deps[0].columns.empty());
    EXPECT_EQ(deps[1].columns, Columns{"title"});
    EXPECT_TRUE(vp::filter_has_folded(nested));
    EXPECT_TRUE(vp::filter_has_related(
        vp::filter_not_new(vp::filter_and_new(cmp(Compare::Eq, "a", SqlValue::integer(1)), related(FilterExpr{})))));
    // The search for match text goes down through not and or.
    EXPECT_EQ(vp::filter_first_match_text(vp::filter_not_new(vp::filter_or_new(
                  cmp(Compare::Eq, "a", SqlValue::integer(1)), FilterExpr{f::Matches{"needle", kMatchColumns}}))),
              "needle");
    // It stops at a relation, because that text is matched against the related table and not this
    // one.
    EXPECT_EQ(vp::filter_first_match_text(related(FilterExpr{f::Matches{"needle", kMatchColumns}})), std::nullopt);
    EXPECT_EQ(vp::query_build_error_text({vp::QueryBuildError::Kind::NotWired, "notes", "tags"}),
              "`notes.tags` is not a wired relation of this container");
    // Sigma folds by position: at the end of a word it becomes the final form, but standing alone
    // it takes the ordinary one.
    EXPECT_EQ(vp::query_fold_text("ΟΔΟΣ ΣΑΣ Σ"), "οδος σας σ");
}

TEST(ValueOrder, KindsThenValuesThenBytes) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Null sorts first, then numbers, text and blobs. Integers and reals mix by value, and NaN
    // lands at either end of the numbers depending on its sign. Text goes by bytes, so "B" (0x42)
    // comes before "a" (0x61).
    const std::vector<SqlValue> ascending = {
        SqlValue::null(),     SqlValue::real(-nan), SqlValue::real(-inf), SqlValue::integer(INT64_MIN),
        SqlValue::real(-0.0), SqlValue::integer(1), SqlValue::real(1.5),  SqlValue::real(inf),
        SqlValue::real(nan),  SqlValue::text("B"),  SqlValue::text("a"),  SqlValue::text("ab"),
        SqlValue::blob({0}),
    };
    for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
        EXPECT_TRUE(vp::sql_value_cmp(ascending[i], ascending[i + 1]) < 0) << i;
    }
    // The order treats 1 and 1.0 as a tie, while equality also asks for the same kind and so tells
    // them apart.
    EXPECT_TRUE(vp::sql_value_cmp(SqlValue::integer(1), SqlValue::real(1.0)) == 0);
    EXPECT_FALSE(vp::sql_value_equals(SqlValue::integer(1), SqlValue::real(1.0)));
    // Equality follows floating-point rules: NaN does not equal itself, and negative zero equals
    // zero.
    EXPECT_FALSE(vp::sql_value_equals(SqlValue::real(nan), SqlValue::real(nan)));
    EXPECT_TRUE(vp::sql_value_equals(SqlValue::real(-0.0), SqlValue::real(0.0)));
    // These two tie in the order, so the lookup has to go on past the integer to find the real.
    // Stopping at the first tie would miss it.
    const std::vector<SqlValue> sorted = {SqlValue::integer(1), SqlValue::real(1.0)};
    EXPECT_TRUE(vp::sql_values_sorted_contains(sorted, SqlValue::real(1.0)));
    EXPECT_FALSE(vp::sql_values_sorted_contains(sorted, SqlValue::real(2.0)));
}

struct EvalCase {
    std::string name;
    FilterExpr filter;
    // A column left out of the map is reported to the evaluator as having no value, which the
    // cases below expect to act like null.
    std::map<std::string_view, SqlValue> row;
    TruthValue expected;
};

TEST(FilterEval, ThreeValuedLogicOverRows) {
    const SqlValue null = SqlValue::null();
    const FilterExpr unknown = text(vp::TextTest::Contains, "url", "x");  // on an Int url
    std::vector<EvalCase> cases;
    // Comparing with a null constant asks whether the column is null, so it answers True or False
    // and not Unknown.
    cases.push_back({"eq null on null", cmp(Compare::Eq, "title", null), {{"title", null}}, TruthValue::True});
    cases.push_back(
        {"eq null on text", cmp(Compare::Eq, "title", null), {{"title", SqlValue::text("t")}}, TruthValue::False});
    cases.push_back({"ne null on null", cmp(Compare::Ne, "title", null), {}, TruthValue::False});
    // With a constant that is not null, a missing value leaves the comparison undecided.
    cases.push_back({"eq on null", cmp(Compare::Eq, "title", SqlValue::text("t")), {}, TruthValue::Unknown});
    // Eq uses strict equality, where integer 1 and real 1.0 differ. Ge in the next case uses the
    // order, where they tie, and so holds.
    cases.push_back({"eq int vs real",
                     cmp(Compare::Eq, "visits", SqlValue::integer(1)),
                     {{"visits", SqlValue::real(1.0)}},
                     TruthValue::False});
    cases.push_back({"ge int vs real",
                     cmp(Compare::Ge, "visits", SqlValue::integer(1)),
                     {{"visits", SqlValue::real(1.0)}},
                     TruthValue::True});
    cases.push_back(
        {"contains on int", filter_expr_clone(unknown), {{"url", SqlValue::integer(3)}}, TruthValue::Unknown});
    cases.push_back({"not unknown",
                     vp::filter_not_new(filter_expr_clone(unknown)),
                     {{"url", SqlValue::integer(3)}},
                     TruthValue::Unknown});
    // The empty filter reads as True, and True decides an or whatever the other side is.
    cases.push_back({"or unknown true",
                     vp::filter_or_new(filter_expr_clone(unknown), FilterExpr{}),
                     {{"url", SqlValue::integer(3)}},
                     TruthValue::True});
    // The title is text, so the null check is False, and that decides the and although the left
    // side is Unknown.
    cases.push_back({"and unknown false",
                     vp::filter_and_new(filter_expr_clone(unknown), cmp(Compare::Eq, "title", null)),
                     {{"url", SqlValue::integer(3)}, {"title", SqlValue::text("t")}},
                     TruthValue::False});
    cases.push_back({"folded contains",
                     text(vp::TextTest::ContainsFolded, "title", "ÖL"),
                     {{"title", SqlValue::text("Heizöl")}},
                     TruthValue::True});
    cases.push_back({"starts with exact",
                     text(vp::TextTest::StartsWith, "title", "He"),
                     {{"title", SqlValue::text("hello")}},
                     TruthValue::False});
    cases.push_back({"starts with folded",
                     text(vp::TextTest::StartsWithFolded, "title", "He"),
                     {{"title", SqlValue::text("hello")}},
                     TruthValue::True});
    // The upper bound is included, so 3 lies between 1 and 3.
    cases.push_back({"between",
                     FilterExpr{f::Between{SqlValue::integer(1), SqlValue::integer(3), "visits"}},
                     {{"visits", SqlValue::integer(3)}},
                     TruthValue::True});
    cases.push_back({"not in",
                     FilterExpr{f::In{"visits", {SqlValue::integer(1), SqlValue::integer(2)}, true}},
                     {{"visits", SqlValue::integer(3)}},
                     TruthValue::True});
    cases.push_back({"empty in on null", FilterExpr{f::In{"visits", {}, false}}, {}, TruthValue::False});
    // With an empty list and a null value, the negated form is False as well, so the two forms are
    // not opposites here.
    cases.push_back({"empty not in on null", FilterExpr{f::In{"visits", {}, true}}, {}, TruthValue::False});
    // The list is checked against the record key passed to the evaluator, which is 7 for each
    // case, so no column is needed.
    cases.push_back({"id in", FilterExpr{f::IdIn{{2, 7, 9}}}, {}, TruthValue::True});
    // Text "5" is not converted to a number. A value of the wrong kind lies outside the box and
    // gives False, while the missing latitude in the next case gives Unknown.
    cases.push_back({"within text",
                     FilterExpr{f::Within{"lat", "lon", 0, 10, 0, 10}},
                     {{"lat", SqlValue::text("5")}, {"lon", SqlValue::integer(5)}},
                     TruthValue::False});
    cases.push_back({"within null",
                     FilterExpr{f::Within{"lat", "lon", 0, 10, 0, 10}},
                     {{"lon", SqlValue::integer(5)}},
                     TruthValue::Unknown});
    // A raw SQL condition is not evaluated in memory. It counts as True even though the row has no
    // column x.
    cases.push_back({"sql reads true", FilterExpr{f::Sql{"x = 1", {}}}, {}, TruthValue::True});
    for (const EvalCase& c : cases) {
        const auto getter = [&](std::string_view column) -> std::optional<SqlValue> {
            auto found = c.row.find(column);
            if (found == c.row.end()) return std::nullopt;
            return found->second;
        };
        EXPECT_EQ(vp::filter_eval_row(c.filter, 7, getter), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace query_filter_test
