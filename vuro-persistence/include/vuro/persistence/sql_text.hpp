// The SQL text the persistence layer writes from declarations: quoted
// identifiers, PRAGMA texts, value literals for column defaults, column
// definitions and foreign-key clauses. Every table, column and index name in
// a statement goes through `persist_quote_identifier`; values go in as bound
// parameters, except column defaults, which SQLite only takes as literals.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vuro/model/sql_value.hpp"
#include "vuro/persistence/db_error.hpp"
#include "vuro/persistence/model_declaration.hpp"

namespace vuro::persist {

// A table name and the attached database it lives in (none: the main one).
struct TableRef {
    std::string table;
    std::optional<std::string> schema;
};

// "name" with every inner double quote doubled.
std::string persist_quote_identifier(std::string_view name);
// "name", or "schema"."name".
std::string persist_quote_qualified(std::optional<std::string_view> schema, std::string_view name);
std::string persist_quote_table(const TableRef& table);
// The table name with `suffix` appended, quoted and qualified like the table.
std::string persist_quote_suffixed(const TableRef& table, std::string_view suffix);
// The name inside a quoted identifier; none when the text is not one.
std::optional<std::string> persist_unquote_identifier(std::string_view text);

// Quoted names joined by ", ".
template <class Range>
std::string persist_join_quoted(const Range& names) {
    std::string out;
    for (const auto& name : names) {
        if (!out.empty()) out += ", ";
        out += persist_quote_identifier(name);
    }
    return out;
}

// PRAGMA pragma("table"), or PRAGMA "schema".pragma("table").
std::string persist_pragma_text(std::optional<std::string_view> schema, std::string_view pragma,
                                std::string_view table);

// The value as an SQL literal; NaN and infinities have none (Schema error).
DbResult<std::string> persist_sql_literal(const SqlValue& value);
// The text of a Text value; anything else is a Decode error naming the value.
DbResult<std::string> persist_value_text(const SqlValue& value);

// "name" TYPE [PRIMARY KEY | NOT NULL UNIQUE] [foreign-key clause]
std::string persist_column_definition(const DeclaredColumn& column);
// " REFERENCES parent("column") ON DELETE action DEFERRABLE INITIALLY DEFERRED"
std::string persist_foreign_key_clause(const DeclaredColumn& column);

}  // namespace vuro::persist
