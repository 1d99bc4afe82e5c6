#include "vuro/persistence/sql_text.hpp"

#include <cmath>

#include <fmt/format.h>

#include "vuro/base/format.hpp"
#include "vuro/persistence/sql_values.hpp"

namespace vuro::persist {

// Quotes each name, keyword or not: a"b becomes "a""b".
std::string persist_quote_identifier(std::string_view name) {
    std::string out;
    out.reserve(name.size() + 2);
    out += '"';
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string persist_quote_qualified(std::optional<std::string_view> schema, std::string_view name) {
    if (!schema) return persist_quote_identifier(name);
    return fmt::format("{}.{}", persist_quote_identifier(*schema), persist_quote_identifier(name));
}

std::string persist_quote_table(const TableRef& table) {
    return persist_quote_qualified(table.schema ? std::optional<std::string_view>(*table.schema) : std::nullopt,
                                   table.table);
}

std::string persist_quote_suffixed(const TableRef& table, std::string_view suffix) {
    // The suffix joins the name before quoting, so items with _new gives "items_new", and the
    // schema stays in front.
    return persist_quote_table(TableRef{table.table + std::string(suffix), table.schema});
}

// Reads one quoted name from the start of the text and ignores what follows its closing quote:
// "main"."t" gives main. Text without an opening or a closing quote gives no value.
std::optional<std::string> persist_unquote_identifier(std::string_view text) {
    if (text.size() < 2 || text.front() != '"') return std::nullopt;
    std::string name;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] != '"') {
            name += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '"') {
            name += '"';
            ++i;
            continue;
        }
        return name;
    }
    return std::nullopt;
}

std::string persist_pragma_text(std::optional<std::string_view> schema, std::string_view pragma,
                                std::string_view table) {
    if (!schema) return fmt::format("PRAGMA {}({})", pragma, persist_quote_identifier(table));
    return fmt::format("PRAGMA {}.{}({})", persist_quote_identifier(*schema), pragma, persist_quote_identifier(table));
}

DbResult<std::string> persist_sql_literal(const SqlValue& value) {
    switch (value.kind()) {
        case SqlValueKind::Null: return std::string("NULL");
        case SqlValueKind::Int: return std::to_string(std::get<std::int64_t>(value.value));
        case SqlValueKind::Real: {
            const double real = std::get<double>(value.value);
            if (!std::isfinite(real)) {
                return db_fail(DbErrorKind::Schema,
                               fmt::format("{} has no SQL literal to use as a column default", format_f64(real)));
            }
            return format_f64_debug(real);
        }
        case SqlValueKind::Text: {
            std::string out = "'";
            for (char c : std::get<std::string>(value.value)) {
                if (c == '\'') out += '\'';
                out += c;
            }
            return out + "'";
        }
        case SqlValueKind::Blob: {
            // Bytes 10 and 255 give X'0aff'. SQL needs two digits per byte, so the leading zero
            // matters.
            std::string out = "X'";
            for (std::uint8_t byte : std::get<std::vector<std::uint8_t>>(value.value))
                out += fmt::format("{:02x}", byte);
            return out + "'";
        }
    }
    return std::string("NULL");
}

DbResult<std::string> persist_value_text(const SqlValue& value) {
    if (const auto* text = std::get_if<std::string>(&value.value)) return *text;
    return db_fail(DbErrorKind::Decode, "expected TEXT, found " + sql_value_debug(value));
}

std::string persist_column_definition(const DeclaredColumn& column) {
    std::string out = fmt::format("{} {}", persist_quote_identifier(column.declaration.name),
                                  column_type_sql(column.declaration.column_type));
    // For a key column the not_null and unique flags are not written.
    if (column.key) {
        out += " PRIMARY KEY";
    } else {
        if (column.declaration.not_null != 0) out += " NOT NULL";
        if (column.declaration.unique != 0) out += " UNIQUE";
    }
    if (column.foreign_key) out += persist_foreign_key_clause(column);
    return out;
}

// Needs column.foreign_key to be set. parent_ref goes in as it stands, so it must already be SQL
// text. The deferred check runs at COMMIT, which lets a transaction insert a child before its
// parent.
std::string persist_foreign_key_clause(const DeclaredColumn& column) {
    const ForeignKey& key = *column.foreign_key;
    return fmt::format(" REFERENCES {}({}) ON DELETE {} DEFERRABLE INITIALLY DEFERRED", key.parent_ref,
                       persist_quote_identifier(key.parent_column), on_delete_sql(key.on_delete));
}

}  // namespace vuro::persist
