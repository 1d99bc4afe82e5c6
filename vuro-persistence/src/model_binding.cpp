/*
 * Builds the SQL text and bound values that address one model's rows: its qualified table name,
 * key predicates and select list. persist_key_predicate chooses an IN list or an OR chain by the
 * number of key columns, and in both the values in params follow the order of the keys.
 */
#include "vuro/persistence/model_binding.hpp"

#include <fmt/ranges.h>

#include "vuro/persistence/sql_fragments.hpp"

namespace vuro::persist {

std::string persist_binding_table(const ModelBinding& binding) {
    return persist_quote_qualified(binding.schema_name, binding.table_name);
}

KeyCondition persist_key_condition(std::string_view key_column, RecordKey key) {
    return {persist_quote_identifier(key_column) + " = ?", {persist_key_to_sql_value(key)}};
}

KeyCondition key_in_list_condition(const ModelBinding& binding, std::span<const RecordKey> keys) {
    KeyCondition condition;
    std::string marks;
    condition.params.reserve(keys.size());
    for (RecordKey key : keys) {
        if (!marks.empty()) marks += ", ";
        marks += '?';
        condition.params.push_back(persist_key_to_sql_value(key));
    }
    // For two keys the text ends in "IN (?, ?)". With no keys it ends in "IN ()", which SQLite
    // accepts and evaluates as false.
    condition.text = fmt::format("{} IN ({})", persist_quote_identifier(binding.key_columns.front()), marks);
    return condition;
}

KeyCondition key_or_condition(const ModelBinding& binding, std::span<const RecordKey> keys) {
    KeyCondition condition;
    condition.params.reserve(keys.size() * 2);
    for (RecordKey key : keys) {
        KeyCondition one = binding.key_condition(key);
        if (!condition.text.empty()) condition.text += " OR ";
        // The parentheses keep a condition of several parts, such as "a = ? AND b = ?", in one
        // piece between the ORs.
        condition.text += "(" + one.text + ")";
        for (SqlValue& value : one.params) condition.params.push_back(std::move(value));
    }
    return condition;
}

KeyCondition persist_key_predicate(const ModelBinding& binding, std::span<const RecordKey> keys) {
    if (binding.key_columns.size() == 1) return key_in_list_condition(binding, keys);
    return key_or_condition(binding, keys);
}

std::string persist_select_list(const ModelBinding& binding) {
    return fmt::format("{}", fmt::join(query_select_list_items(binding.columns, binding.keep_on_null), ", "));
}

}  // namespace vuro::persist
