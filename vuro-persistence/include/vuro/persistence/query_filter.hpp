// Live query filters: which records of one model a live query lists. A
// `QuerySpec` holds a filter tree, orderings and an optional limit; SQL is
// generated from it, and when the connection cannot decide part of a filter
// the rows are decided in memory (filter_eval.hpp). The tree walks here tell
// which columns and relations a query depends on, so writes can mark it stale.
//
// Builders keep `In`, `NotIn` values sorted by the value order of
// `sql_value_cmp` and `IdIn` keys sorted ascending: lookups rely on it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vuro/model/record_key.hpp"
#include "vuro/model/sql_value.hpp"

namespace vuro::persist {

struct FilterExpr;
using FilterBox = std::unique_ptr<FilterExpr>;

enum class Compare : std::uint8_t { Eq, Ne, Lt, Le, Gt, Ge };
enum class TextTest : std::uint8_t { Contains, ContainsFolded, StartsWith, StartsWithFolded };

namespace filter {

struct MatchAll {};
// Eq and Ne with a Null value test for null and not null.
struct Comparison {
    Compare op;
    SqlValue value;
    std::string_view column;
};
struct Text {
    TextTest test;
    std::string pattern;
    std::string_view column;
};
struct Between {
    SqlValue low;
    SqlValue high;
    std::string_view column;
};
struct In {
    std::string_view column;
    std::vector<SqlValue> values;  // sorted
    bool negated = false;          // NotIn
};
struct IdIn {
    std::vector<RecordKey> keys;  // sorted
};
struct Quantifier {
    enum class Kind : std::uint8_t { Any, Every, NoneOf, Empty, AtLeast } kind = Kind::Any;
    std::int64_t count = 0;  // AtLeast
};
struct Related {
    Quantifier quantifier;
    std::string_view model;
    std::string_view field;
    std::string_view target_model;
    FilterBox child;
};
struct And {
    FilterBox left;
    FilterBox right;
};
struct Or {
    FilterBox left;
    FilterBox right;
};
struct Not {
    FilterBox child;
};
struct Sql {
    std::string text;
    std::vector<SqlValue> params;
};
struct Matches {
    std::string query;
    std::span<const std::string_view> columns;
};
struct Within {
    std::string_view latitude_column;
    std::string_view longitude_column;
    double latitude_low = 0;
    double latitude_high = 0;
    double longitude_low = 0;
    double longitude_high = 0;
};

}  // namespace filter

struct FilterExpr {
    std::variant<filter::MatchAll, filter::Comparison, filter::Text, filter::Between, filter::In, filter::IdIn,
                 filter::Related, filter::And, filter::Or, filter::Not, filter::Sql, filter::Matches, filter::Within>
        node;
};

FilterBox filter_box(FilterExpr expression);
FilterExpr filter_and_new(FilterExpr left, FilterExpr right);
FilterExpr filter_or_new(FilterExpr left, FilterExpr right);
FilterExpr filter_not_new(FilterExpr child);
FilterExpr filter_expr_clone(const FilterExpr& expression);

struct Ordering {
    std::string_view column;
    bool ascending = true;
    bool rank = false;  // by full-text rank of the query's Matches text
};

struct QuerySpec {
    std::optional<std::uint64_t> limit;
    FilterExpr filter;
    std::vector<Ordering> orderings;

    QuerySpec clone() const { return {limit, filter_expr_clone(filter), orderings}; }
};

// A MatchAll filter is replaced; anything else is joined under And, left first.
QuerySpec query_spec_add_filter(QuerySpec spec, FilterExpr expression);
QuerySpec query_spec_add_ordering(QuerySpec spec, Ordering ordering);

struct RelationDependency {
    std::vector<std::string_view> columns;  // what the Related node's child reads
    std::string_view model;
    std::string_view field;
    std::string_view target_model;
    friend bool operator==(const RelationDependency&, const RelationDependency&) = default;
};

struct QueryDependencies {
    std::vector<std::string_view> columns;
    std::vector<RelationDependency> relations;
};

struct LiveQueryPlan {
    QuerySpec spec;
    std::vector<RecordKey> ids;
    std::vector<std::string_view> columns;
    std::vector<RelationDependency> relations;
};

LiveQueryPlan live_query_plan_new(QuerySpec spec);
void live_query_set_ids(LiveQueryPlan& plan, std::vector<RecordKey> ids);

// The filter's columns, then each non-rank ordering's, each once in first-seen order.
QueryDependencies query_dependencies(const QuerySpec& spec);
void filter_collect_columns(const FilterExpr& expression, std::vector<std::string_view>& columns);
void query_collect_relation_deps(const FilterExpr& expression, std::vector<RelationDependency>& relations);
bool filter_has_folded(const FilterExpr& expression);
bool filter_has_related(const FilterExpr& expression);
std::optional<std::string> filter_first_match_text(const FilterExpr& expression);
// The conjuncts of nested Ands, left to right; references into `expression`.
void filter_flatten_and(const FilterExpr& expression, std::vector<const FilterExpr*>& conjuncts);

struct QueryBuildError {
    enum class Kind : std::uint8_t { FoldUnavailable, FoldUnavailableInRelation, NotWired, FtsUndeclared } kind;
    std::string model;  // NotWired
    std::string field;  // NotWired
    friend bool operator==(const QueryBuildError&, const QueryBuildError&) = default;
};

std::string query_build_error_text(const QueryBuildError& error);
// The case folding of folded predicates; the same mapping as SQL's vuro_fold.
std::string query_fold_text(std::string_view text);

}  // namespace vuro::persist
