/*
 * Builds pieces of SQL statements from lists of columns, and the lists of values that go with
 * them. Columns, flags and fields are matched by position, so the lists must share one order; a
 * flag list that is too short counts as false for the rest.
 */
#include "vuro/persistence/sql_fragments.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "vuro/persistence/sql_text.hpp"

namespace vuro::persist {

namespace {

bool flag_at(const std::vector<bool>& flags, std::size_t index) { return index < flags.size() && flags[index]; }

}  // namespace

// Conflict columns get no assignment, so the result is empty when all columns are conflict
// columns. A flagged column keeps its stored value if the new one is NULL: a flagged name gives
// "name" = COALESCE(excluded."name", "name").
std::vector<std::string> query_upsert_assignments(std::span<const std::string> columns,
                                                  std::span<const std::string> conflict_columns,
                                                  const std::vector<bool>& keep_flags) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (std::ranges::find(conflict_columns, columns[i]) != conflict_columns.end()) continue;
        const std::string quoted = persist_quote_identifier(columns[i]);
        out.push_back(flag_at(keep_flags, i) ? fmt::format("{0} = COALESCE(excluded.{0}, {0})", quoted)
                                             : fmt::format("{0} = excluded.{0}", quoted));
    }
    return out;
}

// A flagged column is selected as NULL instead of being left out, so later columns keep their
// positions in the row.
std::vector<std::string> query_select_list_items(std::span<const std::string> columns,
                                                 const std::vector<bool>& null_flags) {
    std::vector<std::string> out;
    out.reserve(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        out.push_back(flag_at(null_flags, i) ? std::string("NULL") : persist_quote_identifier(columns[i]));
    }
    return out;
}

// The position of a field in field_names picks its column. Unknown fields, and fields past the end
// of column_names, are skipped; a field given twice yields its column twice.
std::vector<std::string> query_changed_columns(std::span<const std::string_view> changed_fields,
                                               std::span<const std::string_view> field_names,
                                               std::span<const std::string> column_names) {
    std::vector<std::string> out;
    for (std::string_view field : changed_fields) {
        auto at = std::ranges::find(field_names, field);
        const auto index = static_cast<std::size_t>(at - field_names.begin());
        if (at == field_names.end() || index >= column_names.size()) continue;
        out.push_back(column_names[index]);
    }
    return out;
}

SqlValue query_row_value_at(std::span<const SqlValue> row, std::size_t index) {
    return index < row.size() ? row[index] : SqlValue::null();
}

// The end is exclusive: 1 and 4 read columns 1, 2 and 3, and a start at or past the end gives an
// empty list.
std::vector<SqlValue> query_collect_row_values(FnRef<SqlValue(std::size_t)> reader, std::size_t start,
                                               std::size_t end) {
    std::vector<SqlValue> out;
    for (std::size_t i = start; i < end; ++i) out.push_back(reader(i));
    return out;
}

std::vector<SqlValue> query_row_all_values(const SqlRow& row, std::size_t start, std::size_t end) {
    return query_collect_row_values([&](std::size_t i) { return row.get(i); }, start, end);
}

std::vector<SqlValue> query_keys_to_sql_values(std::span<const RecordKey> keys) {
    std::vector<SqlValue> out;
    out.reserve(keys.size());
    // A key that cannot be resolved still adds a NULL, so the values keep the count and order of
    // the keys.
    for (RecordKey key : keys) out.push_back(persist_key_to_sql_value(key));
    return out;
}

std::vector<SqlValue> query_sql_values_clone(std::span<const SqlValue> values) {
    return {values.begin(), values.end()};
}

}  // namespace vuro::persist
