#include "vuro/persistence/model_binding.hpp"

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
    condition.text = fmt::format("{} IN ({})", persist_quote_identifier(binding.key_columns.front()), marks);
    return condition;
}

KeyCondition key_or_condition(const ModelBinding& binding, std::span<const RecordKey> keys) {
    KeyCondition condition;
    condition.params.reserve(keys.size() * 2);
    for (RecordKey key : keys) {
        KeyCondition one = binding.key_condition(key);
        if (!condition.text.empty()) condition.text += " OR ";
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
    std::string out;
    for (std::size_t i = 0; i < binding.columns.size(); ++i) {
        if (!out.empty()) out += ", ";
        const bool flagged = i < binding.keep_on_null.size() && binding.keep_on_null[i];
        out += flagged ? std::string("NULL") : persist_quote_identifier(binding.columns[i]);
    }
    return out;
}

}  // namespace vuro::persist
