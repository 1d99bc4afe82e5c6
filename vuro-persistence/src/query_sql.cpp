/*
 * Translates a filter tree and its orderings into SQLite SELECT statements whose values are bound
 * in the order of their question marks. Generator walks the tree and returns a text fragment or an
 * error for each node, appending values to the params list it shares with the statement. The id
 * and count queries render the whole filter, while the fallback query leaves out the parts with
 * case-folded tests and selects the columns that the filter and orderings read. An error anywhere
 * ends the build, so no partial statement is returned.
 */
#include "vuro/persistence/query_sql.hpp"

#include <algorithm>
#include <iterator>

#include <fmt/format.h>

#include "vuro/base/overloaded.hpp"
#include "vuro/persistence/sql_fragments.hpp"
#include "vuro/persistence/sql_text.hpp"
#include "vuro/persistence/sql_values.hpp"

namespace vuro::persist {

namespace {

using Fragment = std::expected<std::string, QueryBuildError>;

QueryBuildError build_error(QueryBuildError::Kind kind, std::string model = {}, std::string field = {}) {
    return {kind, std::move(model), std::move(field)};
}

// A count of 3 gives "?, ?, ?". Zero gives an empty string, and the callers deal with empty lists
// before they get here.
std::string placeholders(std::size_t count) {
    std::string marks;
    for (std::size_t i = 0; i < count; ++i) marks += i == 0 ? "?" : ", ?";
    return marks;
}

// Unicode scalar values: bytes that are not UTF-8 continuation bytes.
std::int64_t scalar_count(std::string_view text) {
    // The two bytes of é are C3 and A9; A9 masked with C0 is 80, so only the first is counted.
    return std::ranges::count_if(text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

// Holds the state of one statement while its filter is rendered. A fragment's values must be
// pushed in the order its question marks appear, because nothing else links the two.
struct Generator {
    const QueryResolver& resolver;
    std::vector<SqlValue>& params;
    // Set when the rank join is part of FROM; Matches nodes then render as 1.
    bool rank_joined = false;
    // Shared by every relation in the statement, so nested subqueries never reuse an alias.
    std::uint64_t aliases = 0;

    // The qualifier and the key arrive ready for use in SQL, the key already quoted, whereas
    // column names from the filter are quoted here.
    Fragment render(const FilterExpr& expression, std::string_view model, const std::string& qualifier,
                    const std::string& key) {
        const auto column = [&](std::string_view name) { return query_column_ref(qualifier, name); };
        return std::visit(
            Overloaded{
                [](const filter::MatchAll&) -> Fragment { return "1"; },
                [&](const filter::Comparison& n) -> Fragment { return comparison(n, column(n.column)); },
                [&](const filter::Text& n) -> Fragment { return text(n, column(n.column)); },
                [&](const filter::Between& n) -> Fragment {
                    params.push_back(n.low);
                    params.push_back(n.high);
                    return column(n.column) + " BETWEEN ? AND ?";
                },
                [&](const filter::In& n) -> Fragment {
                    // An empty list matches nothing. Its negation keeps only non-null values, in
                    // line with a filled NOT IN list, which is not true for NULL either.
                    if (n.values.empty()) return n.negated ? column(n.column) + " IS NOT NULL" : "0";
                    params.insert(params.end(), n.values.begin(), n.values.end());
                    return column(n.column) + (n.negated ? " NOT IN (" : " IN (") + placeholders(n.values.size()) + ")";
                },
                [&](const filter::IdIn& n) -> Fragment {
                    if (n.keys.empty()) return "0";
                    std::ranges::move(query_keys_to_sql_values(n.keys), std::back_inserter(params));
                    return qualifier + "." + key + " IN (" + placeholders(n.keys.size()) + ")";
                },
                [&](const filter::Related& n) -> Fragment { return related(n, qualifier); },
                [&](const filter::And& n) -> Fragment { return pair(n.left, n.right, " AND ", model, qualifier, key); },
                [&](const filter::Or& n) -> Fragment { return pair(n.left, n.right, " OR ", model, qualifier, key); },
                [&](const filter::Not& n) -> Fragment {
                    auto child = render(*n.child, model, qualifier, key);
                    if (!child) return child;
                    // NOT applied to NULL is still NULL, so a row whose column is NULL can fail
                    // both a test and its negation.
                    return "NOT (" + *child + ")";
                },
                [&](const filter::Sql& n) -> Fragment {
                    // The text is used as given, so it must hold one question mark for each of its
                    // params. The parentheses keep an OR inside it from mixing with its
                    // neighbours.
                    params.insert(params.end(), n.params.begin(), n.params.end());
                    return "(" + n.text + ")";
                },
                [&](const filter::Matches& n) -> Fragment {
                    if (rank_joined) return "1";
                    auto names = resolver.full_text_names(model);
                    if (!names) return std::unexpected(build_error(QueryBuildError::Kind::FtsUndeclared));
                    params.push_back(SqlValue::text(n.query));
                    // Compares the model's key with the key column of the search table, so the two
                    // must hold the same values.
                    return fmt::format("{}.{} IN (SELECT {} FROM {} WHERE {} MATCH ?)", qualifier, key,
                                       resolver.full_text_key_column(model), names->side_table, names->match_column);
                },
                [&](const filter::Within& n) -> Fragment { return within(n, model, qualifier, key); },
            },
            expression.node);
    }

    Fragment pair(const FilterBox& left, const FilterBox& right, std::string_view op, std::string_view model,
                  const std::string& qualifier, const std::string& key) {
        // The left side is rendered first because its question marks come first in the text.
        auto l = render(*left, model, qualifier, key);
        if (!l) return l;
        auto r = render(*right, model, qualifier, key);
        if (!r) return r;
        // The parentheses keep an Or inside an And, or the reverse, grouped as in the tree.
        return "(" + *l + std::string(op) + *r + ")";
    }

    Fragment comparison(const filter::Comparison& n, const std::string& c) {
        const bool null = n.value.kind() == SqlValueKind::Null;
        // In SQL an equals test against NULL is never true, so null values need IS NULL and IS NOT
        // NULL, which bind nothing.
        if (null && n.op == Compare::Eq) return c + " IS NULL";
        if (null && n.op == Compare::Ne) return c + " IS NOT NULL";
        // Indexed by the value of Compare, so the entries must stay in the order of its
        // enumerators.
        static constexpr std::string_view kOps[] = {" = ?", " <> ?", " < ?", " <= ?", " > ?", " >= ?"};
        params.push_back(n.value);
        return c + std::string(kOps[static_cast<std::size_t>(n.op)]);
    }

    Fragment text(const filter::Text& n, const std::string& c) {
        const bool folded = n.test == TextTest::ContainsFolded || n.test == TextTest::StartsWithFolded;
        // Without vuro_fold in the driver a folded test cannot run in SQL. query_fallback_sql
        // avoids this error by skipping such conjuncts.
        if (folded && !resolver.has_fold()) return std::unexpected(build_error(QueryBuildError::Kind::FoldUnavailable));
        const std::string pattern = folded ? query_fold_text(n.pattern) : n.pattern;
        const std::string subject = folded ? "vuro_fold(" + c + ")" : c;
        if (n.test == TextTest::Contains || n.test == TextTest::ContainsFolded) {
            params.push_back(SqlValue::text(pattern));
            // instr and substr are used where LIKE would treat % and _ in the pattern as wildcards
            // and ignore the case of ASCII letters.
            return "instr(" + subject + ", ?) > 0";
        }
        // substr counts characters, not bytes, so the length is taken in scalar values. The
        // pattern "né" binds 2 and then "né", although it takes three bytes.
        params.push_back(SqlValue::integer(scalar_count(pattern)));
        params.push_back(SqlValue::text(pattern));
        return "substr(" + subject + ", 1, ?) = ?";
    }

    Fragment within(const filter::Within& n, std::string_view model, const std::string& qualifier,
                    const std::string& key) {
        // The order latitude low, latitude high, longitude low, longitude high fits the question
        // marks of both the column test and the side table test.
        const auto ranges = [&] {
            for (double v : {n.latitude_low, n.latitude_high, n.longitude_low, n.longitude_high}) {
                params.push_back(SqlValue::real(v));
            }
        };
        ranges();
        const std::string box =
            fmt::format("({} BETWEEN ? AND ? AND {} BETWEEN ? AND ?)", query_column_ref(qualifier, n.latitude_column),
                        query_column_ref(qualifier, n.longitude_column));
        auto geo = resolver.geo_table(model, n.latitude_column, n.longitude_column);
        if (!geo) return box;
        // The four values are bound a second time for the side table. Both sets are equal, so it
        // does not matter that the side table's marks come first.
        ranges();
        // The side table finds entries whose bounds overlap the box, and the exact test on the
        // columns stays beside it, so the side table only narrows the search. The side table must
        // have a column named like the model's key.
        return fmt::format(
            "({}.{} IN (SELECT {} FROM {} WHERE max_lat >= ? AND min_lat <= ? AND max_lon >= ? AND "
            "min_lon <= ?) AND {})",
            qualifier, key, key, *geo, box);
    }

    Fragment related(const filter::Related& n, const std::string& outer) {
        auto path = resolver.relation_path(n.model, n.field);
        if (!path) {
            return std::unexpected(
                build_error(QueryBuildError::Kind::NotWired, std::string(n.model), std::string(n.field)));
        }
        // The first relation gets vuro_r0. A membership relation takes the next number for its
        // link table, here vuro_j1.
        const std::string alias = "vuro_r" + std::to_string(aliases++);
        const std::string target = resolver.table_identifier(n.target_model);
        std::string from = target + " AS " + alias;
        std::string condition;
        std::string child_key = persist_quote_identifier(path->related_key_column);
        using Form = RelationPath::Form;
        switch (path->form) {
            case Form::Referrers:
            case Form::ColumnPair:
                // Ties the subquery to the outer row, for example vuro_r0.project_id = project.id.
                condition = alias + "." + persist_quote_identifier(path->related_match_column) + " = " +
                            query_column_ref(outer, path->near_match_column);
                break;
            case Form::Parent:
                condition = alias + "." + persist_quote_identifier(path->related_match_column) + " = " +
                            query_column_ref(outer, path->near_match_column);
                // For a parent the matched column serves as the key, so key tests inside the child
                // use the column that was joined on.
                child_key = persist_quote_identifier(path->related_match_column);
                break;
            case Form::Members: {
                const std::string link = "vuro_j" + std::to_string(aliases++);
                // Starts from the link table and joins the target through the far column; the near
                // column below is what ties a link to the outer row.
                from = resolver.table_identifier(path->link_model) + " AS " + link + " JOIN " + target + " AS " +
                       alias + " ON " + alias + "." + persist_quote_identifier(path->related_key_column) + " = " +
                       link + "." + persist_quote_identifier(path->link_far_column);
                condition = link + "." + persist_quote_identifier(path->link_near_column) + " = " +
                            query_column_ref(outer, path->near_match_column);
                break;
            }
        }
        using Kind = filter::Quantifier::Kind;
        const std::string scope = "SELECT 1 FROM " + from + " WHERE " + condition;
        // These two quantifiers return before the child is rendered, so no child values are bound
        // without a question mark to take them.
        switch (n.quantifier.kind) {
            case Kind::Empty: return "NOT EXISTS (" + scope + ")";
            case Kind::AtLeast:
                params.push_back(SqlValue::integer(n.quantifier.count));
                return "(SELECT COUNT(*) FROM " + from + " WHERE " + condition + ") >= ?";
            default: break;
        }
        // The child is rendered for the target model under the new alias, so a relation nested in
        // it ties to this subquery's row and not to the outermost one.
        auto child = render(*n.child, n.target_model, alias, child_key);
        if (!child) return child;
        switch (n.quantifier.kind) {
            case Kind::Any: return "EXISTS (" + scope + " AND (" + *child + "))";
            // Looks for a related row that fails the test. IS NOT TRUE counts a NULL result as a
            // failure too, and an outer row with no related rows passes.
            case Kind::Every: return "NOT EXISTS (" + scope + " AND (" + *child + ") IS NOT TRUE)";
            // Here a NULL result does not count as a match, so such a related row does not rule
            // out the outer row.
            default: return "NOT EXISTS (" + scope + " AND (" + *child + "))";
        }
    }
};

struct Target {
    std::string table;
    std::string key;
};

// Turns a model name into its table and quoted key, or fails with NotWired when the resolver knows
// no key column for it.
std::expected<Target, QueryBuildError> target_of(std::string_view model, const QueryResolver& resolver) {
    auto id = resolver.id_column(model);
    if (!id) return std::unexpected(build_error(QueryBuildError::Kind::NotWired));
    return Target{resolver.table_identifier(model), persist_quote_identifier(*id)};
}

std::string order_by(const Target& target, const QuerySpec& spec, bool ranked) {
    std::vector<std::string> terms;
    for (const Ordering& ordering : spec.orderings) {
        if (ordering.rank) {
            // The term has no direction and so sorts ascending, which in FTS5 puts the best
            // matches first. Unranked statements drop it because vuro_rank is not joined there.
            if (ranked) terms.emplace_back("vuro_rank.rank");
            continue;
        }
        terms.push_back(query_column_ref(target.table, ordering.column) + (ordering.ascending ? " ASC" : " DESC"));
    }
    // The key comes last to break ties, so rows with equal values keep a fixed order and LIMIT
    // cuts at a definite place.
    terms.push_back(target.table + "." + target.key + " ASC");
    return " ORDER BY " + fmt::format("{}", fmt::join(terms, ", "));
}

}  // namespace

std::string query_column_ref(std::string_view qualifier, std::string_view column) {
    return std::string(qualifier) + "." + persist_quote_identifier(column);
}

QueryBuild query_select_ids_sql(std::string_view model, const QuerySpec& spec, const QueryResolver& resolver) {
    auto target = target_of(model, resolver);
    if (!target) return std::unexpected(target.error());
    QueryStatement statement;
    std::string from = target->table;
    const bool ranked = std::ranges::any_of(spec.orderings, [](const Ordering& o) { return o.rank; });
    if (ranked) {
        auto names = resolver.full_text_names(model);
        auto text = filter_first_match_text(spec.filter);
        // Ranking needs both a search table and a match text in the filter; lacking either one
        // gives the same error.
        if (!names || !text) return std::unexpected(build_error(QueryBuildError::Kind::FtsUndeclared));
        // Bound before the filter is rendered, because the question mark of the JOIN stands ahead
        // of those in WHERE.
        statement.params.push_back(SqlValue::text(std::move(*text)));
        const std::string key_column = resolver.full_text_key_column(model);
        from = fmt::format("{} JOIN {} AS vuro_rank ON vuro_rank.{} = {}.{} AND vuro_rank.{} MATCH ?", target->table,
                           names->side_table, key_column, target->table, target->key, names->match_column);
    }
    // Holds a reference to the statement's params, so rendering fills the statement directly.
    Generator generator{resolver, statement.params, ranked};
    auto where = generator.render(spec.filter, model, target->table, target->key);
    if (!where) return std::unexpected(where.error());
    statement.sql = "SELECT " + target->table + "." + target->key + " FROM " + from;
    // A fragment of just 1 filters nothing, so the WHERE clause is left out.
    if (*where != "1") statement.sql += " WHERE " + *where;
    statement.sql += order_by(*target, spec, ranked);
    if (spec.limit) statement.sql += " LIMIT " + std::to_string(*spec.limit);
    return statement;
}

// Orderings and limit play no part: with a limit of 10 and 25 matching rows the count is 25.
QueryBuild query_count_sql(std::string_view model, const QuerySpec& spec, const QueryResolver& resolver) {
    auto target = target_of(model, resolver);
    if (!target) return std::unexpected(target.error());
    QueryStatement statement;
    Generator generator{resolver, statement.params};
    auto where = generator.render(spec.filter, model, target->table, target->key);
    if (!where) return std::unexpected(where.error());
    statement.sql = "SELECT COUNT(*) FROM " + target->table;
    if (*where != "1") statement.sql += " WHERE " + *where;
    return statement;
}

QueryBuild query_fallback_sql(std::string_view model, const QuerySpec& spec, const QueryResolver& resolver) {
    // Refuses the combination of a relation and a folded test even when they sit in separate
    // conjuncts.
    if (filter_has_related(spec.filter) && filter_has_folded(spec.filter)) {
        return std::unexpected(build_error(QueryBuildError::Kind::FoldUnavailableInRelation));
    }
    auto target = target_of(model, resolver);
    if (!target) return std::unexpected(target.error());
    QueryStatement statement;
    // A query carrying only the orderings is passed in, so that this yields the ordering columns
    // alone.
    statement.read_columns = query_dependencies(QuerySpec{std::nullopt, {}, spec.orderings}).columns;
    std::vector<std::string_view> read;
    filter_collect_columns(spec.filter, read);
    for (std::string_view column : statement.read_columns) {
        // Filter columns come first, followed by those that only the orderings read. A filter on
        // title and status ordered by status and due gives title, status, due.
        if (std::ranges::find(read, column) == read.end()) read.push_back(column);
    }
    statement.read_columns = std::move(read);
    // The key is selected first and read_columns follow in order, so a column's value sits one
    // place after its position in that list.
    std::string select = target->table + "." + target->key;
    for (std::string_view column : statement.read_columns) select += ", " + query_column_ref(target->table, column);
    std::vector<const FilterExpr*> conjuncts;
    filter_flatten_and(spec.filter, conjuncts);
    Generator generator{resolver, statement.params};
    std::vector<std::string> fragments;
    for (const FilterExpr* conjunct : conjuncts) {
        // Skips the whole conjunct even if only one branch is folded: for Or(folded, b) the test
        // on b is left out too. Leaving out a conjunct can only widen the result.
        if (filter_has_folded(*conjunct)) continue;
        auto fragment = generator.render(*conjunct, model, target->table, target->key);
        if (!fragment) return std::unexpected(fragment.error());
        if (*fragment != "1") fragments.push_back(std::move(*fragment));
    }
    statement.sql = "SELECT " + select + " FROM " + target->table;
    // Plain AND is enough between fragments, because an Or fragment brings its own parentheses.
    if (!fragments.empty()) statement.sql += " WHERE " + fmt::format("{}", fmt::join(fragments, " AND "));
    // No LIMIT is written even if the query has one, since rows still to be ruled out by the
    // skipped conjuncts would use it up.
    statement.sql += order_by(*target, spec, false);
    return statement;
}

}  // namespace vuro::persist
