/*
 * Turns a declared model into the parts a schema is built from: columns with foreign keys, SQL
 * type names, default values, and planned indexes with their CREATE statements. Relations are
 * matched to columns by child table and child field, both to attach foreign keys and to decide
 * which columns get an index. Index names carry a fixed prefix and the table name, and
 * persist_is_own_index recognises them by it, so naming and recognition have to change together.
 */
#include "vuro/persistence/model_declaration.hpp"

#include <fmt/format.h>

#include "vuro/persistence/sql_text.hpp"

namespace vuro::persist {

std::string_view column_type_sql(ColumnType type) {
    switch (type) {
        case ColumnType::Integer: return "INTEGER";
        case ColumnType::Real: return "REAL";
        case ColumnType::Text: return "TEXT";
        case ColumnType::Blob: return "BLOB";
    }
    return "BLOB";
}

std::string_view on_delete_sql(OnDelete action) {
    switch (action) {
        case OnDelete::SetNull: return "SET NULL";
        case OnDelete::Cascade: return "CASCADE";
        case OnDelete::Restrict: return "RESTRICT";
    }
    // Reached only by a value outside the enumerators, which then gets the action that refuses the
    // delete.
    return "RESTRICT";
}

std::vector<DeclaredColumn> persist_declared_columns(const ModelDeclaration& model,
                                                     std::span<const RelationDescriptor> relations) {
    std::vector<DeclaredColumn> columns;
    columns.reserve(model.columns.size());
    for (std::size_t i = 0; i < model.columns.size(); ++i) {
        const ColumnDeclaration& declaration = model.columns[i];
        DeclaredColumn column{declaration, i, declaration.name == kKeyColumn, std::nullopt};
        for (const RelationDescriptor& relation : relations) {
            // Relations name the child by its field name, not its column name, so the two may
            // differ. The first match wins and the loop stops there.
            if (relation.child_table != model.table || relation.child_field != declaration.field_name) continue;
            column.foreign_key =
                ForeignKey{relation.parent_ref, relation.parent_table, relation.parent_column, relation.on_delete};
            break;
        }
        columns.push_back(std::move(column));
    }
    return columns;
}

SqlValue persist_default_value(std::span<const SqlValue> default_row, std::uint64_t row_index) {
    // An index past the end gives SQL NULL: with three defaults, indexes 0 to 2 return them and
    // index 3 returns NULL.
    return row_index < default_row.size() ? default_row[row_index] : SqlValue::null();
}

namespace {

bool is_relation_child(const ModelDeclaration& model, std::span<const RelationDescriptor> relations,
                       const ColumnDeclaration& column) {
    for (const RelationDescriptor& relation : relations) {
        if (relation.child_table == model.table && relation.child_field == column.field_name) return true;
    }
    return false;
}

std::string join_names(std::span<const std::string_view> names) {
    std::string out;
    for (std::string_view name : names) {
        if (!out.empty()) out += '_';
        out += name;
    }
    return out;
}

PlannedIndex group_index(std::string_view prefix, std::string_view table, std::span<const std::string_view> group,
                         bool unique) {
    // Prefix vuro_idx, table task and group owner, due give the name vuro_idx_task_owner_due.
    return {fmt::format("{}_{}_{}", prefix, table, join_names(group)), {group.begin(), group.end()}, unique};
}

}  // namespace

std::vector<PlannedIndex> persist_index_plan(const ModelDeclaration& model,
                                             std::span<const RelationDescriptor> relations,
                                             std::span<const std::string> unique_columns) {
    std::vector<PlannedIndex> plan;
    for (const ColumnDeclaration& column : model.columns) {
        // A relation alone does not earn the key column an index; it gets one here only when
        // declared as indexed.
        const bool related = column.name != kKeyColumn && is_relation_child(model, relations, column);
        // One test covers both reasons, so a column that is indexed and also a relation child is
        // planned once.
        if (column.indexed == 0 && !related) continue;
        plan.push_back({fmt::format("vuro_idx_{}_{}", model.table, column.name), {std::string(column.name)}, false});
    }
    for (const auto& group : model.index_groups) plan.push_back(group_index("vuro_idx", model.table, group, false));
    for (const std::string& column : unique_columns) {
        plan.push_back({fmt::format("vuro_uidx_{}_{}", model.table, column), {column}, true});
    }
    for (const auto& group : model.unique_groups) plan.push_back(group_index("vuro_uidx", model.table, group, true));
    return plan;
}

bool persist_is_own_index(std::string_view index_name, std::string_view table) {
    // Both prefixes need testing, because vuro_uidx_ does not begin with vuro_idx_.
    return index_name.starts_with(fmt::format("vuro_idx_{}_", table)) ||
           index_name.starts_with(fmt::format("vuro_uidx_{}_", table));
}

std::string persist_create_index_sql(const PlannedIndex& index, std::string_view table) {
    // IF NOT EXISTS goes by name alone, so an existing index of the same name stays as it is even
    // if its columns differ from the plan.
    return fmt::format("CREATE {}INDEX IF NOT EXISTS {} ON {}({})", index.unique ? "UNIQUE " : "",
                       persist_quote_identifier(index.name), persist_quote_identifier(table),
                       persist_join_quoted(index.columns));
}

// Zero padding gives every value 16 lower-case digits, so 255 becomes 00000000000000ff and text
// order equals numeric order.
std::string persist_hex16(std::uint64_t value) { return fmt::format("{:016x}", value); }

}  // namespace vuro::persist
