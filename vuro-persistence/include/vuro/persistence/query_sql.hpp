// SQL for live queries: one recursive generator renders a filter tree as a
// boolean expression with "?" placeholders, its parameters appended in text
// order; the id query, the count query and the fallback query (the rows a
// connection without `vuro_fold` cannot decide, fetched with the columns the
// filter reads) are built around it. Filter text never becomes SQL text:
// patterns and values are always bound, names always quoted.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vuro/persistence/query_filter.hpp"

namespace vuro::persist {

// How a relation leads from a row of one model to related rows.
struct RelationPath {
    enum class Form : std::uint8_t { Referrers, Parent, Members, ColumnPair } form = Form::Referrers;
    std::string related_key_column;
    std::string related_match_column;  // Referrers, Parent; ColumnPair: the related column
    std::string near_match_column;     // Referrers, Parent; ColumnPair: the near column; Members: the near key column
    std::string link_model;            // Members
    std::string link_near_column;      // Members
    std::string link_far_column;       // Members
};

struct FullTextNames {
    std::string side_table;    // quoted, qualified
    std::string match_column;  // quoted
};

// The container's schema as SQL generation sees it; names are answered
// quoted where they are written into statements as they are.
class QueryResolver {
public:
    virtual ~QueryResolver() = default;
    virtual std::string table_identifier(std::string_view model) const = 0;
    virtual std::optional<std::string> id_column(std::string_view model) const = 0;  // unquoted
    virtual std::optional<FullTextNames> full_text_names(std::string_view model) const = 0;
    virtual std::string full_text_key_column(std::string_view model) const = 0;  // unquoted, "rowid" by default
    virtual std::optional<std::string> geo_table(std::string_view model, std::string_view latitude,
                                                 std::string_view longitude) const = 0;
    virtual std::optional<RelationPath> relation_path(std::string_view model, std::string_view field) const = 0;
    virtual bool has_fold() const = 0;
};

struct QueryStatement {
    std::string sql;
    std::vector<SqlValue> params;
    std::vector<std::string_view> read_columns;  // fallback: the values after the id, in select order
};

using QueryBuild = std::expected<QueryStatement, QueryBuildError>;

std::string query_column_ref(std::string_view qualifier, std::string_view column);

QueryBuild query_select_ids_sql(std::string_view model, const QuerySpec& spec, const QueryResolver& resolver);
QueryBuild query_count_sql(std::string_view model, const QuerySpec& spec, const QueryResolver& resolver);
QueryBuild query_fallback_sql(std::string_view model, const QuerySpec& spec, const QueryResolver& resolver);

}  // namespace vuro::persist
