/*
 * Builds, copies and inspects the filter tree of a query without producing SQL. Composite nodes
 * own their children through boxes, so the builders take expressions by value and move them in,
 * and a copy has to go through filter_expr_clone. The walkers visit a node's variant and recurse
 * into its children, and unlike the clone they need every child box to be filled.
 * query_dependencies combines the walkers to find the columns and relations a query relies on,
 * which live_query_plan_new stores beside the query.
 */
#include "vuro/persistence/query_filter.hpp"

#include <algorithm>

#include "vuro/base/overloaded.hpp"
#include "vuro/base/text.hpp"

namespace vuro::persist {

namespace {

void add_column(std::vector<std::string_view>& columns, std::string_view column) {
    // Keeps the order of first appearance and drops repeats. The linear search suits the few
    // columns a query names.
    if (std::ranges::find(columns, column) == columns.end()) columns.push_back(column);
}

// An empty box stays empty; otherwise this and filter_expr_clone call each other down the tree.
FilterBox clone_box(const FilterBox& box) { return box ? filter_box(filter_expr_clone(*box)) : nullptr; }

}  // namespace

FilterBox filter_box(FilterExpr expression) { return std::make_unique<FilterExpr>(std::move(expression)); }

FilterExpr filter_and_new(FilterExpr left, FilterExpr right) {
    return {filter::And{filter_box(std::move(left)), filter_box(std::move(right))}};
}

FilterExpr filter_or_new(FilterExpr left, FilterExpr right) {
    return {filter::Or{filter_box(std::move(left)), filter_box(std::move(right))}};
}

FilterExpr filter_not_new(FilterExpr child) { return {filter::Not{filter_box(std::move(child))}}; }

// Nodes that hold boxes need their own case because a unique_ptr cannot be copied; the last case
// copies all other nodes whole. A new node type with a box will not compile until it gets a case
// here.
FilterExpr filter_expr_clone(const FilterExpr& expression) {
    return std::visit(
        Overloaded{
            [](const filter::Related& r) -> FilterExpr {
                return {filter::Related{r.quantifier, r.model, r.field, r.target_model, clone_box(r.child)}};
            },
            [](const filter::And& n) -> FilterExpr {
                return {filter::And{clone_box(n.left), clone_box(n.right)}};
            },
            [](const filter::Or& n) -> FilterExpr {
                return {filter::Or{clone_box(n.left), clone_box(n.right)}};
            },
            [](const filter::Not& n) -> FilterExpr { return {filter::Not{clone_box(n.child)}}; },
            [](const auto& leaf) -> FilterExpr { return {leaf}; },
        },
        expression.node);
}

QuerySpec query_spec_add_filter(QuerySpec spec, FilterExpr expression) {
    // A filter that matches everything is replaced instead of joined, so the first real filter
    // stands alone. Adding a, b and c in turn gives And(And(a, b), c).
    if (std::holds_alternative<filter::MatchAll>(spec.filter.node)) {
        spec.filter = std::move(expression);
    } else {
        spec.filter = filter_and_new(std::move(spec.filter), std::move(expression));
    }
    return spec;
}

QuerySpec query_spec_add_ordering(QuerySpec spec, Ordering ordering) {
    // Earlier orderings take precedence, since order_by writes the terms in this order.
    spec.orderings.push_back(ordering);
    return spec;
}

// Gathers only columns of the query's own model. Related nodes fall into the last case because
// their child names columns of another model, and raw SQL and key lists add nothing either.
void filter_collect_columns(const FilterExpr& expression, std::vector<std::string_view>& columns) {
    std::visit(Overloaded{
                   [&](const filter::Comparison& n) { add_column(columns, n.column); },
                   [&](const filter::Text& n) { add_column(columns, n.column); },
                   [&](const filter::Between& n) { add_column(columns, n.column); },
                   [&](const filter::In& n) { add_column(columns, n.column); },
                   [&](const filter::Within& n) {
                       add_column(columns, n.latitude_column);
                       add_column(columns, n.longitude_column);
                   },
                   [&](const filter::Matches& n) {
                       for (std::string_view column : n.columns) add_column(columns, column);
                   },
                   [&](const filter::And& n) {
                       filter_collect_columns(*n.left, columns);
                       filter_collect_columns(*n.right, columns);
                   },
                   [&](const filter::Or& n) {
                       filter_collect_columns(*n.left, columns);
                       filter_collect_columns(*n.right, columns);
                   },
                   [&](const filter::Not& n) { filter_collect_columns(*n.child, columns); },
                   [](const auto&) {},
               },
               expression.node);
}

// Adds one entry for each Related node, the outer one before those nested in it, and keeps
// repeats.
void query_collect_relation_deps(const FilterExpr& expression, std::vector<RelationDependency>& relations) {
    std::visit(Overloaded{
                   [&](const filter::Related& n) {
                       RelationDependency dependency{{}, n.model, n.field, n.target_model};
                       // These columns belong to the target model. The child is read whatever the
                       // quantifier, so a Related node needs a child even when it only asks for
                       // emptiness.
                       filter_collect_columns(*n.child, dependency.columns);
                       relations.push_back(std::move(dependency));
                       query_collect_relation_deps(*n.child, relations);
                   },
                   [&](const filter::And& n) {
                       query_collect_relation_deps(*n.left, relations);
                       query_collect_relation_deps(*n.right, relations);
                   },
                   [&](const filter::Or& n) {
                       query_collect_relation_deps(*n.left, relations);
                       query_collect_relation_deps(*n.right, relations);
                   },
                   [&](const filter::Not& n) { query_collect_relation_deps(*n.child, relations); },
                   [](const auto&) {},
               },
               expression.node);
}

QueryDependencies query_dependencies(const QuerySpec& spec) {
    QueryDependencies dependencies;
    filter_collect_columns(spec.filter, dependencies.columns);
    for (const Ordering& ordering : spec.orderings) {
        // A rank ordering reads no column of the model. A filter on status ordered by rank and
        // then due gives status, due.
        if (!ordering.rank) add_column(dependencies.columns, ordering.column);
    }
    query_collect_relation_deps(spec.filter, dependencies.relations);
    return dependencies;
}

LiveQueryPlan live_query_plan_new(QuerySpec spec) {
    // The dependencies are worked out before the return statement moves the query into the plan.
    QueryDependencies dependencies = query_dependencies(spec);
    // The ids start out empty and are filled through live_query_set_ids.
    return {std::move(spec), {}, std::move(dependencies.columns), std::move(dependencies.relations)};
}

void live_query_set_ids(LiveQueryPlan& plan, std::vector<RecordKey> ids) { plan.ids = std::move(ids); }

// Also looks inside Related children, so a folded test on another model counts for the whole
// expression.
bool filter_has_folded(const FilterExpr& expression) {
    return std::visit(
        Overloaded{
            [](const filter::Text& n) {
                return n.test == TextTest::ContainsFolded || n.test == TextTest::StartsWithFolded;
            },
            [](const filter::Related& n) { return filter_has_folded(*n.child); },
            [](const filter::And& n) { return filter_has_folded(*n.left) || filter_has_folded(*n.right); },
            [](const filter::Or& n) { return filter_has_folded(*n.left) || filter_has_folded(*n.right); },
            [](const filter::Not& n) { return filter_has_folded(*n.child); },
            [](const auto&) { return false; },
        },
        expression.node);
}

bool filter_has_related(const FilterExpr& expression) {
    return std::visit(
        Overloaded{
            [](const filter::Related&) { return true; },
            [](const filter::And& n) { return filter_has_related(*n.left) || filter_has_related(*n.right); },
            [](const filter::Or& n) { return filter_has_related(*n.left) || filter_has_related(*n.right); },
            [](const filter::Not& n) { return filter_has_related(*n.child); },
            [](const auto&) { return false; },
        },
        expression.node);
}

// Takes the leftmost match text, trying the right branch only when the left has none. It looks
// through Not but not into Related, whose child concerns another model.
std::optional<std::string> filter_first_match_text(const FilterExpr& expression) {
    return std::visit(Overloaded{
                          [](const filter::Matches& n) -> std::optional<std::string> { return n.query; },
                          [](const filter::Not& n) { return filter_first_match_text(*n.child); },
                          [](const filter::And& n) {
                              auto left = filter_first_match_text(*n.left);
                              return left ? left : filter_first_match_text(*n.right);
                          },
                          [](const filter::Or& n) {
                              auto left = filter_first_match_text(*n.left);
                              return left ? left : filter_first_match_text(*n.right);
                          },
                          [](const auto&) -> std::optional<std::string> { return std::nullopt; },
                      },
                      expression.node);
}

// Splits nested Ands into their parts from left to right: And(And(a, Or(b, c)), d) gives a, Or(b,
// c), d. An expression that is not an And yields itself. The pointers refer into the expression,
// which must outlive the list.
void filter_flatten_and(const FilterExpr& expression, std::vector<const FilterExpr*>& conjuncts) {
    if (const auto* both = std::get_if<filter::And>(&expression.node)) {
        filter_flatten_and(*both->left, conjuncts);
        filter_flatten_and(*both->right, conjuncts);
        return;
    }
    conjuncts.push_back(&expression);
}

std::string query_build_error_text(const QueryBuildError& error) {
    switch (error.kind) {
        case QueryBuildError::Kind::FoldUnavailable:
        case QueryBuildError::Kind::FoldUnavailableInRelation:
            return "case-insensitive predicate needs the driver's vuro_fold function";
        case QueryBuildError::Kind::NotWired:
            return "`" + error.model + "." + error.field + "` is not a wired relation of this container";
        case QueryBuildError::Kind::FtsUndeclared: return "matches()/rank() needs a #[model(fts(\u2026))] declaration";
    }
    // Reached only by a value outside the listed kinds, which gives an empty text.
    return {};
}

// Invalid UTF-8 is dealt with before lower-casing. The generator folds the pattern here while the
// column goes through vuro_fold in SQL, so the two have to fold alike.
std::string query_fold_text(std::string_view text) { return to_lower(utf8_lossy(text)); }

}  // namespace vuro::persist
